#pragma once

#include "kit/store/AccountColor.h"
#include "kit/store/PloiAccount.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantry {

class AccountSwatch;
class ServerStore;
class Spinner;

// The sheet that adds a Ploi account or edits one's name, colour and token. The store checks a token with Ploi
// before it keeps it; the sheet closes once the store has accepted the change and shows the failure otherwise.
class AccountSheet : public QDialog
{
    Q_OBJECT

public:
    class Mode
    {
    public:
        enum class Kind { edit, add };

        static Mode add() { return Mode(Kind::add, std::nullopt); }
        static Mode edit(PloiAccount account) { return Mode(Kind::edit, std::move(account)); }

        Kind kind() const { return m_kind; }
        bool isEdit() const { return m_kind == Kind::edit; }
        // Only in edit mode.
        const std::optional<PloiAccount> &account() const { return m_account; }
        // The account's id when editing, "add" when adding.
        QString identity() const;

    private:
        Mode(Kind kind, std::optional<PloiAccount> account)
            : m_kind(kind)
            , m_account(std::move(account))
        {
        }
        Kind m_kind;
        std::optional<PloiAccount> m_account;
    };

    struct Fields
    {
        QString name;
        AccountColor color = AccountColor::blue;
    };

    AccountSheet(ServerStore &store, Mode mode, std::function<void(const QUrl &)> openURL, QWidget *parent = nullptr);

    const Mode &mode() const { return m_mode; }
    QString name() const;
    AccountColor color() const { return m_color; }
    bool isSaving() const { return m_isSaving; }
    const std::optional<QString> &error() const { return m_error; }

    // What the sheet starts with: the account's own name and colour when editing; when adding, "Ploi" as the
    // name of the first account, and the first colour no account uses yet (blue once all are taken).
    static Fields prepare(const Mode &mode, const QList<PloiAccount> &accounts);
    static bool canSave(const Mode &mode, const QString &name, const QString &token, bool isSaving);
    bool canSave() const;

    void setColor(AccountColor color);
    // Starts the check and save; the sheet closes when it succeeds. Nobody waits for the job.
    void save();

private:
    static QCoro::Task<void> saveJob(QPointer<AccountSheet> sheet, QPointer<ServerStore> store, Mode mode, QString name,
        AccountColor color, QString token);
    void finishSave(std::optional<QString> failure);
    void updateState();

    ServerStore &m_store;
    Mode m_mode;
    std::function<void(const QUrl &)> m_openURL;
    AccountColor m_color = AccountColor::blue;
    bool m_isSaving = false;
    std::optional<QString> m_error;

    QLineEdit *m_nameField = nullptr;
    QLineEdit *m_tokenField = nullptr;
    QList<AccountSwatch *> m_swatches;
    QWidget *m_progress = nullptr;
    QLabel *m_errorLabel = nullptr;
    QLabel *m_hintLabel = nullptr;
    QPushButton *m_saveButton = nullptr;
};

} // namespace vantry
