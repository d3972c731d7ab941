#pragma once

#include "app/panel/Capsule.h"

namespace vantry {

// "PHP 8.3" on a faint capsule.
class PHPBadge : public Capsule
{
    Q_OBJECT

public:
    explicit PHPBadge(const QString &version, QWidget *parent = nullptr);
};

} // namespace vantry
