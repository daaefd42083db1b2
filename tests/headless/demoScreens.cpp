/*
 * Builds a small app of three screens for driving the headless backend: a page of widgets, an
 * overlay that opens over it and a second page. Callbacks write what happened to the one log that
 * demoLog() returns, as event names, counters or values, and a test reads the effect of its
 * commands there. registerDemoScreens has to run before a screen is opened by name. From then on
 * the first page's buttons lead to the other two, and the overlay calls back into the page below
 * it while closing.
 */
#include "demoScreens.h"

#include "platform/display/shapes.h"
#include "platform/display/stage.h"
#include "platform/native/nativeField.h"
#include "platform/platform.h"
#include "platform/widget/imageButton.h"
#include "platform/widget/scrollView.h"
#include "platform/widget/switch.h"
#include "platform/widget/tabBar.h"

#include <cmath>

namespace kv::demo {

// One log per process, made on first use and handed out by reference. It outlives a single run, so
// DemoRun assigns an empty log before it starts a backend; without that, events of an earlier test
// would still be in it.
DemoLog& demoLog()
{
    static DemoLog log;
    return log;
}

// Cuts UTF-8 text to at most maxBytes bytes without splitting a character. "aş" has the bytes 61
// C5 9F; cut to 2, text[2] is the continuation byte 9F, so end steps back to 1 and "a" is left.
// Reading text[end] stays in range because the text is longer than maxBytes at that point.
std::string cutToBytes(const std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    std::size_t end = maxBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of the character that did not fit.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80)
        --end;
    return text.substr(0, end);
}

namespace {

void log(std::string event)
{
    demoLog().events.push_back(std::move(event));
}

// The id is the name a driver command finds the button by. The returned pointer lets the caller
// change the button afterwards, as create() does to hide one and make another transparent.
ImageButton* button(Group& view, const std::string& id, const std::string& label, double x, double y,
                    std::function<void()> onRelease)
{
    ImageButtonSpec setup;
    setup.defaultImage = "images/btn.png";
    setup.overImage = "images/btnOver.png";
    setup.width = 300;
    setup.height = 80;
    setup.label = label;
    setup.labelStyle.size = 30;
    setup.labelStyle.color = {1, 1, 1, 1};
    setup.labelStyle.align = TextAlign::Center;
    setup.id = id;
    setup.onRelease = [onRelease = std::move(onRelease)](const TouchEvent&) { onRelease(); };
    auto* b = view.add<ImageButton>(std::move(setup));
    b->setPosition(x, y);
    return b;
}

class DemoPage : public Screen {
public:
    void create(Group& view, const nlohmann::json&) override
    {
        auto* background = view.add<RectShape>(720, 1280);
        background->setAnchor(0, 0);
        background->setFill(Color::rgb255(220, 221, 223));
        background->setId("arkaPlan");
        background->setOnTouch([](const TouchEvent& e) {
            // Only the end of a touch on the background drops the keyboard focus, so a tap beside
            // the fields leaves the field being edited.
            if (e.phase == TouchPhase::Ended)
                platform().natives->setKeyboardFocus(nullptr);
            return true;
        });

        TextStyle title;
        title.size = 40;
        view.add<TextObject>("Demo Sayfası", title)->setPosition(360, 50);

        // The callback reads m_counter through this at the time of the press, so the button can be
        // made before the counter is set below.
        button(view, "okBtn", "Tamam", 40, 150, [this] {
            ++demoLog().okPresses;
            m_counter->setText("Basıldı: " + std::to_string(demoLog().okPresses));
        });
        m_counter = view.add<TextObject>("Basıldı: 0", TextStyle{});
        m_counter->setPosition(520, 190);
        m_counter->setId("sayac");

        buildList(view);

        SwitchSpec sw;
        sw.sheet = "images/switch.png";
        sw.frameWidth = 60;
        sw.frameHeight = 60;
        sw.id = "anahtar";
        sw.onPress = [](bool on) { log(on ? "switch:on" : "switch:off"); };
        view.add<Switch>(std::move(sw))->setPosition(100, 600);

        std::vector<TabSpec> tabs;
        // The callback captures i by value because it runs long after the loop: the first tab logs
        // "tab1", the second "tab2".
        for (int i = 1; i <= 2; ++i)
            tabs.push_back({"tab" + std::to_string(i), i == 1 ? "Birinci" : "İkinci", "images/tab.png",
                            "images/tabSel.png", 200, 70, [i] { log("tab" + std::to_string(i)); }});
        view.add<TabBar>(std::move(tabs), 400, 70)->setPosition(200, 640);

        m_name = view.add<TextField>(400, 60);
        m_name->setId("adText");
        m_name->setPosition(360, 780);
        m_name->setPlaceholder("AD SOYAD");
        m_name->setListener([this](const EditEvent& e) {
            if (e.phase == EditPhase::Editing) {
                ++demoLog().editingEvents;
                // The limit counts bytes, not letters, and a Turkish letter such as "ş" takes two.
                // Text within the limit is not set again, so the field is rewritten only when
                // something has to go.
                if (e.text.size() > kNameByteLimit)
                    m_name->setText(cutToBytes(e.text, kNameByteLimit));
            } else {
                log(e.phase == EditPhase::Began   ? "adText:began"
                    : e.phase == EditPhase::Ended ? "adText:ended"
                                                  : "adText:submitted");
                if (e.phase == EditPhase::Submitted)
                    platform().natives->setKeyboardFocus(nullptr);
            }
        });
        auto* box = view.add<TextBox>(500, 120);
        box->setId("aciklamaText");
        box->setPosition(360, 890);

        button(view, "alertBtn", "Uyarı Göster", 40, 1030, [] {
            platform().natives->showAlert("Uyarı", "Emin misiniz?", {"Tamam", "İptal"},
                                          [](int index) { demoLog().alertAnswer = index; });
        });
        button(view, "overlayBtn", "Pencere Aç", 380, 1030, [] {
            // Logged before the overlay is asked for, so this event comes ahead of
            // "overlay:shown".
            log("overlay:open");
            platform().screens->showOverlay("demoOverlay", {Effect::SlideUp, 300});
        });
        button(view, "ileriBtn", "İleri", 210, 1150, [] {
            platform().screens->gotoScreen("demoNext", {Effect::SlideFromRight, 400});
        });

        // Objects a person cannot see, for the visibility rules.
        button(view, "gizliBtn", "Gizli", 40, 1180, [] {})->setVisible(false);
        button(view, "seffafBtn", "Şeffaf", 380, 1180, [] {})->setAlpha(0);
        // Visible and opaque, but x = 1500 lies far right of the 720 wide page.
        button(view, "disariBtn", "Dışarı", 1500, 300, [] {});
    }

    // Hooks the overlay calls: when it starts to close and when it has closed.
    void overlayHide() { log("hook:overlayHide"); }
    void overlayReturn() { log("hook:overlayReturn"); }

private:
    // Twelve rows at a step of 60 reach down to 716 in a window 300 high, so the later rows come
    // into view only by scrolling.
    void buildList(Group& view)
    {
        ScrollViewSpec setup;
        setup.width = 600;
        setup.height = 300;
        setup.background = Color{1, 1, 1, 1};
        auto* list = view.add<ScrollView>(setup);
        list->setId("liste");
        list->setAnchor(0, 0);
        list->setPosition(60, 240);
        for (int i = 1; i <= 12; ++i) {
            auto* row = list->content().add<Group>();
            row->setId("satir-" + std::to_string(i));
            // Row 3 starts at y = 120. With a background 56 high, 4 units stay free before the
            // next row.
            row->setPosition(0, (i - 1) * 60);
            auto* bg = row->add<RectShape>(600, 56);
            bg->setAnchor(0, 0);
            bg->setFill(i % 2 ? Color::rgb255(40, 183, 175) : Color::rgb255(1, 170, 173));
            auto* label = row->add<TextObject>("Satır " + std::to_string(i), TextStyle{});
            label->setAnchor(0, 0.5);
            label->setPosition(20, 28);
            // A row decides between tap and scroll. It takes the finger at the start, gives it to
            // the list once the finger has moved far enough up or down, and counts a tap only when
            // the end of the touch still reaches it.
            row->setOnTouch([row, list, i](const TouchEvent& e) {
                switch (e.phase) {
                case TouchPhase::Began:
                    Stage::current()->setFocus(row, e.finger);
                    break;
                case TouchPhase::Moved:
                    // Measured from where the touch began, in either direction: 10 still belongs
                    // to the row, 11 goes to the list. Sideways movement does not count.
                    if (std::abs(e.y - e.yStart) > 10)
                        list->takeFocus(e);
                    break;
                case TouchPhase::Ended:
                    Stage::current()->setFocus(nullptr, e.finger);
                    demoLog().rowTaps.push_back(i);
                    break;
                case TouchPhase::Cancelled:
                    // Frees the finger as an ended touch does, but records no tap.
                    Stage::current()->setFocus(nullptr, e.finger);
                    break;
                }
                return true;
            });
        }
    }

    // Both are set in create() and null before it; the callbacks made there rely on them.
    TextObject* m_counter = nullptr;
    TextField* m_name = nullptr;
};

// A panel over the page that tells the page below when it closes, which is how a test can see the
// order of the hooks.
class DemoOverlay : public Screen {
public:
    void create(Group& view, const nlohmann::json&) override
    {
        auto* panel = view.add<RectShape>(600, 400);
        panel->setPosition(360, 640);
        panel->setStroke(Color::rgb255(40, 183, 175), 4);
        TextStyle style;
        style.align = TextAlign::Center;
        view.add<TextObject>("Pencere", style)->setPosition(360, 520);
        button(view, "kapatBtn", "Kapat", 210, 720, [] { platform().screens->hideOverlay(Effect::SlideDown, 400); });
    }
    void show(Phase phase, const nlohmann::json&) override
    {
        if (phase == Phase::Did)
            log("overlay:shown");
    }
    void hide(Phase phase) override
    {
        // The cast gives null when there is no parent or when it is another kind of screen; the
        // overlay then closes without calling a hook.
        auto* below = dynamic_cast<DemoPage*>(platform().screens->overlayParent());
        if (!below)
            return;
        // The Will phase logs "hook:overlayHide", the other phase "hook:overlayReturn".
        if (phase == Phase::Will)
            below->overlayHide();
        else
            below->overlayReturn();
    }
};

class DemoNext : public Screen {
public:
    void create(Group& view, const nlohmann::json&) override
    {
        auto* bg = view.add<RectShape>(720, 1280);
        bg->setAnchor(0, 0);
        view.add<TextObject>("İkinci Sayfa", TextStyle{})->setPosition(360, 100);
    }
    void show(Phase phase, const nlohmann::json&) override
    {
        // Taken from the scheduler's clock when the page has finished showing, so a test can
        // compare it with the time of the tap to measure the transition.
        if (phase == Phase::Did)
            demoLog().nextShownAt = platform().scheduler.now();
    }
};

} // namespace

// The names must match the strings given to gotoScreen and showOverlay. Each factory call makes a
// new screen object, so nothing kept in a screen's members passes to the next one; only the log
// does.
void registerDemoScreens(ScreenManager& screens)
{
    screens.registerScreen("demoPage", [] { return std::make_unique<DemoPage>(); });
    screens.registerScreen("demoNext", [] { return std::make_unique<DemoNext>(); });
    screens.registerScreen("demoOverlay", [] { return std::make_unique<DemoOverlay>(); });
}

} // namespace kv::demo
