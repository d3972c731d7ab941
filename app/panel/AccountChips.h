#pragma once

#include "kit/store/PloiAccount.h"

#include <QAbstractButton>
#include <QList>
#include <QScrollArea>

#include <functional>
#include <optional>

namespace vantry {

// One filter chip: a capsule filled with its tint when selected.
class AccountChip : public QAbstractButton
{
    Q_OBJECT

public:
    AccountChip(const QString &title, std::optional<QString> id, const QColor &tint, bool selected,
                QWidget *parent = nullptr);

    const std::optional<QString> &accountID() const { return m_id; }
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QString> m_id;
    QColor m_tint;
    bool m_selected;
};

// The row of account filter chips: "All accounts" first, then one chip per account. The selection belongs to the
// owner: a chip only reports the id it stands for.
class AccountChips : public QScrollArea
{
    Q_OBJECT

public:
    using Select = std::function<void(std::optional<QString>)>;

    AccountChips(const QList<PloiAccount> &accounts, const std::optional<QString> &selection, Select select,
                 QWidget *parent = nullptr);

    QList<AccountChip *> chips() const { return m_chips; }

private:
    QList<AccountChip *> m_chips;
};

} // namespace vantry
