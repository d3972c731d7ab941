#include "platform/SymbolIcon.h"

#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>

#include <initializer_list>

namespace vantry {

namespace {

struct Mapping
{
    QString themeName;
    int standardFallback; // QStyle::StandardPixmap, kept as int: this library has no widgets
};

// QStyle::StandardPixmap values, spelled out so this file does not need QtWidgets.
enum StandardPixmap : int {
    SP_TitleBarCloseButton = 3,
    SP_MessageBoxInformation = 9,
    SP_MessageBoxWarning = 10,
    SP_MessageBoxCritical = 11,
    SP_DriveNetIcon = 20,
    SP_ComputerIcon = 15,
    SP_FileDialogContentsView = 35,
    SP_FileDialogDetailedView = 33,
    SP_DialogApplyButton = 45,
    SP_DialogCloseButton = 44,
    SP_DialogResetButton = 46,
    SP_ArrowUp = 50,
    SP_ArrowRight = 53,
    SP_BrowserReload = 59,
    SP_MediaPlay = 61,
    SP_LineEditClearButton = 70,
};

const QHash<QString, Mapping> &table()
{
    static const QHash<QString, Mapping> mappings = {
        {u"exclamationmark.triangle"_qs, {u"dialog-warning-symbolic"_qs, SP_MessageBoxWarning}},
        {u"exclamationmark.triangle.fill"_qs, {u"dialog-warning-symbolic"_qs, SP_MessageBoxWarning}},
        {u"exclamationmark.octagon.fill"_qs, {u"dialog-error-symbolic"_qs, SP_MessageBoxCritical}},
        {u"xmark.octagon.fill"_qs, {u"dialog-error-symbolic"_qs, SP_MessageBoxCritical}},
        {u"bolt.horizontal.circle.fill"_qs, {u"network-error-symbolic"_qs, SP_MessageBoxCritical}},
        {u"checkmark.circle.fill"_qs, {u"emblem-ok-symbolic"_qs, SP_DialogApplyButton}},
        {u"key"_qs, {u"dialog-password-symbolic"_qs, SP_MessageBoxInformation}},
        {u"server.rack"_qs, {u"network-server-symbolic"_qs, SP_DriveNetIcon}},
        {u"arrow.clockwise"_qs, {u"view-refresh-symbolic"_qs, SP_BrowserReload}},
        {u"magnifyingglass"_qs, {u"system-search-symbolic"_qs, SP_FileDialogContentsView}},
        {u"xmark.circle.fill"_qs, {u"edit-clear-symbolic"_qs, SP_LineEditClearButton}},
        {u"xmark"_qs, {u"window-close-symbolic"_qs, SP_TitleBarCloseButton}},
        {u"arrow.up.forward.app"_qs, {u"web-browser-symbolic"_qs, SP_ComputerIcon}},
        {u"gearshape"_qs, {u"preferences-system-symbolic"_qs, SP_FileDialogDetailedView}},
        {u"power"_qs, {u"system-shutdown-symbolic"_qs, SP_DialogCloseButton}},
        {u"chevron.right"_qs, {u"pan-end-symbolic"_qs, SP_ArrowRight}},
        {u"ellipsis.circle"_qs, {u"view-more-symbolic"_qs, SP_FileDialogDetailedView}},
        {u"arrow.up.circle"_qs, {u"send-to-symbolic"_qs, SP_ArrowUp}},
        {u"bolt.fill"_qs, {u"weather-storm-symbolic"_qs, SP_MediaPlay}},
        {u"chevron.left.forwardslash.chevron.right"_qs, {u"text-x-generic-symbolic"_qs, SP_FileDialogContentsView}},
        {u"terminal"_qs, {u"utilities-terminal-symbolic"_qs, SP_ComputerIcon}},
        {u"doc.on.doc"_qs, {u"edit-copy-symbolic"_qs, SP_FileDialogContentsView}},
        {u"safari"_qs, {u"web-browser-symbolic"_qs, SP_ComputerIcon}},
        {u"star"_qs, {u"non-starred-symbolic"_qs, SP_DialogResetButton}},
        {u"star.fill"_qs, {u"starred-symbolic"_qs, SP_DialogApplyButton}},
        {u"arrow.counterclockwise"_qs, {u"system-reboot-symbolic"_qs, SP_BrowserReload}},
        {u"clock"_qs, {u"document-open-recent-symbolic"_qs, SP_FileDialogDetailedView}},
        {u"sidebar.left"_qs, {u"sidebar-show-symbolic"_qs, SP_FileDialogDetailedView}},
        {u"checkmark"_qs, {u"object-select-symbolic"_qs, SP_DialogApplyButton}},
        {u"info.circle"_qs, {u"help-about-symbolic"_qs, SP_MessageBoxInformation}},
    };
    return mappings;
}

SymbolIcon::StandardIconProvider &provider()
{
    static SymbolIcon::StandardIconProvider p;
    return p;
}

// Symbolic icons draw some of their parts translucent (Adwaita's secondary shapes, at about a third). Such a part
// shows as a ridge of partly covered pixels that no neighbour outdoes: an opaque part's partly covered pixels lie on
// its edge, beside fully covered ones. A line thinner than a pixel looks alike; it then takes the careful way below,
// which costs time, never the look.
bool hasTranslucentParts(const QImage &shape)
{
    const QRect bounds = shape.rect();
    const auto alpha
        = [&shape](QPoint p) { return qAlpha(reinterpret_cast<const QRgb *>(shape.constScanLine(p.y()))[p.x()]); };
    // Rendering rounds: neighbours within this much are level.
    constexpr int tolerance = 2;
    const auto onRidge = [&](QPoint p) {
        const int a = alpha(p);
        bool level = false;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint n = p + QPoint(dx, dy);
                if (n == p || !bounds.contains(n))
                    continue;
                if (alpha(n) > a + tolerance)
                    return false;
                level = level || alpha(n) >= a - tolerance;
            }
        }
        return level;
    };
    for (int y = 0; y < bounds.height(); ++y) {
        for (int x = 0; x < bounds.width(); ++x) {
            const int a = alpha({ x, y });
            if (a >= 16 && a <= 232 && onRidge({ x, y }))
                return true;
        }
    }
    return false;
}

// The symbol's shape at one size, every part at full strength, so each part reads in the colour it is given. A
// symbol with translucent parts is taken at four times the size with every covered pixel opaque, and brought down to
// size again: the edges keep their smoothing, the parts their full strength. Any other is used as the theme draws it.
QImage solidShape(const QIcon &source, const QSize &pixels)
{
    QImage plain = source.pixmap(pixels, 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!hasTranslucentParts(plain))
        return plain;

    constexpr int scale = 4;
    // Low enough that a translucent part's own edges count as covered where they would for an opaque one.
    constexpr int covered = 24;
    QImage large = source.pixmap(pixels * scale, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    const int width = large.width();
    const int height = large.height();
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(large.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qAlpha(line[x]) >= covered ? qRgba(0, 0, 0, 255) : qRgba(0, 0, 0, 0);
    }
    return large.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        .scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QString cacheKey(const QString &symbol, const QSize &pixels)
{
    return QIcon::themeName() + u'/' + symbol + u'/' + QString::number(pixels.width());
}

// The shapes of the symbols the panel draws, once per size whatever their colours.
QHash<QString, QImage> &shapes()
{
    static QHash<QString, QImage> images;
    return images;
}

// Few entries: the symbols of the panel in its one or two colours and sizes.
QHash<QString, QPixmap> &rendered()
{
    static QHash<QString, QPixmap> pixmaps;
    return pixmaps;
}

} // namespace

QString SymbolIcon::themeName(const QString &symbol)
{
    const auto it = table().constFind(symbol);
    return it == table().constEnd() ? QString() : it->themeName;
}

int SymbolIcon::standardFallback(const QString &symbol)
{
    const auto it = table().constFind(symbol);
    return it == table().constEnd() ? -1 : it->standardFallback;
}

void SymbolIcon::ensureTheme()
{
    const QString systemIcons = u"/usr/share/icons"_qs;
    QStringList paths = QIcon::themeSearchPaths();
    if (!paths.contains(systemIcons)) {
        paths.append(systemIcons);
        QIcon::setThemeSearchPaths(paths);
    }
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(u"Adwaita"_qs);
    // A bare X session names "hicolor", which has no symbolic icons: Adwaita fills whatever the theme lacks.
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == u"hicolor")
        QIcon::setFallbackThemeName(u"Adwaita"_qs);
}

void SymbolIcon::setStandardIconProvider(StandardIconProvider p)
{
    provider() = std::move(p);
    // Rendered symbols may have come from the provider this one replaces.
    shapes().clear();
    rendered().clear();
}

QIcon SymbolIcon::icon(const QString &symbol)
{
    const QString name = themeName(symbol);
    if (!name.isEmpty()) {
        QIcon themed = QIcon::fromTheme(name);
        if (!themed.isNull())
            return themed;
    }
    const int fallback = standardFallback(symbol);
    if (fallback >= 0 && provider())
        return provider()(fallback);
    return {};
}

QPixmap SymbolIcon::pixmap(const QString &symbol, int size, const QColor &color, qreal devicePixelRatio)
{
    // The panel draws the same few symbols in every row: each is drawn once per look, colour and size.
    const QSize pixels(qRound(size * devicePixelRatio), qRound(size * devicePixelRatio));
    const QString shapeKey = cacheKey(symbol, pixels);
    const QString key = shapeKey + u'/' + QString::number(color.rgba(), 16) + u'/' + QString::number(devicePixelRatio);
    if (const auto found = rendered().constFind(key); found != rendered().constEnd())
        return *found;

    QPixmap out(pixels);
    out.fill(Qt::transparent);
    auto shape = shapes().constFind(shapeKey);
    if (shape == shapes().constEnd()) {
        const QIcon source = icon(symbol);
        if (source.isNull()) {
            out.setDevicePixelRatio(devicePixelRatio);
            return out;
        }
        shape = shapes().insert(shapeKey, solidShape(source, pixels));
    }
    {
        QPainter painter(&out);
        painter.drawImage(0, 0, *shape);
        // Symbolic icons are single-colour shapes: keep the shape, take the colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(out.rect(), color);
    }
    out.setDevicePixelRatio(devicePixelRatio);
    rendered().insert(key, out);
    return out;
}

namespace {

QIcon tintedIn(const QString &symbol, int size, const QColor &color, std::initializer_list<QIcon::Mode> modes)
{
    QIcon result;
    const QPixmap plain = SymbolIcon::pixmap(symbol, size, color, 1.0);
    // A sharper copy only for a screen that has more pixels to the point: drawing one costs start-up time.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const QPixmap sharp = ratio > 1.0 ? SymbolIcon::pixmap(symbol, size, color, ratio) : QPixmap();
    for (const QIcon::Mode mode : modes) {
        result.addPixmap(plain, mode);
        if (!sharp.isNull())
            result.addPixmap(sharp, mode);
    }
    return result;
}

} // namespace

QIcon SymbolIcon::tinted(const QString &symbol, int size, const QColor &color)
{
    return tintedIn(symbol, size, color, { QIcon::Normal });
}

QIcon SymbolIcon::tintedWhenDisabled(const QString &symbol, int size, const QColor &color)
{
    return tintedIn(symbol, size, color, { QIcon::Normal, QIcon::Disabled });
}

} // namespace vantry
