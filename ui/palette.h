#pragma once
// The colours that more than one screen uses. A colour that belongs to one drawing only stays next to it;
// once a second screen wants it, it moves here under a name that says what it is for. Written with the
// namespace (palette::kRowPressed), so a screen's own kWhite never clashes with these.

#include "platform/display/geometry.h"

namespace kv::palette {

inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kBlack{0, 0, 0, 1};
inline constexpr Color kClear{1, 1, 1, 0};                               // an invisible box that still takes touches
inline constexpr Color kAccentTeal = Color::rgb255(1, 170, 173);         // headings, chosen tabs and entries
inline constexpr Color kScreenBackground = Color::rgb255(220, 221, 223); // behind the white card
inline constexpr Color kRowPressed = Color::rgb255(255, 254, 239);       // a list row or card under the finger

inline constexpr Color kValueTeal = Color::rgb255(40, 183, 175); // figures, the viewer's accents, the own row

// Composing a question or an answer: the chooser rows, the note box and the panel behind them.
inline constexpr Color kChoiceText = Color::rgb255(70, 72, 76);
inline constexpr Color kChoiceUnderline = Color::rgb255(214, 216, 219);
inline constexpr Color kNoteText = Color::rgb255(161, 198, 195);
inline constexpr Color kLightPanel = Color::rgb255(239, 239, 239);

// Text fields and their boxes.
inline constexpr Color kFieldText = Color::rgb255(40, 44, 48);
inline constexpr Color kFieldBoxGrey = Color::rgb255(240, 242, 244);
inline constexpr Color kFieldFrame = Color::rgb255(214, 218, 222);
inline constexpr Color kFieldBoxFill = Color::rgb255(247, 248, 249); // inside a framed field or its row
inline constexpr Color kSubtleText = Color::rgb255(120, 128, 136);

// Lists.
inline constexpr Color kRowSeparator = Color::rgb255(225, 226, 228);
inline constexpr Color kRowFaintText = Color::rgb255(170, 172, 175); // "3 gün önce" under a title
inline constexpr Color kChoiceBorder = Color::rgb255(230, 230, 230); // round each entry of a picker or a reason list

} // namespace kv::palette
