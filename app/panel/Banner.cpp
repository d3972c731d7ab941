/*
 * Draws a tinted message strip: the widget fills itself with its tint at 12% opacity, and its
 * layout puts a 16 px symbol, aligned to the top, beside wrapping text. The symbol and text
 * colours are worked out once, against that same fill laid over the window ground, so they read on
 * the strip as it is drawn.
 */
#include "app/panel/Banner.h"

#include "app/panel/ClampedText.h"
#include "app/panel/MenuFont.h"
#include "app/panel/SymbolLabel.h"
#include "app/panel/TextColor.h"
#include "platform/PanelColors.h"

#include <QHBoxLayout>
#include <QPainter>

namespace vantry {

Banner::Banner(const QString &systemImage, const QString &text, const QColor &tint, QWidget *parent)
    : QWidget(parent), m_systemImage(systemImage), m_tint(tint)
{
    setObjectName(u"banner"_qs);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    const PanelColors colors(palette());
    const QColor background = colors.groundUnder(PanelColors::withOpacity(tint, fillOpacity));
    row->addWidget(
        new SymbolLabel(systemImage, 16, PanelColors::readable(tint, background, PanelColors::graphicContrast), this),
        0, Qt::AlignTop);
    // Unlimited lines, so even a long path wraps fully and is never cut short.
    m_text = new ClampedText(text, ClampedText::unlimited, this);
    m_text->setObjectName(u"bannerText"_qs);
    m_text->setFont(MenuFont::small());
    setTextColor(m_text, PanelColors::readable(colors.primary(), background));
    m_text->setAccessibleName(text);
    row->addWidget(m_text, 1);
}

QString Banner::text() const
{
    return m_text->text();
}

void Banner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), PanelColors::withOpacity(m_tint, fillOpacity));
}

} // namespace vantry
