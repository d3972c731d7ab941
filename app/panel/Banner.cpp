#include "app/panel/Banner.h"

#include "app/panel/ClampedText.h"
#include "app/panel/MenuFont.h"
#include "app/panel/SymbolLabel.h"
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
    row->addWidget(new SymbolLabel(systemImage, 16, tint, this), 0, Qt::AlignTop);
    m_text = new ClampedText(text, ClampedText::unlimited, this);
    m_text->setObjectName(u"bannerText"_qs);
    m_text->setFont(MenuFont::small());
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
    painter.fillRect(rect(), PanelColors::withOpacity(m_tint, 0.12));
}

} // namespace vantry
