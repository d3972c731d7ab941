#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace vantry {

// A centred placeholder with an icon, a title, a message and, when given both a title and an action, a button.
class EmptyStateView : public QWidget
{
    Q_OBJECT

public:
    EmptyStateView(const QString &systemImage, const QString &title, const QString &message,
                   const std::optional<QString> &actionTitle = std::nullopt, std::function<void()> action = {},
                   QWidget *parent = nullptr);

    QPushButton *button() const { return m_button; }

private:
    QPushButton *m_button = nullptr;
};

} // namespace vantry
