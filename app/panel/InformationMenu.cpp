#include "app/panel/InformationMenu.h"

#include "platform/PanelColors.h"
#include "platform/SymbolIcon.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionMenuItem>

namespace vantry {

namespace {

// The property that marks an information line, holding its symbol's name.
constexpr const char *symbolProperty = "vantryInformationSymbol";
constexpr int symbolSize = 16;

bool isInformation(const QAction *action)
{
    return action && action->property(symbolProperty).isValid();
}

// What the style fills the menu with, where the items are drawn: the middle of the menu's panel drawn alone, as the
// menu draws it under its items. The window colour where the style leaves the panel to the window's own fill.
QColor menuBackground(const QMenu &menu)
{
    QImage sample(24, 24, QImage::Format_ARGB32_Premultiplied);
    sample.fill(menu.palette().color(QPalette::Window));
    QStyleOptionMenuItem option;
    option.initFrom(&menu);
    option.rect = sample.rect();
    option.state = QStyle::State_None;
    option.checkType = QStyleOptionMenuItem::NotCheckable;
    option.maxIconWidth = 0;
    option.reservedShortcutWidth = 0;
    {
        QPainter painter(&sample);
        menu.style()->drawPrimitive(QStyle::PE_PanelMenu, &option, &painter, &menu);
    }
    return sample.pixelColor(sample.rect().center()).toRgb();
}

} // namespace

InformationMenu::InformationMenu(QWidget *parent)
    : QMenu(parent)
{
}

QAction *InformationMenu::addInformation(const QString &symbol, const QString &text)
{
    if (!m_informationColor.isValid())
        recolor();
    QAction *line = addAction(SymbolIcon::tintedWhenDisabled(symbol, symbolSize, m_informationColor), text);
    line->setProperty(symbolProperty, symbol);
    // Not a command: nothing can choose it.
    line->setEnabled(false);
    return line;
}

void InformationMenu::initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const
{
    QMenu::initStyleOption(option, action);
    if (!isInformation(action))
        return;
    // Styles draw a disabled item's text in one of these roles of the disabled group (Fusion: Text).
    for (const auto role : { QPalette::Text, QPalette::ButtonText, QPalette::WindowText })
        option->palette.setColor(QPalette::Disabled, role, m_informationColor);
}

void InformationMenu::changeEvent(QEvent *event)
{
    QMenu::changeEvent(event);
    if (m_informationColor.isValid()
        && (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange))
        recolor();
}

void InformationMenu::recolor()
{
    const QColor background = menuBackground(*this);
    // The panel's secondary text, on the menu's own fill.
    m_informationColor = PanelColors::secondaryOf(
        palette().color(QPalette::Active, QPalette::Text), background.lightness() < 128, background);
    for (QAction *action : actions())
        if (isInformation(action))
            action->setIcon(SymbolIcon::tintedWhenDisabled(
                action->property(symbolProperty).toString(), symbolSize, m_informationColor));
}

} // namespace vantry
