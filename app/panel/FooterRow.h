#pragma once

#include <QAbstractButton>

#include <functional>
#include <optional>

namespace vantry {

// One command row of the panel footer; the accent colour fills it while the pointer is over it.
class FooterRow : public QAbstractButton
{
    Q_OBJECT

public:
    FooterRow(const QString &title, const QString &systemImage, const std::optional<QString> &shortcut,
              std::function<void()> action, QWidget *parent = nullptr);

    bool isHovered() const { return m_hovered; }
    const std::optional<QString> &shortcutText() const { return m_shortcut; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_systemImage;
    std::optional<QString> m_shortcut;
    bool m_hovered = false;
};

} // namespace vantry
