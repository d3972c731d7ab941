#include "app/panel/SearchRow.h"

#include "app/panel/MenuFont.h"
#include "app/panel/SymbolLabel.h"
#include "platform/PanelColors.h"
#include "platform/SymbolIcon.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace vantry {

SearchRow::SearchRow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"searchRow"_qs);
    const PanelColors colors(palette());
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(7);
    row->addWidget(new SymbolLabel(u"magnifyingglass"_qs, 16, colors.secondary(), this));

    m_field = new QLineEdit(this);
    m_field->setObjectName(u"searchField"_qs);
    m_field->setPlaceholderText(u"Search servers and sites"_qs);
    m_field->setFrame(false);
    m_field->setFont(MenuFont::body());
    // Plain style: no field background of its own; the placeholder then sits on the panel, where many themes' faint
    // placeholder colour blurs.
    QPalette plain = m_field->palette();
    plain.setColor(QPalette::Base, Qt::transparent);
    plain.setColor(
        QPalette::PlaceholderText, PanelColors::readable(plain.color(QPalette::PlaceholderText), colors.ground()));
    m_field->setPalette(plain);
    m_field->installEventFilter(this);
    row->addWidget(m_field, 1);

    m_clear = new QToolButton(this);
    m_clear->setObjectName(u"clearSearchButton"_qs);
    m_clear->setAutoRaise(true);
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setIcon(SymbolIcon::tinted(u"xmark.circle.fill"_qs, 16, colors.secondary()));
    m_clear->setIconSize(QSize(16, 16));
    m_clear->setToolTip(u"Clear search"_qs);
    // Its room is kept while it is hidden: the first character typed moves neither the field nor the rows below.
    QSizePolicy keepsRoom = m_clear->sizePolicy();
    keepsRoom.setRetainSizeWhenHidden(true);
    m_clear->setSizePolicy(keepsRoom);
    m_clear->setVisible(false);
    connect(m_clear, &QToolButton::clicked, this, &SearchRow::clearQuery);
    row->addWidget(m_clear);

    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clear->setVisible(!text.isEmpty());
        Q_EMIT queryChanged(text);
    });
}

QString SearchRow::query() const
{
    return m_field->text();
}

void SearchRow::clearQuery()
{
    m_field->clear();
}

void SearchRow::focusSearchField()
{
    m_field->setFocus(Qt::OtherFocusReason);
}

bool SearchRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && !m_field->text().isEmpty()) {
        // With nothing to clear, Escape goes on to the panel (which may close).
        clearQuery();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vantry
