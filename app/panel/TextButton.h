#pragma once

#include <QPushButton>

namespace vantry {

/// A push button with the same room between its text and its edges in every window, whatever the style's own
/// margins and minimum widths: buttons of one kind look alike.
class TextButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TextButton(const QString &text, QWidget *parent = nullptr);

    /// The room on each side of the contents: three quarters of a line of the button's font, at least 12 pixels.
    int padding() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace vantry
