/*
 * Shows a row of pictures one at a time and pages through them by finger or wheel. Each page is a
 * clipped group that rests at one of three x positions: left, middle or right. touch and wheel
 * decide when to page; nextImage, prevImage and cancelMove start the slides, and initImage parks
 * the neighbours of the new page. Pages are numbered from 1, while m_images, m_isFocus and
 * m_pageTweens are indexed from 0. m_focusPage is 0 while no finger holds a page, and cleanUp ends
 * all input.
 */
#include "ui/slideView.h"

#include "platform/display/shapes.h"
#include "platform/display/stage.h"
#include "platform/platform.h"

#include <cmath>

namespace kv {

namespace {

// The picture's size at the frame's width, keeping its aspect; the frame itself when the file's size is
// unknown (the image object then draws its placeholder there).
Size pictureSize(const std::string& name, BaseDir dir, double width, double height)
{
    Platform* p = installedPlatform();
    if (p && p->images && p->files) {
        // A 1200 x 800 picture in a frame 600 wide becomes 600 x 400. One that comes out taller
        // than the frame is centred in it and cut by the clip.
        if (const auto px = p->images->sizeOf(p->files->path(name, dir)); px && px->width > 0 && px->height > 0)
            return {width, width * px->height / px->width};
    }
    return {width, height};
}

} // namespace

SlideView::SlideView(const std::vector<std::string>& fileNames, BaseDir baseDir, double width, double height)
    : m_width(width), m_height(height)
{
    const double w = platform().stage->contentWidth();
    // With a content width of 640 the centres are 320, 960 and -320, so resting pages stand one
    // full content width apart.
    m_middle = 0.5 * w;
    m_right = 1.5 * w;
    m_left = -0.5 * w;
    setAnchor(0, 0);
    setPosition(0, platform().stage->actualContentArea().y);

    for (std::size_t i = 0; i < fileNames.size(); ++i) {
        auto* frame = add<Group>();
        frame->setId("slide-" + std::to_string(i + 1));
        frame->setClip(width, height);
        frame->setAnchor(0.5, 0);
        frame->setPosition(i == 0 ? m_middle : m_right, 0);
        const Size size = pictureSize(fileNames[i], baseDir, width, height);
        auto* picture = frame->add<ImageObject>(fileNames[i], size.width, size.height, baseDir);
        picture->setPosition(width / 2, height / 2);
        frame->setOnTouch([this](const TouchEvent& e) { return touch(e); });
        m_images.push_back(frame);
    }
    m_isFocus.assign(m_images.size(), false);
    m_pageTweens.resize(m_images.size());
    setOnWheel([this](const WheelEvent& e) { return wheel(e); });
}

SlideView::~SlideView() = default;

void SlideView::place(int n, double centreX)
{
    // A slide still running would move the page away again from the position set here.
    m_pageTweens[static_cast<std::size_t>(n - 1)].cancel();
    page(n).setX(centreX);
}

// Starts from wherever the page stands and replaces its running slide, so two tweens never compete
// for one page's x. The handle is kept per page for initImage to query; m_tween additionally
// remembers the slide of the incoming page.
void SlideView::slideTo(int n, double centreX, bool isTheSlideTween)
{
    TweenSpec slide;
    slide.x = centreX;
    slide.time = kSlideMs;
    slide.easing = Easing::OutExpo;
    auto& handle = m_pageTweens[static_cast<std::size_t>(n - 1)];
    handle.cancel();
    handle = Tweens::to(&page(n), std::move(slide));
    if (isTheSlideTween)
        m_tween = handle;
}

void SlideView::nextImage()
{
    if (!exists(m_imgNum + 1))
        return;
    slideTo(m_imgNum, m_left, false);
    slideTo(m_imgNum + 1, m_middle, true);
    // Changed only after both slides have started, since they count from the old page. Going from
    // 2 to 3, page 2 slides left and page 3 to the middle; initImage then puts page 4 on the right
    // and leaves page 2 to its slide.
    ++m_imgNum;
    initImage(m_imgNum);
}

void SlideView::prevImage()
{
    if (!exists(m_imgNum - 1))
        return;
    slideTo(m_imgNum, m_right, false);
    slideTo(m_imgNum - 1, m_middle, true);
    --m_imgNum;
    initImage(m_imgNum);
}

void SlideView::cancelMove()
{
    if (!exists(m_imgNum))
        return;
    // A drag moves the neighbours together with the page, so all three have to go back.
    slideTo(m_imgNum, m_middle, false);
    if (exists(m_imgNum - 1))
        slideTo(m_imgNum - 1, m_left, false);
    if (exists(m_imgNum + 1))
        slideTo(m_imgNum + 1, m_right, false);
}

void SlideView::initImage(int n)
{
    // A neighbour still sliding out gets there by its own animation; setting it now would make it jump.
    for (const int neighbour : {n + 1, n - 1}) {
        if (!exists(neighbour) || m_pageTweens[static_cast<std::size_t>(neighbour - 1)].isRunning())
            continue;
        page(neighbour).setX(neighbour > n ? m_right : m_left);
    }
}

void SlideView::jumpToImage(int n)
{
    if (!exists(n))
        return;
    // Sets every page without animation, including those skipped: a jump to 3 of 5 puts 1 and 2 on
    // the left, 4 and 5 on the right.
    for (int i = 1; i <= pageCount(); ++i)
        place(i, i < n ? m_left : (i > n ? m_right : m_middle));
    m_imgNum = n;
    initImage(n);
}

void SlideView::cleanUp()
{
    m_listening = false;
    setOnWheel({});
    for (Group* frame : m_images)
        frame->setOnTouch({});
    if (m_focusPage != 0) {
        // Gives the focus back only if the stage still holds our page for this finger; by now it
        // may belong to another object, or there may be no stage.
        if (Stage* stage = Stage::current(); stage && stage->focus(m_finger) == &page(m_focusPage))
            stage->setFocus(nullptr, m_finger);
        m_isFocus[static_cast<std::size_t>(m_focusPage - 1)] = false;
        m_focusPage = 0;
    }
}

bool SlideView::touch(const TouchEvent& e)
{
    if (!m_listening || !exists(m_imgNum))
        return true;
    if (e.phase == TouchPhase::Began) {
        if (m_focusPage != 0)
            return true; // one finger at a time: a second one is ignored
        // The page is remembered on its own because paging changes m_imgNum before release() gives
        // the focus back.
        m_focusPage = m_imgNum;
        m_finger = e.finger;
        m_isFocus[static_cast<std::size_t>(m_focusPage - 1)] = true;
        platform().stage->setFocus(&page(m_focusPage), e.finger);
        m_startPos = e.x;
        m_prevPos = e.x;
        return true;
    }
    if (m_focusPage == 0 || e.finger != m_finger || !m_isFocus[static_cast<std::size_t>(m_focusPage - 1)])
        return true;

    if (e.phase == TouchPhase::Moved) {
        if (m_onDrag && m_onDrag(e))
            return true;
        if (m_focusPage == 0)
            return true; // the drag handler took the touch away
        // The finger moves the pages from where they stand, also while a slide is still running.
        m_tween.cancel();
        // Steps from the last position rather than the start, so the pages add the finger's
        // movement to wherever a cancelled slide left them.
        const double step = e.x - m_prevPos;
        m_prevPos = e.x;
        for (const int n : {m_imgNum - 1, m_imgNum, m_imgNum + 1}) {
            if (!exists(n))
                continue;
            m_pageTweens[static_cast<std::size_t>(n - 1)].cancel();
            page(n).setX(page(n).x() + step);
        }
        return true;
    }
    release(e);
    return true;
}

void SlideView::release(const TouchEvent& e)
{
    // The whole distance since the touch began decides. Dragging left shows the next page; a short
    // drag, or one beyond the first or last page, slides everything back.
    const double d = e.x - m_startPos;
    if (d < -kSwipeThreshold && m_imgNum < pageCount())
        nextImage();
    else if (d > kSwipeThreshold && m_imgNum > 1)
        prevImage();
    else
        cancelMove();
    if (e.phase == TouchPhase::Cancelled)
        cancelMove();

    Group& focused = page(m_focusPage);
    if (Stage* stage = Stage::current(); stage && stage->focus(e.finger) == &focused)
        stage->setFocus(nullptr, e.finger);
    m_isFocus[static_cast<std::size_t>(m_focusPage - 1)] = false;
    m_focusPage = 0;
    m_finger = 0;
}

bool SlideView::wheel(const WheelEvent& e)
{
    if (!m_listening || m_focusPage != 0)
        return false;
    // The time gap separates gestures for events that carry no Began phase.
    const bool newGesture = e.phase == WheelPhase::Began || e.time - m_lastWheelTime > kWheelGestureGapMs;
    m_lastWheelTime = e.time;
    if (newGesture) {
        m_wheelDistance = 0;
        m_wheelPaged = false;
    }
    if (e.phase == WheelPhase::Ended) {
        // Claims the end only if sideways movement was counted, so a vertical scroll's end still
        // goes to the list.
        const bool wasOurs = m_wheelDistance != 0;
        m_wheelDistance = 0;
        m_wheelPaged = false;
        return wasOurs;
    }
    // Up and down belong to the list around the view.
    if (std::abs(e.dx) <= std::abs(e.dy))
        return false;
    // The coasting after a touchpad swipe would page again.
    if (e.phase == WheelPhase::Momentum)
        return true;
    // Single events are small, so they are summed until the swipe threshold is passed. The sign
    // works as for a finger: a negative sum shows the next page.
    m_wheelDistance += e.dx;
    if (!m_wheelPaged && std::abs(m_wheelDistance) > kSwipeThreshold) {
        // One gesture, one page, as a finger swipe.
        m_wheelPaged = true;
        if (m_wheelDistance < 0)
            nextImage();
        else
            prevImage();
    }
    return true;
}

} // namespace kv
