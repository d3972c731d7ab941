#include "app/panel/TextButton.h"

#include <QStyle>
#include <QStyleOptionButton>

namespace vantry {

TextButton::TextButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    // As wide as its contents ask, never stretched by a roomy layout.
    setSizePolicy(QSizePolicy::Fixed, sizePolicy().verticalPolicy());
}

int TextButton::padding() const
{
    return qMax(12, qRound(fontMetrics().height() * 0.75));
}

QSize TextButton::sizeHint() const
{
    // The style's height; a width of our own, as styles add margins of their own and round short buttons up.
    QSize hint = QPushButton::sizeHint();
    int contents = fontMetrics().size(Qt::TextShowMnemonic, text()).width();
    if (!icon().isNull())
        contents += iconSize().width() + (text().isEmpty() ? 0 : 4);
    if (menu()) {
        QStyleOptionButton option;
        initStyleOption(&option);
        contents += style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this);
    }
    hint.setWidth(contents + 2 * padding());
    return hint;
}

QSize TextButton::minimumSizeHint() const
{
    return sizeHint();
}

} // namespace vantry
