#pragma once

#include <QIconEngine>
#include <QPalette>
#include <QString>

#include <functional>

namespace vantry {

/// A symbol drawn in one colour of a palette asked for each time it is drawn: given the palette of the widget that
/// shows it, the icon reads on that widget's background in light and dark palettes alike, and follows the palette
/// when it changes. Disabled, it takes the disabled colour; selected, the highlighted text's.
class SymbolIconEngine : public QIconEngine
{
public:
    using PaletteSource = std::function<QPalette()>;

    SymbolIconEngine(QString symbol, PaletteSource palette, QPalette::ColorRole role);

    /// The colour the symbol is drawn in for a mode.
    static QColor color(const QPalette &palette, QPalette::ColorRole role, QIcon::Mode mode);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    bool isNull() override;
    QString iconName() override;
    QString key() const override;
    QIconEngine *clone() const override;

private:
    QString m_symbol;
    PaletteSource m_palette;
    QPalette::ColorRole m_role;
};

} // namespace vantry
