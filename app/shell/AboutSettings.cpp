/*
 * Builds the About settings tab as three group boxes stacked above a centred footer, and handles
 * the tab's actions. Version text and support mail come from supportDetails, read from bundle keys
 * on each call, while the website links are built once by websiteLinks and opened through the
 * replaceable openURL member. The automatic-update toggle writes through the Updater, which holds
 * the setting, and showEvent reads it back each time the tab appears. Contacting support runs in
 * two steps: contactSupport sets m_contacting and calls showContacting(true), and the asynchronous
 * openURL answer arrives in showContactOutcome, which clears both and either clears the note or
 * explains the failure.
 */
#include "app/shell/AboutSettings.h"

#include "app/panel/PaletteIcon.h"
#include "app/panel/TextButton.h"
#include "app/panel/TextColor.h"
#include "app/shell/AcknowledgementsSheet.h"
#include "app/shell/SettingsFonts.h"
#include "app/shell/Updater.h"
#include "app/shell/WarningLabel.h"
#include "kit/store/SettingsStorage.h"
#include "platform/BundleInfo.h"
#include "platform/PanelColors.h"
#include "platform/Pasteboard.h"
#include "platform/SystemRelease.h"
#include "platform/Workspace.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantry {

namespace {

// Makes a muted label whose text uses the secondary colour that PanelColors derives from the
// label's own palette at creation time.
QLabel *secondaryLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    setTextColor(label, PanelColors(label->palette()).secondary());
    return label;
}

} // namespace

// The default openURL passes every link and the mail URL to Workspace::openURL. Assigning another
// function changes where later clicks go.
AboutSettings::AboutSettings(Updater *updater, QWidget *parent)
    : QWidget(parent)
    , openURL([](const QUrl &url) { return Workspace::openURL(url); })
    , m_updater(updater)
{
    setObjectName(QStringLiteral("aboutSettings"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(identitySection());
    layout->addWidget(updatesSection());
    layout->addWidget(linksSection());
    // The stretch keeps the three sections at the top and pushes the footer to the bottom when the
    // tab is taller than its contents.
    layout->addStretch();

    auto *footer = new QVBoxLayout;
    footer->setSpacing(2);
    QLabel *disclaimer = secondaryLabel(tr("Vantry is an independent app and is not affiliated with Ploi."), this);
    QLabel *copyright
        = secondaryLabel(BundleInfo::value(QStringLiteral("NSHumanReadableCopyright")).value_or(QString()), this);
    copyright->setObjectName(QStringLiteral("copyrightLabel"));
    for (QLabel *label : { disclaimer, copyright }) {
        label->setFont(settingsFonts::caption(label->font()));
        label->setAlignment(Qt::AlignHCenter);
        footer->addWidget(label);
    }
    layout->addLayout(footer);
}

const WebsiteLinks &AboutSettings::websiteLinks()
{
    // Built on the first call from the bundle's website value and kept for the life of the
    // process. Every caller shares this one instance.
    static const WebsiteLinks links = WebsiteLinks::fromBaseText(BundleInfo::value(QStringLiteral("VantryWebsiteURL")));
    return links;
}

SupportDetails AboutSettings::supportDetails()
{
    const auto entry = [](const char *key) {
        const auto value = BundleInfo::value(QString::fromLatin1(key));
        // A missing or empty bundle value becomes "?", so the copied text and the mail never leave
        // a blank where a version belongs.
        return value && !value->isEmpty() ? *value : QStringLiteral("?");
    };
    return SupportDetails(entry("CFBundleShortVersionString"), entry("CFBundleVersion"), SystemRelease::describe());
}

QWidget *AboutSettings::identitySection()
{
    auto *box = new QGroupBox(this);
    auto *row = new QHBoxLayout(box);
    row->setSpacing(14);

    auto *icon = new QLabel(box);
    icon->setPixmap(QIcon(QStringLiteral(":/com.corvanek.vantry.svg")).pixmap(64, 64));
    // The label is fixed to the pixmap's 64-by-64 size so the row cannot stretch or squeeze the
    // icon.
    icon->setFixedSize(64, 64);
    row->addWidget(icon);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel(QStringLiteral("Vantry"), box);
    QFont title = name->font();
    // The name is drawn at 1.4 times the label's point size, so 10 pt becomes 14 pt, in demi-bold.
    title.setPointSizeF(title.pointSizeF() * 1.4);
    title.setWeight(QFont::DemiBold);
    name->setFont(title);
    texts->addWidget(name);
    texts->addWidget(secondaryLabel(tr("Ploi, right in your tray."), box));

    auto *versionRow = new QHBoxLayout;
    versionRow->setSpacing(4);
    QLabel *version = secondaryLabel(tr("Version ") + supportDetails().version, box);
    version->setObjectName(QStringLiteral("versionLabel"));
    // The version text can be selected with the mouse, so it can be copied without the button.
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    versionRow->addWidget(version);
    m_copyButton = new QToolButton(box);
    m_copyButton->setObjectName(QStringLiteral("copyVersionButton"));
    m_copyButton->setAutoRaise(true);
    m_copyButton->setFocusPolicy(Qt::NoFocus);
    m_copyButton->setIcon(PaletteIcon::symbol(QStringLiteral("doc.on.doc"), m_copyButton));
    m_copyButton->setToolTip(tr("Copy the version of Vantry and of your system"));
    connect(m_copyButton, &QToolButton::clicked, this, &AboutSettings::copySupportDetails);
    versionRow->addWidget(m_copyButton);
    versionRow->addStretch();
    texts->addLayout(versionRow);

    row->addLayout(texts);
    row->addStretch();
    return box;
}

QWidget *AboutSettings::updatesSection()
{
    // Both update controls stay disabled when there is no updater or it is not configured. In that
    // case the footer added at the end of this method says so.
    const bool configured = m_updater && m_updater->isConfigured();
    auto *box = new QGroupBox(this);
    auto *layout = new QVBoxLayout(box);

    m_automaticChecks = new QCheckBox(tr("Check for updates automatically"), box);
    m_automaticChecks->setObjectName(QStringLiteral("automaticUpdatesToggle"));
    m_automaticChecks->setEnabled(configured);
    connect(m_automaticChecks, &QCheckBox::toggled, this, [this](bool on) {
        // This guard matters because toggled still fires when the box is changed from code, even
        // while the box is disabled.
        if (!m_updater)
            return;
        try {
            m_updater->setAutomaticallyChecksForUpdates(on);
            showWarning(m_automaticChecksError, std::nullopt);
        } catch (const SettingsStorage::SaveError &error) {
            showWarning(m_automaticChecksError, error.userMessage());
            // On a storage failure the box is flipped back under a signal blocker, so the revert
            // does not re-enter this handler and try to save the old value.
            const QSignalBlocker blocker(m_automaticChecks);
            m_automaticChecks->setChecked(!on);
        }
    });
    layout->addWidget(m_automaticChecks);
    m_automaticChecksError = warningLabel(QStringLiteral("automaticUpdatesError"), box);
    // The error label stays hidden until a save fails.
    m_automaticChecksError->hide();
    layout->addWidget(m_automaticChecksError);

    auto *row = new QHBoxLayout;
    row->addWidget(link(tr("What's New in Vantry"), websiteLinks().changelog, QStringLiteral("changelogLink")));
    row->addStretch();
    auto *check = new TextButton(tr("Check for Updates…"), box);
    check->setObjectName(QStringLiteral("checkForUpdatesButton"));
    check->setEnabled(configured);
    connect(check, &QPushButton::clicked, this, [this] {
        if (m_updater)
            m_updater->checkForUpdates(window());
    });
    row->addWidget(check);
    layout->addLayout(row);

    if (!configured) {
        QLabel *footer = secondaryLabel(tr("Updates are not configured in this build."), box);
        footer->setObjectName(QStringLiteral("updatesFooter"));
        layout->addWidget(footer);
    }
    return box;
}

QWidget *AboutSettings::linksSection()
{
    auto *box = new QGroupBox(this);
    auto *layout = new QVBoxLayout(box);

    auto *first = new QHBoxLayout;
    // The link's text is the host of the default base, even when the bundle names another site for
    // the URL it opens.
    first->addWidget(link(WebsiteLinks::defaultBase().host(), websiteLinks().home, QStringLiteral("homeLink")));
    first->addStretch();
    auto *contact = new TextButton(tr("Contact Support…"), box);
    contact->setObjectName(QStringLiteral("contactSupportButton"));
    contact->setToolTip(
        tr("Write to %1; the mail names the versions of Vantry and of your system.").arg(SupportDetails::email));
    connect(contact, &QPushButton::clicked, this, &AboutSettings::contactSupport);
    // Kept so that showContacting can disable the button and later give it back the focus.
    m_contactButton = contact;
    first->addWidget(contact);
    layout->addLayout(first);
    m_supportNote = warningLabel(QStringLiteral("contactSupportNote"), box);
    // The note carries the address, so its text can be selected with the mouse or the keyboard.
    m_supportNote->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_supportNote->hide();
    layout->addWidget(m_supportNote);

    auto *second = new QHBoxLayout;
    second->setSpacing(14);
    second->addWidget(link(tr("Privacy"), websiteLinks().privacy, QStringLiteral("privacyLink")));
    second->addWidget(link(tr("Terms"), websiteLinks().terms, QStringLiteral("termsLink")));
    second->addWidget(link(tr("Imprint"), websiteLinks().imprint, QStringLiteral("imprintLink")));
    second->addStretch();
    auto *acknowledgements = new TextButton(tr("Acknowledgements…"), box);
    acknowledgements->setObjectName(QStringLiteral("acknowledgementsButton"));
    connect(acknowledgements, &QPushButton::clicked, this, &AboutSettings::showAcknowledgements);
    second->addWidget(acknowledgements);
    layout->addLayout(second);
    return box;
}

QWidget *AboutSettings::link(const QString &text, const QUrl &url, const QString &objectName)
{
    // The link colour comes from this tab's palette when the label is built, through readableLink.
    // Activating the link calls openURL, and the result is not awaited here.
    auto *label = new QLabel(readableLink(url, text, palette()), this);
    label->setObjectName(objectName);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(label, &QLabel::linkActivated, this, [this, url] { openURL(url); });
    return label;
}

void AboutSettings::showEvent(QShowEvent *event)
{
    // The updater keeps the setting; the toggle shows it afresh each time the tab appears.
    const QSignalBlocker blocker(m_automaticChecks);
    // The box is checked only when an updater exists and reports automatic checks. The blocker
    // keeps this refresh from writing the value back through the toggled handler.
    m_automaticChecks->setChecked(m_updater && m_updater->automaticallyChecksForUpdates());
    QWidget::showEvent(event);
}

void AboutSettings::copySupportDetails()
{
    Pasteboard::setString(supportDetails().text);
    m_copied = true;
    // After a copy, m_copied stays true and the icon stays a check mark; nothing in this widget
    // switches either back.
    m_copyButton->setIcon(PaletteIcon::symbol(QStringLiteral("checkmark"), m_copyButton));
}

void AboutSettings::contactSupport()
{
    // One question to the desktop at a time; repeated clicks would only start more of them.
    if (m_contacting)
        return;
    m_contacting = true;
    showContacting(true);
    // The mail URL carries the current version details. The answer arrives later through
    // QCoro::connect, with this widget as context, and ends the contacting state in
    // showContactOutcome.
    QCoro::connect(openURL(supportDetails().mailURL()), this, [this](bool opened) { showContactOutcome(opened); });
}

void AboutSettings::showContacting(bool contacting)
{
    // The desktop may take seconds to name its mail app. A tab that goes away meanwhile takes the button and its
    // cursor with it; nothing outside the tab is changed.
    if (contacting) {
        // Focus is read before the button is disabled, because disabling a focused widget moves
        // the focus on. The widget that receives it is what gets remembered.
        const bool focused = m_contactButton->hasFocus();
        m_contactButton->setEnabled(false);
        m_focusWhileContacting = focused ? QApplication::focusWidget() : nullptr;
        // The busy cursor is set on this tab only, not on the whole application.
        setCursor(Qt::BusyCursor);
        return;
    }
    unsetCursor();
    m_contactButton->setEnabled(true);
    // The focus comes back to the button unless the user has moved it since.
    if (m_focusWhileContacting && QApplication::focusWidget() == m_focusWhileContacting)
        m_contactButton->setFocus(Qt::OtherFocusReason);
    // Cleared so that a later attempt never compares against a widget from an earlier one.
    m_focusWhileContacting = nullptr;
}

void AboutSettings::showContactOutcome(bool opened)
{
    // The contacting state is cleared first, so even a failed attempt leaves the button ready for
    // another click.
    m_contacting = false;
    showContacting(false);
    if (opened) {
        showWarning(m_supportNote, std::nullopt);
        return;
    }
    // On failure the bare address replaces whatever was on the clipboard, including any support
    // details copied earlier.
    Pasteboard::setString(SupportDetails::email);
    showWarning(m_supportNote,
        tr("No mail app could open a message to %1. The address is on the clipboard; the copy button "
           "beside the version gives the versions to include.")
            .arg(SupportDetails::email));
}

void AboutSettings::showAcknowledgements()
{
    // The sheet is modal to the settings window and deletes itself when closed, so nothing here
    // keeps a pointer to it.
    auto *sheet = new AcknowledgementsSheet(this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

} // namespace vantry
