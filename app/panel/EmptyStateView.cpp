#include "app/panel/EmptyStateView.h"

#include "app/panel/MenuFont.h"
#include "app/panel/SymbolLabel.h"
#include "app/panel/TextButton.h"
#include "app/panel/TextColor.h"
#include "platform/PanelColors.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantry {

EmptyStateView::EmptyStateView(const QString &systemImage, const QString &title, const QString &message,
                               const std::optional<QString> &actionTitle, std::function<void()> action,
                               QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"emptyState"_qs);
    const PanelColors colors(palette());
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(8);

    stack->addWidget(new SymbolLabel(systemImage, 32, colors.secondary(), this), 0, Qt::AlignHCenter);

    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(u"emptyStateTitle"_qs);
    titleLabel->setFont(MenuFont::bodyBold());
    titleLabel->setAlignment(Qt::AlignHCenter);
    stack->addWidget(titleLabel);

    auto *messageLabel = new QLabel(message, this);
    messageLabel->setObjectName(u"emptyStateMessage"_qs);
    messageLabel->setFont(MenuFont::small());
    messageLabel->setWordWrap(true);
    messageLabel->setAlignment(Qt::AlignHCenter);
    setTextColor(messageLabel, colors.secondary());
    stack->addWidget(messageLabel);

    if (actionTitle && action) {
        stack->addSpacing(4);
        m_button = new TextButton(*actionTitle, this);
        m_button->setObjectName(u"emptyStateButton"_qs);
        m_button->setDefault(true);
        // The prominent look: filled with the accent colour, deepened as far as its text needs.
        QPalette prominent = m_button->palette();
        prominent.setColor(QPalette::Button, colors.selection());
        prominent.setColor(QPalette::ButtonText, palette().color(QPalette::HighlightedText));
        m_button->setPalette(prominent);
        connect(m_button, &QPushButton::clicked, this, [action] { action(); });
        stack->addWidget(m_button, 0, Qt::AlignHCenter);
    }
}

} // namespace vantry
