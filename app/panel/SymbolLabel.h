#pragma once

#include <QColor>
#include <QLabel>

namespace vantry {

// A symbol image in one colour.
class SymbolLabel : public QLabel
{
    Q_OBJECT

public:
    SymbolLabel(const QString &symbol, int size, const QColor &color, QWidget *parent = nullptr);

    const QString &symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol, const QColor &color);

private:
    QString m_symbol;
    int m_size;
};

} // namespace vantry
