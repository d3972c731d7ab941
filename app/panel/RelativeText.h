#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

namespace vantry {

// A text that names a time relative to now ("deployed 18 minutes ago"), attached to the label that shows it.
// RelativeTimes finds every one under a window and hands it the current time, so a row keeps its words current
// without being rebuilt.
class RelativeText : public QObject
{
    Q_OBJECT

public:
    using Compose = std::function<QString(const QDateTime &now)>;

    // Shows `compose(now)` in `label` (anything with setText) and keeps it current for as long as the label lives.
    template<typename Label> static void attach(Label *label, const QDateTime &now, Compose compose)
    {
        auto *text = new RelativeText(
            std::move(compose), [label](const QString &t) { label->setText(t); }, label);
        text->update(now);
    }

    void update(const QDateTime &now) { m_show(m_compose(now)); }

private:
    RelativeText(Compose compose, std::function<void(const QString &)> show, QObject *label)
        : QObject(label)
        , m_compose(std::move(compose))
        , m_show(std::move(show))
    {
    }

    Compose m_compose;
    std::function<void(const QString &)> m_show;
};

} // namespace vantry
