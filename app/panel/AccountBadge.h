#pragma once

#include "app/panel/Capsule.h"
#include "kit/store/PloiAccount.h"

namespace vantry {

// The account's name on a capsule in the account's colour.
class AccountBadge : public Capsule
{
    Q_OBJECT

public:
    explicit AccountBadge(const PloiAccount &account, QWidget *parent = nullptr);
};

} // namespace vantry
