#pragma once

#include <QWidget>

namespace vantry {

// An indeterminate progress indicator: a turning arc. It only animates while shown.
class Spinner : public QWidget
{
    Q_OBJECT

public:
    enum class Size { small, regular };

    explicit Spinner(Size size = Size::small, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    int m_timer = 0;
    int m_angle = 0;
};

} // namespace vantry
