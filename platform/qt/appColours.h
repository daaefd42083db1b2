#pragma once
// The colours the window's own widgets (alerts, banner, letterbox) share with the drawn screens.

#include <QColor>

namespace kv::appcolours {

inline const QColor kAccent{40, 183, 175};
inline const QColor kAccentDark{1, 170, 173};
inline const QColor kBackground{220, 221, 223}; // the screens' grey under the header
inline const QColor kText{51, 51, 51};

} // namespace kv::appcolours
