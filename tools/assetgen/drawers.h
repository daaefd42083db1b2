#pragma once
// Every image of the set has one drawing function, looked up by its path in the asset folder.
// The painter arrives prepared (antialiasing on) over a transparent image of the manifest's size.

#include <QHash>
#include <QPainter>
#include <QSizeF>
#include <QString>

#include <functional>

namespace kv::assetgen {

using Draw = std::function<void(QPainter&, QSizeF)>;
using DrawerTable = QHash<QString, Draw>;

void addControlDrawers(DrawerTable& table); // buttons, fields, dialogs, bars, layers, side menu
void addIconDrawers(DrawerTable& table);    // round icons, arrows, faces, status lights
void addPageDrawers(DrawerTable& table);    // splash, headers, banners, information pages, frames
void addSheetDrawers(DrawerTable& table);   // the sprite sheets

[[nodiscard]] DrawerTable allDrawers();

} // namespace kv::assetgen
