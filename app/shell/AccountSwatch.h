#pragma once

#include "kit/store/AccountColor.h"

#include <QAbstractButton>

namespace vantry {

// One colour of the account sheet's colour picker: a filled circle, ringed while it is the chosen colour.
class AccountSwatch : public QAbstractButton
{
    Q_OBJECT

public:
    explicit AccountSwatch(AccountColor color, QWidget *parent = nullptr);

    AccountColor color() const { return m_color; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    // "Blue", "Purple", … : the raw value with its first letter capitalised.
    static QString accessibleNameOf(AccountColor color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    AccountColor m_color;
    bool m_selected = false;
};

} // namespace vantry
