#pragma once

#include "app/panel/LineBox.h"

#include <QFont>
#include <QHash>
#include <QWidget>

#include <limits>
#include <optional>

namespace vantry {

// Text wrapped between words onto at most a few lines; the last line ends in an ellipsis when text is left over.
// A word wider than a whole line is broken where the line ends.
class ClampedText : public QWidget
{
    Q_OBJECT

public:
    // As many lines as the text needs.
    static constexpr int unlimited = std::numeric_limits<int>::max();

    ClampedText(const QString &text, int maximumLines, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    // The lines shown at the current width, each on a baseline of lineBox() below the one before.
    QStringList lines() const { return wrap(m_text, font(), width(), m_maximumLines); }
    static QStringList wrap(const QString &text, const QFont &font, int width, int maximumLines);

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LineBox lineBox() const;
    // What was measured for this text in this font; a layout asks for the same widths again and again.
    void dropMeasuresIfStale() const;
    void forgetMeasures() const;

    QString m_text;
    int m_maximumLines;
    mutable QFont m_measuredFont;
    mutable int m_measuredDpi = 0;
    mutable std::optional<LineBox> m_lineBox;
    mutable QHash<int, int> m_heightForWidth;
};

} // namespace vantry
