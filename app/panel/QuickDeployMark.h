#pragma once

#include "app/panel/SymbolLabel.h"

namespace vantry {

// The bolt of a site whose Quick Deploy is on.
class QuickDeployMark : public SymbolLabel
{
    Q_OBJECT

public:
    explicit QuickDeployMark(QWidget *parent = nullptr);
};

} // namespace vantry
