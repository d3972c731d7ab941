#pragma once

#include <QLabel>

namespace vantry {

// The disclosure chevron: pointing right, or turned a quarter clockwise to point down.
class Chevron : public QLabel
{
    Q_OBJECT

public:
    Chevron(bool turned, const QColor &color, QWidget *parent = nullptr);

    bool isTurned() const { return m_turned; }
    void setTurned(bool turned);

private:
    void draw();

    bool m_turned;
    QColor m_color;
};

} // namespace vantry
