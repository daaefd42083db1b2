#pragma once
// The row card of the question lists: one tappable white card (170 units high) with the lecture band
// standing upright along its left edge (177 x 46, the lecture colour, the lecture name written along it),
// the thumbnail placeholder right of the band, a topic or status text, the "ago" text at the bottom right
// and, on the student's lists, the arrow at the right end. It shows light yellow while pressed, hands a
// touch that moves more than 10 units vertically to its scroll view, and calls onOpen when a touch ends on
// it. showThumbnail() covers the placeholder with the question's picture, masked and faded in.
//
// A list with more on its rows (the teacher's status text and light) adds them to the card's group at
// the positions textLeft() and width() give.

#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "platform/display/touch.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace kv {

class ScrollView;

struct QuestionRowSpec {
    double width = 0;       // 0: the content width / 1.1
    nlohmann::json lecture; // the question's `lecture`: lectureName, colors "r,g,b"
    std::string text;       // size 24, right of the placeholder
    std::string agoText;    // size 18, bottom right; "" for none
    bool withArrow = true;  // images/sorularimSayfa/listokicon.png at the right end
    ScrollView* scrollView = nullptr;
    std::function<void()> onOpen{};
};

class QuestionRowCard : public Group {
public:
    static constexpr double kHeight = 170;
    static constexpr double kBandLength = 177;
    // The row's height in the list: the band stands 7 units below the card.
    static constexpr double kRowHeight = kBandLength;
    static constexpr double kBandWidth = 46;
    static constexpr double kThumbWidth = 284;
    static constexpr double kThumbHeight = 170;
    static constexpr double kTextSize = 24;
    static constexpr double kTextTop = 30;

    explicit QuestionRowCard(QuestionRowSpec setup);

    // Covers the placeholder with the picture at path (scaled to 284 wide, at least 170 high, masked by
    // images/sorularimSayfa/soruMaske.png, faded in over 200 ms). False when the file is not an image:
    // the placeholder then stays.
    bool showThumbnail(const std::string& path);
    [[nodiscard]] bool hasThumbnail() const { return m_thumb != nullptr; }

    [[nodiscard]] double cardWidth() const { return m_width; }
    [[nodiscard]] double textLeft() const { return kBandWidth + kThumbWidth + 20; }
    [[nodiscard]] RectShape* background() const { return m_card; }
    // Where the topic or status text starts (kTextTop unless a list puts a line of its own above it, as
    // the teacher's status): it wraps, and shrinks and is cut past the lines left above the "ago" text.
    void placeText(double top);

    // The lecture colour of a `colors` text "r,g,b" (0..255 each); light grey when it is not one.
    [[nodiscard]] static Color lectureColor(const std::string& colors);

private:
    QuestionRowSpec m_spec;
    double m_width = 0;
    RectShape* m_card = nullptr;
    TextObject* m_text = nullptr;
    double m_textBottom = kHeight - 16;
    Group* m_thumbSlot = nullptr;
    Group* m_thumb = nullptr;
};

} // namespace kv
