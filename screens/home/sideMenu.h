#pragma once
// The side menu of the home screens: a 300-unit panel (images/yanMenuBg.png) with the profile icon, the
// user's name and a stack of image-button entries. Opening slides the page (dashboard and header) 290 units
// right and the menu into place over 200 ms; "menu open" is set at once, "menu ready" when the slide
// ends. A close area (images/yanMenu/yanMenuEtkiAlan.png) covers the rest of the screen and swallows every
// touch while the menu is open; a touch that begins and ends on it closes the menu. Entries marked
// needsReady do nothing while the menu is still sliding in.
//
// While it is open the panel is the dialog "Menü" to assistive technology and the keyboard: the page
// beside it and the close area are not read, Tab stays in the menu and the back key (Escape) closes it.

#include "platform/core/lifeGuard.h"
#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "platform/widget/imageButton.h"

#include <functional>
#include <string>
#include <vector>

namespace kv {

struct SideMenuEntry {
    std::string name; // image images/yanMenu/<name>.png (pressed <name>Hover.png), id and action name
    bool needsReady = true;
    std::function<void()> effect;
};

struct SideMenuCallbacks {
    std::function<void()> onOpenStarted;  // the page stops reacting, scrolling locks
    std::function<void()> onCloseStarted; // the page reacts again
};

class SideMenu {
public:
    static constexpr double kWidth = 300;
    static constexpr double kBackgroundHeight = 1440; // images/yanMenuBg.png, its teal band the top 290
    static constexpr double kSlide = 290;
    static constexpr double kSlideMs = 200;

    // The panel goes into `parent` below `page` (the page covers it while closed); the close area goes on
    // top of `parent` when the menu opens. The panel starts invisible (shown once the screen appeared).
    SideMenu(Group& parent, Group& page, const std::string& userName, std::vector<SideMenuEntry> entries,
             SideMenuCallbacks callbacks);
    ~SideMenu();
    SideMenu(const SideMenu&) = delete;
    SideMenu& operator=(const SideMenu&) = delete;

    void open();
    void close();

    [[nodiscard]] bool isOpen() const { return m_open; }
    [[nodiscard]] bool isReady() const { return m_ready; }
    void setVisible(bool on);
    // The unread badge on the bildirimlerBtn entry (bildirimBadgeMenu), if that entry exists.
    void setBadgeVisible(bool on);
    [[nodiscard]] bool isBadgeVisible() const;
    // The close area stops closing the menu (it still swallows touches): the screen is leaving.
    void detachHandlers() { m_detached = true; }

private:
    void slide(double pageX, double menuX, std::function<void()> done);
    Group* m_parent;
    Group* m_page;
    Group* m_panel = nullptr;
    ImageObject* m_badge = nullptr;
    ImageObject* m_closeArea = nullptr;
    SideMenuCallbacks m_callbacks;
    double m_pageHomeX = 0;
    bool m_open = false;
    bool m_ready = false;
    bool m_detached = false;
    LifeGuard m_life;
};

} // namespace kv
