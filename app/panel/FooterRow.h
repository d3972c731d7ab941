#pragma once

#include "app/panel/HoverTracking.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

namespace vantry {

// One command row of the panel footer; the selection colour fills it while the pointer is over it.
class FooterRow : public HoverTracking<QAbstractButton>
{
    Q_OBJECT

public:
    FooterRow(const QString &title, const QString &systemImage, const std::optional<QString> &shortcut,
              std::function<void()> action, QWidget *parent = nullptr);

    const std::optional<QString> &shortcutText() const { return m_shortcut; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_systemImage;
    std::optional<QString> m_shortcut;
};

} // namespace vantry
