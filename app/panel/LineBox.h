#pragma once

#include <QFont>
#include <QString>

class QPaintDevice;

namespace vantry {

// The room one line of text takes, in whole pixels: from the top of its box to the baseline, from the baseline to
// the bottom, and from one baseline to the next. A font's declared ascent and descent do not always hold its glyphs:
// in some families and sizes the tail of a "p", an underscore or an accent reaches past them, and a box made of the
// declared metrics alone cuts it off. So the box holds the ink of the text itself and of a sample with an accent,
// descenders and an underscore, which keeps lines of one font equally tall whatever they say.
struct LineBox
{
    int above = 0;
    int below = 0;
    int pitch = 0;

    static LineBox of(const QFont &font, const QString &text = QString(), const QPaintDevice *device = nullptr);

    // The height of `lines` lines (at least one).
    int height(qsizetype lines = 1) const;
    // The baseline of a single line centred in a box `boxHeight` high.
    int centredBaseline(int boxHeight) const;
};

} // namespace vantry
