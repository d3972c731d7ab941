#pragma once

#include <QColor>
#include <QMenu>

namespace vantry {

// A menu that may open with information lines: a state shown above the commands ("PHP 8.5.12", "Quick Deploy on")
// that nothing can choose. Such a line is a disabled action, so the pointer highlights nothing there and the keyboard
// passes it by; but where a style draws a disabled item faint (Fusion's #bebebe on white, 1.86:1), the line's text
// and symbol are drawn in a secondary colour that reads at the contrast small text needs against the menu.
class InformationMenu : public QMenu
{
    Q_OBJECT

public:
    explicit InformationMenu(QWidget *parent = nullptr);

    // Adds an information line: the symbol (a SymbolIcon name) and the text, both in informationColor().
    QAction *addInformation(const QString &symbol, const QString &text);
    // What the lines are drawn in: the menu's text softened as the panel's secondary text is, kept at
    // PanelColors::textTarget against what the style fills the menu with.
    QColor informationColor() const { return m_informationColor; }

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;
    void changeEvent(QEvent *event) override;

private:
    // Takes the colour again from the palette and the style, and tints the lines' symbols with it.
    void recolor();

    QColor m_informationColor;
};

} // namespace vantry
