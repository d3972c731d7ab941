#pragma once

#include "kit/ploi/Health.h"

#include <QWidget>

namespace vantry {

// A filled circle in the colour of a health level, with the level as its accessible name.
class StatusDot : public QWidget
{
    Q_OBJECT

public:
    StatusDot(Health health, int size, QWidget *parent = nullptr);

    Health health() const { return m_health; }
    void setHealth(Health health);

    static QString accessibleLabel(Health health);
    static QColor color(Health health, const QPalette &palette);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Health m_health;
};

} // namespace vantry
