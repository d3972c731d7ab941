#pragma once

#include <QProcess>

namespace vantry::test {

/// Ends a program the test started: asked first, killed if it does not end within a few seconds.
inline void stopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000))
        process.kill();
    process.waitForFinished(1000);
}

} // namespace vantry::test
