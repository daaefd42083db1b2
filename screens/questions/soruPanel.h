#pragma once
// The "SORU" panel of the answering screen: the question photo on a white card (a loading picture until
// it is there), the student's name and the time under it, and the student's note in a box of its own.
// A touch that begins and ends on the photo asks to zoom; one that moves more than 10 units vertically
// scrolls the panel instead.

#include "platform/core/lifeGuard.h"

#include <functional>
#include <optional>
#include <string>

namespace kv {

class Group;
class ImageObject;
class RectShape;
class ScrollView;
struct TouchEvent;

struct SoruPanelSpec {
    std::string file;    // absolute URL of the question photo
    std::string content; // the note, "" for none
    std::string studentName;
    std::string createdDateAgo;
    // Whether the downloaded photo may still be shown (the screen is the current one).
    std::function<bool()> mayShowDownload;
    // A tap on the photo, with the photo's local path.
    std::function<void(const std::string& path)> onZoom;
};

class SoruPanel {
public:
    SoruPanel(ScrollView& scroll, SoruPanelSpec setup);
    ~SoruPanel();
    SoruPanel(const SoruPanel&) = delete;
    SoruPanel& operator=(const SoruPanel&) = delete;

    // soruResmiYukle: the local file at once when it is there, otherwise a download.
    void soruResmiYukle();
    [[nodiscard]] bool hasPhoto() const { return m_photoPath.has_value(); }

private:
    void showPhoto(const std::string& path);
    bool photoTouch(const TouchEvent& e);
    ScrollView& m_scroll;
    SoruPanelSpec m_spec;
    double m_cardWidth = 0;
    RectShape* m_card = nullptr;
    ImageObject* m_loading = nullptr;
    std::optional<std::string> m_photoPath;
    bool m_touchOnPhoto = false;
    LifeGuard m_life;
};

} // namespace kv
