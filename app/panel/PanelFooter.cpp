/*
 * Stacks three FooterRows, each given a title, symbol, optional shortcut text and its action.
 * settingsShortcut and quitShortcut are where the two sequences are defined; the rows get them
 * only as display text.
 */
#include "app/panel/PanelFooter.h"

#include "app/panel/FooterRow.h"

#include <QKeySequence>
#include <QVBoxLayout>

namespace vantry {

PanelFooter::PanelFooter(std::function<void()> openDashboard, std::function<void()> openSettings,
                         std::function<void()> quit, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"footer"_qs);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 5, 0, 5);
    stack->setSpacing(0);
    auto add = [&](const QString &name, const QString &title, const QString &symbol,
                   const std::optional<QKeySequence> &shortcut, std::function<void()> action) {
        // NativeText writes the sequence in the platform's own form; a row without a shortcut gets
        // nullopt.
        const std::optional<QString> text =
            shortcut ? std::optional<QString>(shortcut->toString(QKeySequence::NativeText)) : std::nullopt;
        auto *row = new FooterRow(title, symbol, text, std::move(action), this);
        row->setObjectName(name);
        stack->addWidget(row);
    };
    // The dashboard row is the only one with no shortcut.
    add(u"dashboardRow"_qs, u"Open Ploi Dashboard"_qs, u"arrow.up.forward.app"_qs, std::nullopt,
        std::move(openDashboard));
    add(u"settingsRow"_qs, u"Settings\u2026"_qs, u"gearshape"_qs, settingsShortcut(), std::move(openSettings));
    add(u"quitRow"_qs, u"Quit Vantry"_qs, u"power"_qs, quitShortcut(), std::move(quit));
}

QKeySequence PanelFooter::settingsShortcut()
{
    // Qt::CTRL stands for Command on macOS and Control elsewhere.
    return QKeySequence(Qt::CTRL | Qt::Key_Comma);
}

QKeySequence PanelFooter::quitShortcut()
{
    return QKeySequence(Qt::CTRL | Qt::Key_Q);
}

} // namespace vantry
