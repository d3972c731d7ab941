#include "app/panel/EmptyStateView.h"

#include "app/panel/MenuFont.h"
#include "app/panel/SymbolLabel.h"
#include "app/panel/TextButton.h"
#include "app/panel/TextColor.h"
#include "platform/PanelColors.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vantry {

namespace {

// The lowest contrast `text` has where it goes on the default push button the style draws for the Button colour
// `fill`, at rest and under the pointer. Styles lighten, shade or desaturate that colour (Fusion lifts a deep blue
// by a third), so a text that reads on the colour itself may not read on the button.
double drawnContrast(const QPushButton *button, const QColor &fill, const QColor &text)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.features = QStyleOptionButton::DefaultButton;
    option.rect = QRect(QPoint(), button->sizeHint());
    option.palette.setColor(QPalette::Button, fill);
    const QSize textSize = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    const QRect textBox = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, textSize, option.rect);
    QSet<QRgb> under;
    for (const QStyle::State hover : { QStyle::State_None, QStyle::State_MouseOver }) {
        option.state = (option.state & ~QStyle::State_MouseOver) | hover;
        QImage image(option.rect.size(), QImage::Format_RGB32);
        image.fill(button->palette().color(QPalette::Window));
        QPainter painter(&image);
        button->style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, button);
        painter.end();
        const QRect inside = textBox & image.rect();
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                under.insert(image.pixel(x, y));
    }
    double lowest = 21;
    for (const QRgb pixel : std::as_const(under))
        lowest = std::min(lowest, PanelColors::contrastRatio(text, QColor::fromRgb(pixel)));
    return lowest;
}

// `fill` deepened (or lightened) just as far as `text` takes to read on the button the style draws of it.
QColor prominentFill(const QPushButton *button, const QColor &fill, const QColor &text)
{
    const auto reads
        = [&](const QColor &candidate) { return drawnContrast(button, candidate, text) >= PanelColors::textTarget; };
    if (reads(fill))
        return fill;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    const QColor end
        = PanelColors::contrastRatio(text, black) >= PanelColors::contrastRatio(text, white) ? black : white;
    const auto toward = [&](double amount) { return PanelColors::over(PanelColors::withOpacity(end, amount), fill); };
    double enough = 1;
    double tooLittle = 0;
    for (int step = 0; step < 10; ++step) {
        const double middle = (enough + tooLittle) / 2;
        if (reads(toward(middle)))
            enough = middle;
        else
            tooLittle = middle;
    }
    return toward(enough);
}

} // namespace

EmptyStateView::EmptyStateView(const QString &systemImage, const QString &title, const QString &message,
    const std::optional<QString> &actionTitle, std::function<void()> action, QWidget *parent)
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
        // The prominent look: filled with the accent colour, deepened as far as its text needs on the button as
        // the style draws it.
        const QColor text = palette().color(QPalette::HighlightedText);
        QPalette prominent = m_button->palette();
        prominent.setColor(QPalette::Button, prominentFill(m_button, colors.selection(), text));
        prominent.setColor(QPalette::ButtonText, text);
        m_button->setPalette(prominent);
        connect(m_button, &QPushButton::clicked, this, [action] { action(); });
        stack->addWidget(m_button, 0, Qt::AlignHCenter);
    }
}

} // namespace vantry
