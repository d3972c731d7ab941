#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace vantry::test {

/// While it lives, PATH is a throwaway folder holding only the shell scripts given to it, so programs looked up
/// on PATH are the test's stand-ins (or missing). Scripts name other programs by their full path.
class StandInPath
{
public:
    StandInPath()
        : m_saved(qgetenv("PATH"))
    {
        qputenv("PATH", m_bin.path().toUtf8());
    }
    ~StandInPath() { qputenv("PATH", m_saved); }
    StandInPath(const StandInPath &) = delete;
    StandInPath &operator=(const StandInPath &) = delete;

    bool isValid() const { return m_bin.isValid(); }

    /// Puts an executable `name` running `script` with /bin/sh in the folder.
    bool addScript(const QString &name, const QByteArray &script) const
    {
        QFile file(m_bin.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n" + script) < 0)
            return false;
        file.close();
        return file.setPermissions(file.permissions() | QFile::ExeOwner);
    }

    QString filePath(const QString &name) const { return m_bin.filePath(name); }

private:
    QByteArray m_saved;
    QTemporaryDir m_bin;
};

} // namespace vantry::test
