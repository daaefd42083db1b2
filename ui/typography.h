#pragma once
// The type the screens are set in, beside their colours (ui/palette.h): the four weights of the one
// family the asset set carries, and the sizes that recur across screens. A size that belongs to one
// drawing only stays next to it as a number or a constant of its own. Written with the namespace
// (typography::kRegular), like the palette.
//
//     TextStyle label{typography::kMedium, typography::kBody, palette::kWhite, TextAlign::Center};

namespace kv::typography {

// Font files, as resource paths.
inline constexpr const char* kLight = "fonts/Roboto-Light.ttf";     // field texts, secondary lines
inline constexpr const char* kRegular = "fonts/Roboto-Regular.ttf"; // most texts
inline constexpr const char* kMedium = "fonts/Roboto-Medium.ttf";   // labels of filled buttons, figures
inline constexpr const char* kBold = "fonts/Roboto-Bold.ttf";       // titles, the welcome bar

// Sizes, in content units.
inline constexpr double kSmall = 24;      // a note on a card, a caption, a counter
inline constexpr double kBody = 30;       // a chooser, a row's title, a button's label, an empty list's line
inline constexpr double kFieldRow = 32;   // the text of a framed field row (name, city, profile rows)
inline constexpr double kTitle = 36;      // the heading of a form's card ("KAYIT OL", a payment's card)
inline constexpr double kWideButton = 44; // the label of a credit screen's wide buttons

} // namespace kv::typography
