/*
 * Draws a game's icon on request. A resource name made of the prefix and an app id is looked up in
 * the catalog. The catalog row picks the tile's hue, and the catalog entry gives the initials
 * drawn on it. A name with another prefix or an unknown id yields a null pixmap.
 */
#include "app/window/game_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <cstring>

#include "location/game_catalog.h"

namespace glossarion {

namespace {

constexpr const char* kIconPrefix = "ICON_";

QPixmap DrawTile(size_t row, const CatalogGame& game) {
    QPixmap tile(kIconSize, kIconSize);
    tile.fill(Qt::white);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    // Hues spread evenly over the catalog, so neighbours never look alike.
    const int hue = static_cast<int>(row * 360 / GameCatalog().size());
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(1, 1, kIconSize - 2, kIconSize - 2), 7, 7);
    painter.fillPath(rounded, QColor::fromHsv(hue, 150, 185));
    painter.setPen(QColor::fromHsv(hue, 170, 120));
    painter.drawPath(rounded);

    const QString initials = QString::fromUtf8(game.initials.data(),
                                               static_cast<qsizetype>(game.initials.size()));
    QFont font;
    font.setBold(true);
    // One or two initials use 20-pixel text, and longer ones use 15 pixels so they fit the tile.
    font.setPixelSize(initials.size() <= 2 ? 20 : 15);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, kIconSize, kIconSize), Qt::AlignCenter, initials);
    return tile;
}

}  // namespace

QPixmap LoadIconResource(const QString& name) {
    if (!name.startsWith(kIconPrefix)) return {};
    const int row = CatalogRow(name.mid(static_cast<qsizetype>(std::strlen(kIconPrefix))).toStdString());
    if (row < 0) return {};
    return DrawTile(static_cast<size_t>(row), GameCatalog()[static_cast<size_t>(row)]);
}

}  // namespace glossarion
