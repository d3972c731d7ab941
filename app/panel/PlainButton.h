#pragma once

#include <QAbstractButton>

namespace vantry {

// A button with no look of its own: its child widgets are its label, and a click anywhere on it counts.
class PlainButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit PlainButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace vantry
