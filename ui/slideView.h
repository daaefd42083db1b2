#pragma once
// A horizontal pager of pictures: one page at a time in a frame of the given size. A finger drags the
// pages sideways; when it is lifted the view settles on the next or previous page (a drag of more than
// 60 units) or springs back to the current one. Every slide and spring-back takes 400 ms, ease-out.
//
// Pages are clipping frames whose centres sit at one of three places: the middle (0.5 W, visible), the
// right (1.5 W) and the left (-0.5 W), W being the width of the content area. Page n carries the id
// "slide-<n>" (1-based, in file order).
//
// On the desktop a horizontal mouse wheel or touchpad swipe moves one page, as a finger swipe would.

#include "platform/device/files.h"
#include "platform/display/group.h"
#include "platform/display/touch.h"
#include "platform/display/tween.h"

#include <functional>
#include <string>
#include <vector>

namespace kv {

class SlideView : public Group {
public:
    static constexpr double kSwipeThreshold = 60;
    static constexpr double kSlideMs = 400;
    // Wheel events closer together than this belong to one gesture (devices that report no phases).
    static constexpr double kWheelGestureGapMs = 300;

    // One page per file, in order, each picture scaled to `width` keeping its aspect and centred in a
    // frame of width x height that clips the rest. The first page is in the middle, the others on the
    // right. The view is placed at x 0 and at the top of the visible screen; the caller moves it.
    SlideView(const std::vector<std::string>& fileNames, BaseDir baseDir, double width, double height);
    ~SlideView() override;

    void nextImage();
    void prevImage();
    // Springs back: the current page to the middle, its neighbours (when there are) to their sides.
    void cancelMove();
    // Puts page n + 1 on the right and page n - 1 on the left at once (those that exist).
    void initImage(int n);
    // Every page before n on the left, every page after it on the right, n in the middle and current.
    void jumpToImage(int n);
    // Stops listening to touches and wheels.
    void cleanUp();

    // Called with every Moved event of a followed touch before the view moves the pages. A screen that
    // hosts the view in a scroll view hands the touch over here (the view then springs back, because the
    // page loses the touch); answering true stops the view from handling that event.
    void setOnDrag(std::function<bool(const TouchEvent&)> onDrag) { m_onDrag = std::move(onDrag); }

    [[nodiscard]] int imgNum() const { return m_imgNum; }
    [[nodiscard]] int pageCount() const { return static_cast<int>(m_images.size()); }
    [[nodiscard]] Group& page(int n) const { return *m_images.at(static_cast<std::size_t>(n - 1)); }
    // True while a touch that began on the view is being followed by page n.
    [[nodiscard]] bool isFocus(int n) const { return m_isFocus.at(static_cast<std::size_t>(n - 1)); }
    [[nodiscard]] double frameWidth() const { return m_width; }
    [[nodiscard]] double frameHeight() const { return m_height; }

private:
    bool touch(const TouchEvent& e);
    void release(const TouchEvent& e);
    bool wheel(const WheelEvent& e);
    void slideTo(int n, double centreX, bool isTheSlideTween);
    void place(int n, double centreX);
    [[nodiscard]] bool exists(int n) const { return n >= 1 && n <= pageCount(); }
    [[nodiscard]] Group* pageOrNull(int n) const
    {
        return exists(n) ? m_images[static_cast<std::size_t>(n - 1)] : nullptr;
    }

    std::vector<Group*> m_images;
    std::vector<bool> m_isFocus;
    std::vector<TweenHandle> m_pageTweens;
    TweenHandle m_tween; // the page sliding in, started last by nextImage or prevImage
    int m_imgNum = 1;
    double m_startPos = 0;
    double m_prevPos = 0;
    int m_focusPage = 0; // the page that took the touch focus; 0 while no touch is followed
    int m_finger = 0;
    double m_width, m_height;
    double m_middle, m_right, m_left;
    bool m_listening = true;
    std::function<bool(const TouchEvent&)> m_onDrag;
    // Desktop wheel: the sideways distance gathered in the current gesture, and whether it paged yet.
    double m_wheelDistance = 0;
    bool m_wheelPaged = false;
    double m_lastWheelTime = -1e9;
};

} // namespace kv
