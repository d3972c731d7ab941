/*
 * Wraps a QIcon so that painting, pixmaps and sizes all come from its images while iconName
 * reports the theme name. Instances come only from icon(), since the constructor is private. The
 * returned QIcon owns the engine, and clone copies both fields, so copies of that icon keep the
 * name.
 */
#include "platform/NamedIconEngine.h"

namespace vantry {

QIcon NamedIconEngine::icon(const QIcon &images, const QString &themeName)
{
    return QIcon(new NamedIconEngine(images, themeName));
}

NamedIconEngine::NamedIconEngine(QIcon images, QString themeName)
    : m_images(std::move(images))
    , m_name(std::move(themeName))
{
}

void NamedIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    m_images.paint(painter, rect, Qt::AlignCenter, mode, state);
}

QPixmap NamedIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return m_images.pixmap(size, mode, state);
}

QList<QSize> NamedIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    return m_images.availableSizes(mode, state);
}

QString NamedIconEngine::iconName()
{
    return m_name;
}

QString NamedIconEngine::key() const
{
    // The key names this engine type; it does not depend on the name or the images.
    return u"vantry.named"_qs;
}

QIconEngine *NamedIconEngine::clone() const
{
    return new NamedIconEngine(m_images, m_name);
}

} // namespace vantry
