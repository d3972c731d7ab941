/*
 * Takes its size from its layout, paints nothing so only the children show, and never takes
 * keyboard focus.
 */
#include "app/panel/PlainButton.h"

#include <QLayout>

namespace vantry {

PlainButton::PlainButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

QSize PlainButton::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QSize();
}

QSize PlainButton::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QSize();
}

void PlainButton::paintEvent(QPaintEvent *) {}

} // namespace vantry
