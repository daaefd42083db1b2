#pragma once
// The full-screen image viewer overlay `imageViewer`: one local image on black, zoomed with two fingers
// or by double tap, moved with one finger, closed by dragging it down, a quick downward swipe, pinching
// it small or the back key. The screen below hears returnFunc() once the viewer has hidden. It is the
// only place of the app that takes more than one finger: multi-touch is on from building to hidden.
//
// Objects carry the ids "imageViewerImage" (the photo) and "imageViewerBackdrop" (the black backdrop).

#include "platform/display/geometry.h"
#include "platform/navigation/screen.h"

#include <cstdint>
#include <map>
#include <string>

namespace kv {

class ImageObject;
class RectShape;
struct TouchEvent;
struct TapEvent;
struct KeyEvent;
enum class Effect;

inline constexpr const char* kImageViewer = "imageViewer";

// Slides the viewer up over 300 ms on the file dosyaAdi in the directory dosyaYolu.
void openImageViewer(const std::string& dosyaAdi, const std::string& dosyaYolu);

// The fitted size of an image of W x H on a screen of screenW x screenH (zoom 1).
[[nodiscard]] Size fitImage(Size image, Size screen);

class ImageViewer : public Screen {
public:
    static constexpr double kMinZoom = 0.1;
    static constexpr double kMaxZoom = 2;
    static constexpr double kFloorZoom = 0.7; // a pinch released at or below this settles here
    static constexpr double kCloseZoom = 0.4; // a pinch below this closes the viewer
    static constexpr double kDoubleTapStep = 0.55;
    static constexpr double kDoubleTapTop = 1.55;

    ~ImageViewer() override;
    void create(Group& view, const nlohmann::json& params) override;
    void show(Phase phase, const nlohmann::json& params) override;
    void hide(Phase phase) override;
    void destroy() override;

    [[nodiscard]] double zoom() const { return m_zoom; }
    [[nodiscard]] Point position() const { return m_position; }
    [[nodiscard]] Size fitted() const { return m_fitted; }
    [[nodiscard]] bool isShown() const { return m_shown; }

private:
    struct Finger {
        Point start, at;
    };

    bool touch(const TouchEvent& e);
    bool tap(const TapEvent& e);
    bool key(const KeyEvent& e);
    void pinchTo(double distance);
    void dragTo(const Finger& finger);
    void endGesture(const TouchEvent& e);
    [[nodiscard]] bool isQuickSwipe(const TouchEvent& e) const;
    void snapBack();
    void setZoom(double zoom);
    void placeImage();
    void animateTo(double zoom, Point position);
    void close(Effect effect);
    void releaseFingers();

    [[nodiscard]] Point screenCentre() const;
    [[nodiscard]] double maxOffsetX() const;
    [[nodiscard]] double maxOffsetY() const;
    [[nodiscard]] double currentHeight() const { return m_fitted.height * m_zoom; }

    ImageObject* m_image = nullptr;
    RectShape* m_backdrop = nullptr;
    Size m_screen;
    Size m_fitted;
    double m_zoom = 1;
    Point m_position; // offset of the image's centre from the screen's centre

    // The gesture: from the first finger down until a finger goes up.
    std::map<int, Finger> m_fingers;
    int m_fingerCount = 0;
    Point m_gestureStartPosition;
    double m_gestureStartTime = 0;
    int m_firstFinger = 0;
    bool m_pinching = false;
    double m_pinchDistance = 0;
    double m_pinchZoom = 1;

    double m_lastTapTime = -1;
    bool m_shown = false;
    bool m_closing = false;
    std::uint64_t m_keyListener = 0;
};

} // namespace kv
