#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QString>

namespace vantry {

/// An icon drawn from images of our own that also carries a theme icon name. A StatusNotifierItem host receives
/// both: one that recolours symbolic icons for its panel draws the named "-symbolic" icon from its theme, any other
/// shows the images. Elsewhere the name is unused.
class NamedIconEngine : public QIconEngine
{
public:
    static QIcon icon(const QIcon &images, const QString &themeName);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString iconName() override;
    QString key() const override;
    QIconEngine *clone() const override;

private:
    NamedIconEngine(QIcon images, QString themeName);

    QIcon m_images;
    QString m_name;
};

} // namespace vantry
