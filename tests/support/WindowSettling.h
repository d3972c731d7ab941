#pragma once

#include <QSize>
#include <QStringList>
#include <QTest>

#include <functional>

namespace vantry::test {

/// Whether a window has stopped changing size: `size` holds over five event-loop rounds 20 ms apart (4 s at most).
inline bool sizeSettles(const std::function<QSize()> &size)
{
    QSize last;
    for (int same = 0, rounds = 0; rounds < 200; ++rounds) {
        QTest::qWait(20);
        const QSize now = size();
        same = now == last ? same + 1 : 0;
        last = now;
        if (same == 5)
            return true;
    }
    return false;
}

/// The sizes a window took, for a failure message: "380×215, then 380×348".
inline QString sizesText(const QList<QSize> &sizes)
{
    QStringList texts;
    for (const QSize &size : sizes)
        texts << QStringLiteral("%1×%2").arg(size.width()).arg(size.height());
    return texts.join(QStringLiteral(", then "));
}

} // namespace vantry::test
