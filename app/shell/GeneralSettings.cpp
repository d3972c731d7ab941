/*
 * Builds the General tab inside a scroll area: the accounts section on top, then a behaviour
 * section whose pickers and toggles write their user-defaults key through saveSetting as soon as
 * they change. A failed save shows its message in m_saveErrorLabel and puts the control back, with
 * m_updating raised so that putting it back starts no second save. The terminal picker is filled
 * in showEvent, so it follows the terminals installed each time the tab appears. Launch at login
 * goes through LoginItem instead of the defaults, and its checkbox shows what the login item
 * reports after each attempt.
 */
#include "app/shell/GeneralSettings.h"

#include "app/panel/TerminalLauncher.h"
#include "app/shell/PloiAccountsSection.h"
#include "app/shell/WarningLabel.h"
#include "app/shell/WheelNeedsFocus.h"
#include "kit/store/ServerStore.h"
#include "platform/BundleInfo.h"
#include "platform/UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantry {

namespace {

const QString refreshIntervalKey = u"refreshInterval"_qs;
const QString deployNotificationsKey = u"deployNotifications"_qs;
const QString serverNotificationsKey = u"serverNotifications"_qs;
const QString sshTerminalKey = u"sshTerminal"_qs;

QString refreshLabel(double seconds)
{
    // Whole minutes, truncated; every choice is a multiple of 60, so 60 reads "1 minute" and 300
    // reads "5 minutes".
    const int minutes = int(seconds / 60);
    return minutes == 1 ? GeneralSettings::tr("1 minute") : GeneralSettings::tr("%1 minutes").arg(minutes);
}

} // namespace

GeneralSettings::GeneralSettings(ServerStore &store, UserDefaults &defaults, Environment environment, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_defaults(defaults)
    , m_environment(std::move(environment))
    , m_loginItem(BundleInfo::identifier(), QCoreApplication::applicationFilePath(), m_environment.loginItemConfigHome)
{
    setObjectName(u"generalSettings"_qs);
    // Read before any widget exists; showLaunchState at the end of the constructor copies it onto
    // the toggle.
    m_launchAtLogin = m_loginItem.isEnabled();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto *form = new QWidget(scroll);
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(18);
    m_accounts = new PloiAccountsSection(m_store, m_environment.openURL, form);
    layout->addWidget(m_accounts);
    layout->addWidget(behaviourSection());
    layout->addStretch();
    scroll->setWidget(form);
    WheelNeedsFocus::guard(form);
    showLaunchState();
}

QWidget *GeneralSettings::behaviourSection()
{
    auto *section = new QWidget(this);
    section->setObjectName(u"behaviourSection"_qs);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *header = new QLabel(tr("Behaviour"), section);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    layout->addWidget(header);

    auto *box = new QFrame(section);
    box->setFrameShape(QFrame::StyledPanel);
    auto *rows = new QFormLayout(box);
    rows->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    rows->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(box);

    m_refreshPicker = new QComboBox(box);
    m_refreshPicker->setObjectName(u"refreshPicker"_qs);
    for (double seconds : refreshChoices())
        m_refreshPicker->addItem(refreshLabel(seconds), seconds);
    // A stored value that is none of the choices leaves the picker without a selection.
    const double stored = m_defaults.object(refreshIntervalKey) ? m_defaults.doubleValue(refreshIntervalKey) : 120.0;
    // With no stored key the picker opens on 120 seconds, the second choice. This runs before the
    // connect below, so choosing the first index saves nothing.
    m_refreshPicker->setCurrentIndex(int(refreshChoices().indexOf(stored)));
    connect(m_refreshPicker, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A successful save returns here. A failed one falls through and moves the picker back to
        // the interval the store holds. Index -1 comes from a picker left without a selection and
        // is ignored.
        if (m_updating || index < 0 || refreshIntervalChanged(m_refreshPicker->itemData(index).toDouble()))
            return;
        // QScopedValueRollback puts m_updating back to its earlier value at the end of the block,
        // so the guard covers only the setCurrentIndex call.
        const QScopedValueRollback updating(m_updating, true);
        // If the store's interval is none of the choices, indexOf gives -1 and the picker is left
        // without a selection.
        m_refreshPicker->setCurrentIndex(int(refreshChoices().indexOf(m_store.refreshInterval())));
    });
    rows->addRow(tr("Refresh every"), m_refreshPicker);

    // Both notification toggles come from this builder; each handler captures its own key and
    // checkbox, and a key that was never stored starts the box checked.
    const auto addToggle = [this, rows, box](const QString &text, const QString &key, const QString &name) {
        auto *toggle = new QCheckBox(text, box);
        toggle->setObjectName(name);
        // Set before the toggled connection below, so the initial state starts no save.
        toggle->setChecked(m_defaults.object(key) ? m_defaults.boolValue(key) : true);
        connect(toggle, &QCheckBox::toggled, this, [this, key, toggle](bool on) {
            if (m_updating)
                return;
            // Only a change that was saved goes on to notificationsToggled, which asks for
            // notification permission when a box is switched on.
            if (saveSetting(key, on)) {
                notificationsToggled(on);
                return;
            }
            const QScopedValueRollback updating(m_updating, true);
            // Reverting under m_updating puts the box back without saving again or asking for
            // permission.
            toggle->setChecked(!on);
        });
        rows->addRow(toggle);
    };
    addToggle(tr("Notify when a deploy succeeds or fails"), deployNotificationsKey, u"deployNotificationsToggle"_qs);
    addToggle(
        tr("Notify when a server is unreachable or back"), serverNotificationsKey, u"serverNotificationsToggle"_qs);

    m_terminalPicker = new QComboBox(box);
    m_terminalPicker->setObjectName(u"terminalPicker"_qs);
    connect(m_terminalPicker, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_updating || index < 0)
            return;
        // Read before saving so that a failed save can put the picker back on the previous
        // terminal. findData gives -1, which clears the selection, when nothing was stored or the
        // stored value is not offered.
        const std::optional<QString> before = m_defaults.string(sshTerminalKey);
        if (!saveSetting(sshTerminalKey, m_terminalPicker->itemData(index).toString())) {
            const QScopedValueRollback updating(m_updating, true);
            m_terminalPicker->setCurrentIndex(m_terminalPicker->findData(before.value_or(QString())));
            return;
        }
        // A new launcher is built after the save so the note reflects the terminal just stored.
        showTerminalNote(TerminalLauncher(m_defaults, m_environment.workspace));
    });
    rows->addRow(tr("Open SSH sessions in"), m_terminalPicker);
    m_terminalNote = warningLabel(u"terminalNote"_qs, box);
    rows->addRow(m_terminalNote);

    m_launchToggle = new QCheckBox(tr("Launch at login"), box);
    m_launchToggle->setObjectName(u"launchAtLoginToggle"_qs);
    connect(m_launchToggle, &QCheckBox::toggled, this, [this](bool on) {
        // showLaunchState sets the box under m_updating, so only changes made by the user reach
        // setLaunchAtLogin.
        if (!m_updating)
            setLaunchAtLogin(on);
    });
    rows->addRow(m_launchToggle);
    m_launchErrorLabel = warningLabel(u"launchErrorLabel"_qs, box);
    rows->addRow(m_launchErrorLabel);
    m_saveErrorLabel = warningLabel(u"saveErrorLabel"_qs, box);
    m_saveErrorLabel->hide();
    rows->addRow(m_saveErrorLabel);
    return section;
}

void GeneralSettings::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs on every show, so a terminal that was installed or removed while the window was hidden
    // is picked up when the tab appears again.
    selectPreferredTerminal();
}

bool GeneralSettings::refreshIntervalChanged(double seconds)
{
    // The store gets the interval only after the save succeeds, so a failure leaves the store and
    // the defaults in agreement.
    if (!saveSetting(refreshIntervalKey, seconds))
        return false;
    m_store.setRefreshInterval(seconds);
    return true;
}

bool GeneralSettings::saveSetting(const QString &key, const QVariant &value)
{
    try {
        m_defaults.save(key, value);
        // A success clears the message of an earlier failure, whichever key that failure was for.
        m_saveError.reset();
    } catch (const SettingsStorage::SaveError &error) {
        m_saveError = error.userMessage();
    }
    // Runs on success as well, so the label is updated after every save attempt.
    showWarning(m_saveErrorLabel, m_saveError);
    return !m_saveError;
}

void GeneralSettings::notificationsToggled(bool enabled)
{
    if (enabled && m_environment.requestNotificationPermission)
        m_environment.requestNotificationPermission();
}

void GeneralSettings::selectPreferredTerminal()
{
    const TerminalLauncher launcher(m_defaults, m_environment.workspace);
    const TerminalApp preferred = launcher.preferredTerminal();
    // Written with set, not saveSetting, so this write leaves m_saveError and its label alone. A
    // preferred terminal that differs from the stored one replaces it.
    m_defaults.set(sshTerminalKey, preferred.rawValue());

    // Raised by hand because clear, addItem and setCurrentIndex can each emit currentIndexChanged;
    // without it the handler would save every intermediate index.
    m_updating = true;
    m_terminalPicker->clear();
    for (const TerminalApp &app : launcher.choices())
        m_terminalPicker->addItem(app.displayName(), app.rawValue());
    m_terminalPicker->setCurrentIndex(m_terminalPicker->findData(preferred.rawValue()));
    m_updating = false;
    showTerminalNote(launcher);
}

void GeneralSettings::showTerminalNote(const TerminalLauncher &launcher)
{
    const std::optional<QString> missing = launcher.missingTerminalMessage();
    m_terminalNote->setText(missing.value_or(QString()));
    // The note is shown only while the launcher reports a message, and its text is emptied
    // otherwise.
    m_terminalNote->setVisible(missing.has_value());
}

void GeneralSettings::setLaunchAtLogin(bool enabled)
{
    try {
        if (enabled)
            m_loginItem.registerItem();
        else
            m_loginItem.unregisterItem();
        // A change that went through makes an earlier failure's text stale.
        m_launchError.reset();
    } catch (const LoginItemError &error) {
        // The message stays in m_launchError until a later change goes through.
        m_launchError = tr("Could not change launch at login: ") + error.userMessage();
    }
    // Read back from the login item whether or not the call threw, so after a failed register the
    // toggle goes back to what is actually set.
    m_launchAtLogin = m_loginItem.isEnabled();
    showLaunchState();
}

void GeneralSettings::showLaunchState()
{
    // Raised so the setChecked below does not call setLaunchAtLogin again.
    m_updating = true;
    m_launchToggle->setChecked(m_launchAtLogin);
    m_updating = false;
    m_launchErrorLabel->setText(m_launchError.value_or(QString()));
    m_launchErrorLabel->setVisible(m_launchError.has_value());
}

} // namespace vantry
