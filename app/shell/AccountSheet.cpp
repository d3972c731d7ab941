/*
 * Builds and runs the dialog that adds an account or edits one. The constructor builds the form,
 * fills it from prepare and connects both text fields to updateState. updateState turns m_isSaving
 * and m_error into the visible rows, enables or disables the save button and sets the height. save
 * hands copies of the fields to saveJob, a coroutine that holds only guarded pointers to the sheet
 * and the store and runs without being awaited. It reports through finishSave, which accepts the
 * dialog on success or stores the message and updates the form again.
 */
#include "app/shell/AccountSheet.h"

#include "app/panel/Spinner.h"
#include "app/panel/TextButton.h"
#include "app/panel/TextColor.h"
#include "app/panel/WindowSize.h"
#include "app/shell/AccountSwatch.h"
#include "app/shell/SettingsFonts.h"
#include "kit/Error.h"
#include "kit/ploi/PloiDashboard.h"
#include "kit/ploi/TextRules.h"
#include "kit/store/ServerStore.h"
#include "platform/PanelColors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantry {

QString AccountSheet::Mode::identity() const
{
    // m_account is set exactly in edit mode, because only the add and edit factories build a Mode.
    return m_account ? m_account->id : u"add"_qs;
}

AccountSheet::AccountSheet(ServerStore &store, Mode mode, std::function<void(const QUrl &)> openURL, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_mode(std::move(mode))
    , m_openURL(std::move(openURL))
{
    setObjectName(u"accountSheet"_qs);
    const bool editing = m_mode.isEdit();
    setWindowTitle(editing ? tr("Edit Ploi Account") : tr("Add Ploi Account"));
    // Only the width comes from WindowSize: 420 design pixels, grown with the font and clamped to
    // the parent's screen. updateState fixes the height later.
    setFixedWidth(WindowSize::of(QSize(420, 0), parent ? parent->screen() : nullptr).width());

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(14);
    layout->setContentsMargins(20, 20, 20, 20);

    auto *headline = new QLabel(windowTitle(), this);
    headline->setObjectName(u"headline"_qs);
    headline->setFont(settingsFonts::headline(font()));
    layout->addWidget(headline);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    const auto addLabel = [this, grid](const QString &text, int row) {
        auto *label = new QLabel(text, this);
        // Labels sit right-aligned in column 0. Returning the label lets the caller make the field
        // its buddy.
        grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        return label;
    };
    m_nameField = new QLineEdit(this);
    m_nameField->setObjectName(u"nameField"_qs);
    m_nameField->setPlaceholderText(tr("For example Agency or Personal"));
    addLabel(tr("Name"), 0)->setBuddy(m_nameField);
    grid->addWidget(m_nameField, 0, 1);

    m_tokenField = new QLineEdit(this);
    m_tokenField->setObjectName(u"tokenField"_qs);
    m_tokenField->setEchoMode(QLineEdit::Password);
    m_tokenField->setPlaceholderText(
        editing ? tr("Leave empty to keep the saved token") : tr("Paste the account's Ploi API token"));
    addLabel(tr("API token"), 1)->setBuddy(m_tokenField);
    grid->addWidget(m_tokenField, 1, 1);

    auto *picker = new QWidget(this);
    picker->setObjectName(u"colourPicker"_qs);
    auto *swatches = new QHBoxLayout(picker);
    swatches->setContentsMargins(0, 0, 0, 0);
    swatches->setSpacing(7);
    for (AccountColor color : allAccountColors()) {
        auto *swatch = new AccountSwatch(color, picker);
        // Each swatch captures its own colour by value, so a click selects exactly that colour.
        connect(swatch, &AccountSwatch::clicked, this, [this, color] { setColor(color); });
        swatches->addWidget(swatch, 0, Qt::AlignVCenter);
        m_swatches.append(swatch);
    }
    swatches->addStretch();
    addLabel(tr("Colour"), 2);
    grid->addWidget(picker, 2, 1);
    // Column 1 takes all spare width, so the fields and the picker widen while the labels keep
    // their size.
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    const PanelColors colors(palette());
    m_progress = new QWidget(this);
    m_progress->setObjectName(u"savingProgress"_qs);
    auto *progressRow = new QHBoxLayout(m_progress);
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->addWidget(new Spinner(Spinner::Size::small, m_progress));
    auto *progressLabel = new QLabel(tr("Checking token with Ploi…"), m_progress);
    progressLabel->setFont(settingsFonts::caption(font()));
    progressRow->addWidget(progressLabel);
    progressRow->addStretch();
    layout->addWidget(m_progress);

    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(u"errorLabel"_qs);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setFont(settingsFonts::caption(font()));
    // Plain text, so a message from the store or the server is never interpreted as markup.
    m_errorLabel->setTextFormat(Qt::PlainText);
    setTextColor(m_errorLabel, colors.red());
    layout->addWidget(m_errorLabel);

    m_hintLabel = new QLabel(tr("Vantry checks the token with Ploi before saving it to your keyring."), this);
    m_hintLabel->setObjectName(u"hintLabel"_qs);
    m_hintLabel->setWordWrap(true);
    m_hintLabel->setFont(settingsFonts::caption(font()));
    setTextColor(m_hintLabel, colors.secondary());
    layout->addWidget(m_hintLabel);

    auto *buttons = new QHBoxLayout;
    auto *link = new QLabel(readableLink(PloiDashboard::apiKeys(), tr("Create a token in Ploi"), palette()), this);
    link->setObjectName(u"createTokenLink"_qs);
    link->setFont(settingsFonts::caption(font()));
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // When no opener was supplied, clicking the link does nothing.
    connect(link, &QLabel::linkActivated, this, [this] {
        if (m_openURL)
            m_openURL(PloiDashboard::apiKeys());
    });
    buttons->addWidget(link);
    buttons->addStretch();
    auto *cancel = new TextButton(tr("Cancel"), this);
    cancel->setObjectName(u"cancelButton"_qs);
    // Only Save is the default button, so pressing Return in a field saves instead of cancelling.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_saveButton = new TextButton(editing ? tr("Save") : tr("Add Account"), this);
    m_saveButton->setObjectName(u"saveButton"_qs);
    m_saveButton->setDefault(true);
    connect(m_saveButton, &QPushButton::clicked, this, &AccountSheet::save);
    buttons->addWidget(m_saveButton);
    layout->addLayout(buttons);

    connect(m_nameField, &QLineEdit::textChanged, this, &AccountSheet::updateState);
    connect(m_tokenField, &QLineEdit::textChanged, this, &AccountSheet::updateState);

    const Fields fields = prepare(m_mode, m_store.accounts());
    m_nameField->setText(fields.name);
    // m_color is set after setText, so the final updateState call is what marks the right swatch.
    // That call also covers an empty name, where setText may not emit textChanged.
    m_color = fields.color;
    updateState();
}

QString AccountSheet::name() const
{
    return m_nameField->text();
}

AccountSheet::Fields AccountSheet::prepare(const Mode &mode, const QList<PloiAccount> &accounts)
{
    // When editing, the account's own name and colour are returned unchanged.
    if (const auto &account = mode.account())
        return { account->name, account->color };
    Fields fields;
    // The default name is suggested only for the very first account; later accounts start with a
    // blank name.
    if (accounts.isEmpty())
        fields.name = u"Ploi"_qs;
    QSet<AccountColor> used;
    for (const PloiAccount &account : accounts)
        used.insert(account.color);
    // Takes the first colour, in allAccountColors order, that no account uses. If every colour is
    // taken, the field keeps its default of blue.
    for (AccountColor color : allAccountColors()) {
        if (!used.contains(color)) {
            fields.color = color;
            break;
        }
    }
    return fields;
}

bool AccountSheet::canSave(const Mode &mode, const QString &name, const QString &token, bool isSaving)
{
    // For example, a name of only blanks fails with any token. An edit named "Work" with an empty
    // token passes. An add with the token "  " fails, because a trimmed empty token counts as
    // none.
    return !isSaving && !text::trimmedBlanks(name).isEmpty() && (mode.isEdit() || !token.trimmed().isEmpty());
}

bool AccountSheet::canSave() const
{
    return canSave(m_mode, m_nameField->text(), m_tokenField->text(), m_isSaving);
}

void AccountSheet::setColor(AccountColor color)
{
    m_color = color;
    updateState();
}

void AccountSheet::updateState()
{
    for (AccountSwatch *swatch : std::as_const(m_swatches))
        swatch->setSelected(swatch->color() == m_color);
    m_progress->setVisible(m_isSaving);
    m_errorLabel->setVisible(!m_isSaving && m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
    m_hintLabel->setVisible(!m_isSaving && !m_error);
    m_saveButton->setEnabled(canSave());
    // The width is fixed; the height follows what is shown.
    layout()->activate();
    // heightForWidth is used when wrapped labels make the height depend on the fixed width.
    // Calling activate first lets the measurement see the rows that were just shown or hidden.
    setFixedHeight(hasHeightForWidth() ? heightForWidth(width()) : sizeHint().height());
}

void AccountSheet::save()
{
    // Checked again here because save is public and can be reached without the button.
    if (!canSave())
        return;
    m_isSaving = true;
    // The old error is cleared so the progress row replaces it, and so a failure later shows only
    // its own message.
    m_error.reset();
    updateState();
    // The fields are handed over exactly as entered; the store trims what it keeps.
    saveJob(this, &m_store, m_mode, m_nameField->text(), m_color, m_tokenField->text());
}

QCoro::Task<void> AccountSheet::saveJob(QPointer<AccountSheet> sheet, QPointer<ServerStore> store, Mode mode,
    QString name, AccountColor color, QString token)
{
    if (!store)
        co_return;
    std::optional<QString> failure;
    try {
        // An edit updates the account by id and passes the token as typed, including an empty one.
        // An add creates a new account.
        if (const auto &account = mode.account())
            co_await store->updateAccount(account->id, name, color, token);
        else
            co_await store->addAccount(name, color, token);
    } catch (const Error &error) {
        // The app's own Error gives its user message; any other std::exception gives its raw
        // what() text.
        failure = error.userMessage();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // A sheet cancelled while the store worked is gone; the store's change still happened.
    if (sheet)
        sheet->finishSave(std::move(failure));
}

void AccountSheet::finishSave(std::optional<QString> failure)
{
    if (!failure) {
        // accept runs before m_isSaving is cleared, so code reacting to the accept still sees a
        // save in progress. No updateState follows, because the dialog is closing.
        accept();
        m_isSaving = false;
        return;
    }
    // On failure the message is stored and the saving state ends. updateState then swaps the
    // progress row for the error and enables Save again.
    m_error = std::move(failure);
    m_isSaving = false;
    updateState();
}

} // namespace vantry
