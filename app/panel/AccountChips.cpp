/*
 * Builds the strip of account filter chips. Each AccountChip paints itself as a rounded capsule
 * and keeps the optional account id it stands for. AccountChips lays the chips out in a scroll
 * area that never shows scroll bars, with "All accounts" (a null id) first. Which chip is selected
 * is fixed at construction by comparing each chip's id with the given selection. A click only
 * calls the owner's select callback, so the strip must be rebuilt to show a new selection.
 */
#include "app/panel/AccountChips.h"

#include "app/panel/MenuFont.h"
#include "platform/PanelColors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace vantry {

namespace {
constexpr int chipPaddingH = 9;
constexpr int chipPaddingV = 3;
} // namespace

AccountChip::AccountChip(
    const QString &title, std::optional<QString> id, const QColor &tint, bool selected, QWidget *parent)
    : QAbstractButton(parent)
    , m_id(std::move(id))
    , m_tint(tint)
    , m_selected(selected)
{
    setObjectName(u"accountChip"_qs);
    setText(title);
    setFont(MenuFont::system(11, QFont::Medium));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Text width plus 9 px either side, and text height plus 3 px above and below: text 60 px wide and
// 14 px tall gives 78 by 20.
QSize AccountChip::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return { metrics.horizontalAdvance(text()) + 2 * chipPaddingH, metrics.height() + 2 * chipPaddingV };
}

void AccountChip::paintEvent(QPaintEvent *)
{
    const PanelColors colors(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A radius of half the height turns both ends into full semicircles.
    path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    if (m_selected) {
        // White text on the account's colour: the colour deepens as far as the text needs.
        const QColor white(Qt::white);
        painter.fillPath(path, PanelColors::readable(m_tint, white));
        painter.setPen(white);
    } else {
        painter.fillPath(path, colors.quaternaryFill());
        // The text colour is checked against the quaternary fill as laid over the window ground,
        // not against the bare window.
        painter.setPen(PanelColors::readable(colors.primary(), colors.groundUnder(colors.quaternaryFill())));
    }
    painter.drawText(rect(), Qt::AlignCenter, text());
}

AccountChips::AccountChips(
    const QList<PloiAccount> &accounts, const std::optional<QString> &selection, Select select, QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(u"accountChips"_qs);
    // A click on a chip leaves the keyboard in the search field, not in this strip, which shows no focus.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);

    auto *content = new QWidget(this);
    content->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(6);

    const PanelColors colors(palette());
    auto add = [&](const QString &title, const std::optional<QString> &id, const QColor &tint) {
        // The "All accounts" chip and an empty selection both hold nullopt, so that chip is the
        // selected one when no account is chosen.
        auto *chip = new AccountChip(title, id, tint, selection == id, content);
        // The id is captured by value because the lambda runs long after this loop has ended.
        connect(chip, &QAbstractButton::clicked, this, [select, id] { select(id); });
        row->addWidget(chip, 0, Qt::AlignVCenter);
        m_chips.append(chip);
    };
    add(u"All accounts"_qs, std::nullopt, colors.accent());
    for (const PloiAccount &account : accounts)
        add(account.name, account.id, colors.account(rawValue(account.color)));
    row->addStretch(1);
    setWidget(content);
    setViewportMargins(0, 0, 0, 8);
    // The 8 px bottom viewport margin is added to the fixed height, so the chips keep their full
    // row height above it.
    setFixedHeight(content->sizeHint().height() + 8);
}

} // namespace vantry
