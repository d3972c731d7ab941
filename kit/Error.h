#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace vantry {

/// Base of every error the application reports to the user: each carries one fixed, user-facing text.
class Error : public std::exception
{
public:
    virtual QString userMessage() const = 0;

    const char *what() const noexcept override
    {
        m_what = userMessage().toUtf8();
        return m_what.constData();
    }

private:
    mutable QByteArray m_what;
};

} // namespace vantry
