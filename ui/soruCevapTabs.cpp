/*
 * Draws two tabs from one sprite sheet and keeps exactly one selected. A press goes through touch
 * to select, which stores the tab and has redraw refresh both images and their accessibility
 * state; only then does the screen's callback run. Sizes are taken from the stage once, at
 * construction.
 */
#include "ui/soruCevapTabs.h"

#include "assets/frames.h"
#include "platform/display/shapes.h"
#include "platform/display/stage.h"
#include "platform/platform.h"
#include "ui/typography.h"

namespace kv {

namespace {

Rect frameRect(int index)
{
    // Frame numbers start at 1 but the table at 0; an index of 0 would wrap to a huge subscript.
    const auto& f = frames::kDetailTabs.frames[static_cast<std::size_t>(index - 1)];
    return {static_cast<double>(f.x), static_cast<double>(f.y), static_cast<double>(f.w), static_cast<double>(f.h)};
}

} // namespace

SoruCevapTabs::SoruCevapTabs(std::function<void(Tab)> onPress) : m_onPress(std::move(onPress))
{
    const Rect area = platform().stage->actualContentArea();
    const double w = area.width / 2;
    m_height = area.height / 15;
    const TextStyle label{typography::kRegular, 35, Color{1, 1, 1, 1}, TextAlign::Center};
    const auto make = [&](Tab tab, const char* id, const char* text, double x) {
        auto* group = add<Group>();
        group->setId(id);
        group->setAccessibleRole(AccessibleRole::PageTab);
        group->setPosition(x, 0);
        auto* image = group->add<ImageObject>(std::string(frames::kDetailTabs.path), w, m_height);
        image->setAnchor(0, 0);
        auto* caption = group->add<TextObject>(text, label);
        caption->setPosition(w / 2, m_height / 2);
        group->setOnTouch([this, tab](const TouchEvent& e) { return touch(tab, e); });
        return image;
    };
    m_soru = make(Tab::Soru, "soruBtn", "SORU", 0);
    m_cevap = make(Tab::Cevap, "cevapBtn", "CEVAP", w);
    // Must follow both make calls, since redraw dereferences both images.
    redraw();
}

void SoruCevapTabs::select(Tab tab)
{
    m_selected = tab;
    redraw();
}

void SoruCevapTabs::redraw()
{
    const bool soru = m_selected == Tab::Soru;
    m_soru->setSourceRect(frameRect(soru ? 1 : 2));
    // Soru selected gives frames 1 and 4, Cevap selected gives 2 and 3.
    m_cevap->setSourceRect(frameRect(soru ? 4 : 3));
    m_soru->parent()->setAccessibleSelected(soru);
    m_cevap->parent()->setAccessibleSelected(!soru);
}

bool SoruCevapTabs::touch(Tab tab, const TouchEvent& e)
{
    // A switch reacts when it is pressed, as the platform's radio buttons do.
    if (e.phase != TouchPhase::Began)
        return true;
    // Selecting first lets a select() made inside the callback have the last word.
    select(tab);
    if (m_onPress)
        m_onPress(tab);
    return true;
}

} // namespace kv
