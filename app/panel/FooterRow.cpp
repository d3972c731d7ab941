/*
 * Draws one footer command as a clickable row: under the pointer a rounded selection fill, then a
 * symbol in an 18-pixel frame, the title on the left and an optional shortcut aligned right in the
 * same text box. Hover state from HoverTracking switches the symbol, title and shortcut to the
 * highlighted-text colour so they read on the selection. Clicking calls the given action, if there
 * is one.
 */
#include "app/panel/FooterRow.h"

#include "app/panel/MenuFont.h"
#include "platform/PanelColors.h"
#include "platform/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace vantry {

namespace {
// outerMargin insets the highlight from the row edges; innerH and innerV pad the content inside
// it; iconFrame is the width reserved for the symbol.
constexpr int outerMargin = 5;
constexpr int innerH = 8;
constexpr int innerV = 4;
constexpr int iconFrame = 18;
} // namespace

FooterRow::FooterRow(const QString &title, const QString &systemImage, const std::optional<QString> &shortcut,
                     std::function<void()> action, QWidget *parent)
    : HoverTracking(parent), m_systemImage(systemImage), m_shortcut(shortcut)
{
    setText(title);
    setFont(MenuFont::body());
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    // An empty std::function is skipped, so a row built without an action does nothing when
    // clicked.
    connect(this, &QAbstractButton::clicked, this, [action] {
        if (action)
            action();
    });
}

QSize FooterRow::sizeHint() const
{
    // The height is one text line plus innerV above and below; the width is only the preferred
    // width the layout starts from.
    return {380, fontMetrics().height() + 2 * innerV};
}

void FooterRow::paintEvent(QPaintEvent *)
{
    const PanelColors colors(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset only horizontally, so rows stacked on each other leave no vertical gaps between
    // highlights.
    const QRect box = rect().adjusted(outerMargin, 0, -outerMargin, 0);
    // Under the pointer: the selection's colours, which read on each other.
    const QColor highlighted = palette().color(QPalette::HighlightedText);
    const QColor selection = colors.selection();
    if (isHovered()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(box), 6, 6);
        painter.fillPath(path, selection);
    }
    const QRect content = box.adjusted(innerH, innerV, -innerH, -innerV);
    const int iconSize = 16;
    const QPixmap icon = SymbolIcon::pixmap(
        m_systemImage, iconSize, isHovered() ? highlighted : colors.secondary(), devicePixelRatioF());
    // The 16-pixel symbol is centred in the 18-pixel frame ((18 − 16) / 2 = 1) and nudged one
    // pixel down from the content's centre line.
    painter.drawPixmap(content.left() + (iconFrame - iconSize) / 2, content.center().y() - iconSize / 2 + 1, icon);

    // The text starts past the icon frame plus an 8-pixel gap, and the shortcut shares this box on
    // its right edge.
    const QRect textBox = content.adjusted(iconFrame + 8, 0, 0, 0);
    painter.setPen(isHovered() ? highlighted : colors.primary());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, text());
    if (m_shortcut) {
        // Under the pointer the shortcut is the highlighted text at 85% opacity, adjusted by
        // readable() so it still reads on the selection.
        painter.setPen(isHovered() ? PanelColors::readable(PanelColors::withOpacity(highlighted, 0.85), selection)
                                   : colors.tertiary());
        painter.drawText(textBox, Qt::AlignRight | Qt::AlignVCenter, *m_shortcut);
    }
}

} // namespace vantry
