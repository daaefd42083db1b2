#pragma once
// The application icon of the desktop (menus, the dock, the AppStream record): the brand mark, white on a
// teal rounded square, drawn at each size of the hicolor theme rather than scaled from one picture.

#include <QString>

namespace kv::assetgen {

// Writes DIR/hicolor/NxN/apps/kovalen.png for every size the desktop asks for; an error text, or empty.
[[nodiscard]] QString writeAppIcons(const QString& dir);

} // namespace kv::assetgen
