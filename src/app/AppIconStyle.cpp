#include "app/AppIconStyle.h"

#include <cctype>

#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

#include "ui/KestrelGlyph.h"
#include "platform/Defaults.h"
#include "settings/Settings.h"

namespace app {

namespace {

constexpr int kIconSize = 256;

struct Artwork {
    AppIconStyle style;
    QColor top;
    QColor bottom;
};

constexpr std::array kArtworks{
    Artwork{AppIconStyle::burstBlue, QColor(0x4D, 0x8D, 0xFF), QColor(0x00, 0x62, 0xCC)},
    Artwork{AppIconStyle::burstSunset, QColor(0xFB, 0x7A, 0x3C), QColor(0xD0, 0x2A, 0x7B)},
    Artwork{AppIconStyle::burstNight, QColor(0x3A, 0x3F, 0x6B), QColor(0x12, 0x12, 0x24)},
};

// The mark in `markColor` on a rounded tile filled from `top` to `bottom`.
QImage drawTile(const QColor& top, const QColor& bottom, const QColor& markColor) {
    QImage image(kIconSize, kIconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(8, 8, kIconSize - 16, kIconSize - 16);
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(tile, 56, 56);

    // The mark is drawn black, then recoloured where it covers.
    QImage mark(image.size(), QImage::Format_ARGB32_Premultiplied);
    mark.fill(Qt::transparent);
    QPainter markPainter(&mark);
    ui::drawKestrelGlyph(markPainter, tile.adjusted(44, 44, -44, -44));
    markPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    markPainter.fillRect(mark.rect(), markColor);
    markPainter.end();
    painter.drawImage(0, 0, mark);
    painter.end();
    return image;
}

}  // namespace

AppIconStyle storedAppIconStyle(const platform::Defaults& defaults) {
    return settings::read(defaults, settings::appIconStyle);
}

std::string appIconImageName(AppIconStyle style) {
    std::string name(foundation::json::enumName(style));
    if (!name.empty()) {
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    }
    return "AppIcon" + name;
}

QIcon bundleIcon() {
    static const QIcon icon = [] {
        return QIcon(QPixmap::fromImage(
            drawTile(QColor(0x2E, 0x2E, 0x33), QColor(0x16, 0x16, 0x1A), QColor(Qt::white))));
    }();
    return icon;
}

QImage drawnAppIconImage(std::string_view imageName) {
    for (const Artwork& artwork : kArtworks) {
        if (appIconImageName(artwork.style) == imageName) {
            return drawTile(artwork.top, artwork.bottom, QColor(Qt::white));
        }
    }
    return {};
}

AppIconStyleSettings::AppIconStyleSettings(platform::Defaults& defaults, ImageCatalog catalog,
                                           SetIcon setIcon)
    : m_defaults(defaults), m_catalog(std::move(catalog)), m_setIcon(std::move(setIcon)) {}

void AppIconStyleSettings::setCurrent(AppIconStyle style) {
    settings::write(m_defaults, settings::appIconStyle, style);
    applyStored();
}

void AppIconStyleSettings::applyStored() {
    const AppIconStyle style = storedAppIconStyle(m_defaults);
    if (style == AppIconStyle::classic) {
        m_setIcon(bundleIcon());
        return;
    }
    const QImage artwork = m_catalog ? m_catalog(appIconImageName(style)) : QImage();
    m_setIcon(artwork.isNull() ? bundleIcon() : QIcon(QPixmap::fromImage(artwork)));
}

}  // namespace app
