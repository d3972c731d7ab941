#pragma once

#include <QColor>
#include <QLabel>

namespace vantry {

// A one-line text on a filled capsule: the badges and chips share this look.
class Capsule : public QLabel
{
    Q_OBJECT

public:
    // The colours come from setColors, which the subclass picks from the palette it inherits.
    Capsule(const QString &text, int paddingH, int paddingV, QWidget *parent = nullptr);

    // The foreground is made to read on the fill.
    void setColors(const QColor &foreground, const QColor &fill);
    const QColor &fill() const { return m_fill; }
    const QColor &foreground() const { return m_foreground; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_foreground;
    QColor m_fill;
};

} // namespace vantry
