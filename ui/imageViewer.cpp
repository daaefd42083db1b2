/*
 * Shows one photo over a black backdrop and turns touches, taps and keys into zooming, moving and
 * closing. m_zoom and m_position hold the state of the picture, and placeImage() and animateTo()
 * carry it to the image object. touch() collects fingers in m_fingers and feeds pinchTo() or
 * dragTo(); the first finger to lift ends the gesture for the others and lets the image snap back
 * or close. Gestures and keys close through close(), after which the navigator's hide() phases
 * remove the handlers, then notify the screen below and turn multi-touch off.
 */
#include "ui/imageViewer.h"

#include "app/jsonRead.h"
#include "platform/core/console.h"
#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "platform/display/stage.h"
#include "platform/display/touch.h"
#include "platform/display/tween.h"
#include "platform/platform.h"
#include "ui/appScreen.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace kv {

namespace {

constexpr double kSnapMs = 200;
constexpr double kCloseMs = 400;
constexpr double kPanSlack = 10;        // the image may be pulled this far past its edge
constexpr double kDarkenDistance = 800; // backdrop fades while the top edge is nearer the bottom than this
// Measured like kDarkenDistance, so a drag closes the viewer when the backdrop has faded to 400 /
// 800, half its opacity.
constexpr double kDragCloseDistance = 400;
constexpr double kSwipeMaxMs = 400;
constexpr double kSwipeMinDown = 70;
constexpr double kDoubleTapMs = 600;
constexpr double kBackdropExtra = 20;
// An unreadable file still gets a square to drag away, so the viewer can be closed as usual.
constexpr Size kUnreadableSize{720, 720};

double distance(Point a, Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Null when there is no parent or it is not an AppScreen, so callers must check.
AppScreen* screenBelow()
{
    return dynamic_cast<AppScreen*>(platform().screens->overlayParent());
}

} // namespace

// Images under 1000 high fill the screen's width, even if that makes them taller than the screen;
// higher ones fill its height unless that is too wide. On a 640 x 1136 screen, 600 x 900 becomes
// 640 x 960, 500 x 1000 becomes 568 x 1136, and 3000 x 2000 would be 1704 wide, so it becomes 640
// x 427. An image without a positive width and height gets a square of the screen's width.
Size fitImage(Size image, Size screen)
{
    const double w = image.width, h = image.height;
    if (w <= 0 || h <= 0)
        return {screen.width, screen.width};
    Size fit;
    if (h < 1000) {
        fit = {screen.width, screen.width * h / w};
    } else {
        fit = {screen.height * w / h, screen.height};
        if (fit.width > screen.width)
            fit = {screen.width, screen.width * h / w};
    }
    // A square result (a square photo fitted by its height) is fitted by the width instead.
    if (fit.height == fit.width)
        fit = {screen.width, screen.width * h / w};
    return fit;
}

// The two strings travel as overlay parameters to create(), where an empty dosyaYolu stands for
// the temporary directory.
void openImageViewer(const std::string& dosyaAdi, const std::string& dosyaYolu)
{
    platform().screens->showOverlay(
        kImageViewer, {Effect::SlideUp, 300, nlohmann::json{{"dosyaAdi", dosyaAdi}, {"dosyaYolu", dosyaYolu}}});
}

// Covers a viewer destroyed without hide(), which otherwise has removed the listener and zeroed
// its id. The stage may already be gone, hence the check.
ImageViewer::~ImageViewer()
{
    releaseFingers();
    if (m_keyListener != 0)
        if (auto* stage = Stage::current())
            stage->removeKeyListener(m_keyListener);
}

void ImageViewer::create(Group& view, const nlohmann::json& params)
{
    view.setAccessibleName("Fotoğraf");
    Platform& p = platform();
    p.stage->setMultitouch(true);
    const Rect area = p.stage->actualContentArea();
    m_screen = {area.width, area.height};

    m_backdrop = view.add<RectShape>(area.width, area.height + kBackdropExtra);
    m_backdrop->setId("imageViewerBackdrop");
    m_backdrop->setAccessibleRole(AccessibleRole::Ignored); // it only carries a gesture on, it is no control
    m_backdrop->setFill(Color{0, 0, 0, 1});
    m_backdrop->setPosition(area.x + area.width / 2, area.y + area.height / 2);
    // A second finger that lands beside a small image still belongs to the gesture.
    m_backdrop->setOnTouch([this](const TouchEvent& e) { return m_fingers.empty() ? true : touch(e); });

    const std::string name = textOf(params, "dosyaAdi");
    std::string dir = textOf(params, "dosyaYolu");
    if (dir.empty())
        dir = p.files->dir(BaseDir::Temporary);
    const std::string path = (std::filesystem::path(dir) / name).string();
    // Without an image service the file counts as unreadable too.
    std::optional<Size> size = p.images ? p.images->sizeOf(path) : std::nullopt;
    if (!size) {
        consoleLine("imageViewer: resim okunamadı: " + name);
        size = kUnreadableSize;
    }
    m_fitted = fitImage(*size, m_screen);
    m_image = view.add<ImageObject>(path, m_fitted.width, m_fitted.height, BaseDir::Temporary);
    m_image->setId("imageViewerImage");
    // Two presses in a row zoom it, as a double tap does; Escape closes the viewer.
    m_image->setAccessibleRole(AccessibleRole::Button);
    m_image->setAccessibleName("Fotoğrafı yakınlaştır");
    // The largest size the picture is ever drawn at: decoded once for it, never at the file's own size.
    m_image->setLargestDrawnSize({m_fitted.width * kMaxZoom, m_fitted.height * kMaxZoom});
    m_image->setOnTouch([this](const TouchEvent& e) { return touch(e); });
    m_image->setOnTap([this](const TapEvent& e) { return tap(e); });
    placeImage();

    m_keyListener = p.stage->addKeyListener([this](const KeyEvent& e) { return key(e); });
}

// m_shown waits for the end of the slide-up, and stays false if a gesture has begun closing the
// viewer meanwhile.
void ImageViewer::show(Phase phase, const nlohmann::json& /*params*/)
{
    if (phase == Phase::Did && !m_closing)
        m_shown = true;
}

// The overlay can also be hidden without close(), so the Will phase sets the flags and frees the
// fingers itself. The part after the return runs in the Did phase, once the viewer is gone from
// view.
void ImageViewer::hide(Phase phase)
{
    if (phase == Phase::Will) {
        m_shown = false;
        m_closing = true;
        releaseFingers();
        if (m_image) {
            m_image->setOnTouch({});
            m_image->setOnTap({});
        }
        if (m_keyListener != 0) {
            platform().stage->removeKeyListener(m_keyListener);
            m_keyListener = 0;
        }
        return;
    }
    if (AppScreen* below = screenBelow())
        below->returnFunc();
    platform().stage->setMultitouch(false);
}

// Repeats the clean-up for a viewer torn down before its Did phase.
void ImageViewer::destroy()
{
    releaseFingers();
    if (auto* stage = Stage::current())
        stage->setMultitouch(false);
}

Point ImageViewer::screenCentre() const
{
    const Rect area = platform().stage->actualContentArea();
    return area.center();
}

// Half of what overhangs the screen, plus the slack: a 640 wide image at zoom 2 on a 640 wide
// screen may move (1280 - 640) / 2 + 10 = 330 either way. At zoom 0.7 the result is -86, a bound
// that every position breaks, so snapBack() centres the image.
double ImageViewer::maxOffsetX() const
{
    return (m_fitted.width * m_zoom - m_screen.width) / 2 + kPanSlack;
}

double ImageViewer::maxOffsetY() const
{
    return (currentHeight() - m_screen.height) / 2 + kPanSlack;
}

void ImageViewer::placeImage()
{
    const Point c = screenCentre();
    m_image->setPosition(c.x + m_position.x, c.y + m_position.y);
    m_image->setScale(m_zoom);
}

// Changes the number alone; the caller must still bring the image to it.
void ImageViewer::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
}

// The state takes its final values at once and just the image object lags behind. That lets a new
// touch cancel the tween and call placeImage() to land on the target.
void ImageViewer::animateTo(double zoom, Point position)
{
    setZoom(zoom);
    m_position = position;
    const Point c = screenCentre();
    Tweens::cancelAll(m_image);
    TweenSpec setup;
    setup.x = c.x + position.x;
    setup.y = c.y + position.y;
    setup.xScale = setup.yScale = m_zoom;
    setup.time = kSnapMs;
    Tweens::to(m_image, std::move(setup));
}

bool ImageViewer::touch(const TouchEvent& e)
{
    if (m_closing)
        return true;
    Stage& stage = *platform().stage;
    switch (e.phase) {
    case TouchPhase::Began:
        if (m_fingers.empty()) {
            // A snap still running would fight the finger: it jumps to where it was going.
            Tweens::cancelAll(m_image);
            placeImage();
            m_gestureStartPosition = m_position;
            m_gestureStartTime = e.time;
            m_firstFinger = e.finger;
            m_fingerCount = 1;
        }
        // Start and current point begin equal, so the first move is measured from where the finger
        // landed.
        m_fingers[e.finger] = {{e.x, e.y}, {e.x, e.y}};
        stage.setFocus(m_image, e.finger);
        if (m_fingers.size() > 1 && !m_pinching) {
            m_fingerCount = static_cast<int>(m_fingers.size());
            if (m_fingers.size() == 2) {
                const double d = distance(m_fingers.begin()->second.at, std::next(m_fingers.begin())->second.at);
                // pinchTo() divides by this distance, so two fingers on one point start no pinch.
                if (d > 0) {
                    m_pinching = true;
                    m_pinchDistance = d;
                    m_pinchZoom = m_zoom;
                }
            }
        }
        return true;
    case TouchPhase::Moved: {
        auto it = m_fingers.find(e.finger);
        if (it == m_fingers.end())
            return true; // a finger left over from a gesture that has ended
        it->second.at = {e.x, e.y};
        if (m_pinching) {
            // A third finger pauses the zoom, since the start distance belongs to two.
            if (m_fingers.size() == 2)
                pinchTo(distance(m_fingers.begin()->second.at, std::next(m_fingers.begin())->second.at));
        } else if (e.finger == m_firstFinger) {
            // Other fingers are ignored here, because the drag is measured from the first finger's
            // start.
            dragTo(it->second);
        }
        return true;
    }
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
        if (m_fingers.count(e.finger))
            endGesture(e);
        return true;
    }
    return true;
}

// Scales from the zoom at the start of the pinch, not step by step: from zoom 1 with fingers 200
// apart, 300 gives 1.5, 500 is held at 2, and 60 gives 0.3 and closes. The backdrop's alpha of
// zoom + 0.3 reaches 1 at kFloorZoom, so the fade starts without a jump.
void ImageViewer::pinchTo(double d)
{
    setZoom(m_pinchZoom * (d / m_pinchDistance));
    m_image->setScale(m_zoom);
    if (m_zoom < kFloorZoom)
        m_backdrop->setAlpha(m_zoom + 0.3);
    if (m_zoom < kCloseZoom)
        close(Effect::ZoomOutInFade);
}

void ImageViewer::dragTo(const Finger& finger)
{
    m_position = {m_gestureStartPosition.x + finger.at.x - finger.start.x,
                  m_gestureStartPosition.y + finger.at.y - finger.start.y};
    placeImage();
    const Rect area = platform().stage->actualContentArea();
    const double top = screenCentre().y + m_position.y - currentHeight() / 2;
    // Room between the image's top edge and the screen's bottom. For an image as high as a 1136
    // screen it starts at 1136; dragged 536 down it is 600, alpha 0.75, and past 736 down the
    // viewer closes.
    const double r = area.y + area.height - top;
    if (r < kDarkenDistance)
        m_backdrop->setAlpha(std::max(0.0, r / kDarkenDistance));
    // close() empties m_fingers, which holds the object behind finger, so finger must not be read
    // after this.
    if (r < kDragCloseDistance)
        close(Effect::SlideDown);
}

// m_fingerCount keeps the count of a gesture joined by a second finger, so a pinch never passes as
// a swipe. An image zoomed beyond kDoubleTapTop is being panned, not thrown away.
bool ImageViewer::isQuickSwipe(const TouchEvent& e) const
{
    return e.time - m_gestureStartTime <= kSwipeMaxMs && m_fingerCount == 1 && e.y - e.yStart > kSwipeMinDown &&
           m_zoom <= kDoubleTapTop;
}

void ImageViewer::endGesture(const TouchEvent& e)
{
    const bool swipe = isQuickSwipe(e);
    if (m_zoom <= kFloorZoom) {
        m_backdrop->setAlpha(1);
        setZoom(kFloorZoom);
    }
    Tweens::cancelAll(m_backdrop);
    TweenSpec opaque;
    opaque.alpha = 1.0;
    opaque.time = kSnapMs;
    Tweens::to(m_backdrop, std::move(opaque));
    releaseFingers();
    if (swipe) {
        animateTo(1, {0, 0});
        close(Effect::SlideDown);
        return;
    }
    snapBack();
}

// Beyond its bounds an image at zoom 1 or less returns to the centre; a larger one stops at the
// horizontal bound. Vertically just a zoomed portrait picture taller than the screen stops at the
// bound: 960 high at zoom 1.55 on a 1136 screen is 1488, so a pull to y 300 settles at 186.
void ImageViewer::snapBack()
{
    Point target = m_position;
    const double maxX = maxOffsetX();
    if (target.x > maxX)
        target.x = m_zoom <= 1 ? 0 : maxX;
    else if (target.x < -maxX)
        target.x = m_zoom <= 1 ? 0 : -maxX;

    const double maxY = maxOffsetY();
    const bool portrait = m_fitted.height > m_fitted.width;
    const auto vertical = [&](double limit) {
        if (!portrait || m_zoom <= 1)
            return 0.0;
        // Only a picture taller than the screen may rest against its edge; a shorter one comes back.
        return currentHeight() > m_screen.height ? limit : 0.0;
    };
    if (target.y > maxY)
        target.y = vertical(maxY);
    else if (target.y < -maxY)
        target.y = vertical(-maxY);
    // Needed even within bounds: endGesture() may have raised m_zoom to kFloorZoom without scaling
    // the image.
    animateTo(m_zoom, target);
}

bool ImageViewer::tap(const TapEvent& /*e*/)
{
    if (m_closing)
        return true;
    const double now = platform().scheduler.now();
    if (m_lastTapTime < 0 || now - m_lastTapTime > kDoubleTapMs) {
        m_lastTapTime = now; // a single tap waits for its second
        return true;
    }
    // Clears the pair, so a third quick tap counts as a first one.
    m_lastTapTime = -1;
    const double next = m_zoom + kDoubleTapStep;
    // Zoom 1 steps to 1.55, and the next double tap would give 2.1, so it returns to 1 at the
    // centre. The small tolerance keeps rounding in 1 + 0.55 from skipping the upper step.
    if (next > kDoubleTapTop + 1e-9)
        animateTo(1, {0, 0});
    else
        animateTo(next, m_position);
    return true;
}

bool ImageViewer::key(const KeyEvent& e)
{
    // The back key, or the key that closes an overlay on every device (a desktop's Escape and Backspace).
    if (e.keyName != "back" && e.keyName != "deleteBack")
        return false;
    // Acts on release and once fully shown; at other times the key is still consumed, so the
    // screen below does not get it.
    if (e.phase == KeyPhase::Up && m_shown)
        close(Effect::SlideDown);
    return true;
}

// Moves keep arriving past a closing threshold, so m_closing lets just the first call hide the
// overlay.
void ImageViewer::close(Effect effect)
{
    if (m_closing)
        return;
    m_closing = true;
    m_shown = false;
    // The screen below shows through the closing animation.
    m_backdrop->setVisible(false);
    releaseFingers();
    platform().screens->hideOverlay(effect, kCloseMs);
}

// Gives back a finger's focus only while the image still holds it, so another object's focus is
// left alone.
void ImageViewer::releaseFingers()
{
    if (auto* stage = Stage::current())
        for (const auto& [finger, state] : m_fingers)
            if (stage->focus(finger) == m_image)
                stage->setFocus(nullptr, finger);
    m_fingers.clear();
    m_pinching = false;
    m_pinchDistance = 0;
}

} // namespace kv
