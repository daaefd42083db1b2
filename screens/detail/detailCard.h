#pragma once
// One card of a detail page (the question or the answer): a white card with the loading picture in its
// middle until its medium is there; then the photo at the card's width (or a drawing of the caller's own
// height), the footer along the card's lower edge (an icon, a name and how long ago), and under the card
// the note icon and a white box with the note when there is one. The page's scroll height follows.

#include "platform/display/geometry.h"

#include <functional>
#include <string>

namespace kv {

class Group;
class ImageObject;
class ScrollView;

class DetailCard {
public:
    static constexpr double kTop = 30;
    static constexpr double kFooterHeight = 110;

    struct Footer {
        std::string icon, name, when;
        double controlsWidth = 0; // what the caller keeps at the footer's right for its buttons
    };

    // loadingId names the loading picture for the driver.
    DetailCard(ScrollView& page, const std::string& loadingId);

    [[nodiscard]] Group& group() const { return *m_card; }
    [[nodiscard]] double width() const { return m_width; }
    [[nodiscard]] bool isLoaded() const { return m_mediaHeight > 0; }

    // The photo of `pixels` at the card's width, fading in; a released tap on it (not a scroll) runs onTap.
    void showPhoto(const std::string& path, Size pixels, const std::string& id, std::function<void()> onTap);
    // Room of that height for a drawing of the caller's (the voice player), which it returns.
    Group& showDrawing(double height);
    // The footer line and then the note; the card's lower right is the caller's for its buttons.
    void showFooter(const Footer& footer, const std::string& note);
    // Centre of the footer line, in the card group's coordinates, at x from the card's right edge.
    [[nodiscard]] Point footerPoint(double fromRight) const;

private:
    void fitScroll();
    ScrollView& m_page;
    Group* m_card = nullptr;
    class RectShape* m_box = nullptr;
    ImageObject* m_loading = nullptr;
    double m_width = 0;
    double m_mediaHeight = 0;
    double m_bottom = 0; // of the card and its note, in page content units
};

} // namespace kv
