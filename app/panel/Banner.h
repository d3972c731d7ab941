#pragma once

#include <QColor>
#include <QWidget>

namespace vantry {

class ClampedText;

// A tinted message strip: icon at the top, wrapping text. A word wider than the strip, such as a file's path,
// breaks where the line ends.
class Banner : public QWidget
{
    Q_OBJECT

public:
    Banner(const QString &systemImage, const QString &text, const QColor &tint, QWidget *parent = nullptr);

    QString text() const;
    const QString &systemImage() const { return m_systemImage; }
    const QColor &tint() const { return m_tint; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr qreal fillOpacity = 0.12;

    QString m_systemImage;
    QColor m_tint;
    ClampedText *m_text;
};

} // namespace vantry
