#pragma once

#include <QEnterEvent>
#include <QEvent>

namespace vantry {

/// A widget base that remembers whether the pointer is over it and repaints when that changes
/// (rows and banners of the panel draw their hover highlight from it).
template<typename Base>
class HoverTracking : public Base
{
public:
    using Base::Base;

    bool isHovered() const { return m_hovered; }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        m_hovered = true;
        this->update();
        Base::enterEvent(event);
    }

    void leaveEvent(QEvent *event) override
    {
        m_hovered = false;
        this->update();
        Base::leaveEvent(event);
    }

private:
    bool m_hovered = false;
};

} // namespace vantry
