#pragma once

#include <QWidget>

namespace vantry {

// One line of text that shortens itself with an ellipsis instead of widening its row.
class ElidedLabel : public QWidget
{
    Q_OBJECT

public:
    ElidedLabel(const QString &text, Qt::TextElideMode mode, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    void setColor(const QColor &color);
    // The text as it shows at the label's width.
    QString shownText() const;
    // Whether the text is cut to fit the label's width.
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Whole pixels the text's ink reaches left of where it is drawn: the tail of a leading "j" in some fonts.
    int leftOverhang() const;

    QString m_text;
    Qt::TextElideMode m_mode;
};

} // namespace vantry
