#pragma once
// One panel of the welcome screen's first tab: a group that is either shown or fully transparent, with
// its native fields hidden while it is not shown (they are drawn above everything, alpha or not).
// Also the look shared by the panels: the heading, the framed field boxes whose background turns white
// while their field has the focus.

#include "platform/core/lifeGuard.h"
#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "platform/display/tween.h"
#include "platform/native/nativeField.h"
#include "platform/widget/imageButton.h"
#include "ui/palette.h"
#include "ui/textFieldRules.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {

struct AccountFieldSpec {
    std::string id;
    FieldRules rules;
    KeyboardType keyboard = KeyboardType::Default;
    bool autocorrection = true;
    std::string hint; // the platform placeholder shown while the field is empty
};

class WelcomePanel {
public:
    static constexpr double kFieldHeight = 76;
    static constexpr double kFieldGap = 14;

    // Builds the panel group into `parent`, `width` wide and centred; it starts fully transparent.
    WelcomePanel(Group& parent, double width);
    virtual ~WelcomePanel() = default;
    WelcomePanel(const WelcomePanel&) = delete;
    WelcomePanel& operator=(const WelcomePanel&) = delete;

    [[nodiscard]] Group& root() const { return *m_root; }
    [[nodiscard]] const std::vector<NativeField*>& fields() const { return m_fields; }

    // Fades the panel in over ms; its fields become visible at once (and fade with it).
    void fadeIn(double ms);
    // Fades the panel out over ms; its fields are hidden at once.
    void fadeOut(double ms);
    void setFieldsVisible(bool visible);
    [[nodiscard]] bool isFullyShown() const;
    // True from fadeIn() until the next fadeOut(), whether or not the fade has ended.
    [[nodiscard]] bool isShowing() const { return m_showing; }
    // For the panel that is there from the start, without a fade.
    void markShowing() { m_showing = true; }
    [[nodiscard]] bool isFullyTransparent() const;
    // The focused field's box is white, the others light grey.
    void resetFieldBackgrounds();

protected:
    // The title and the line under it; returns the y where content continues.
    double addHeading(const std::string& title, const std::string& line, double y);
    // A framed box with its native field, at y (top); returns the field.
    NativeField* addField(AccountFieldSpec setup, double y);
    // An image button centred on the panel, top at y.
    ImageButton* addButton(const std::string& id, const std::string& image, const std::string& pressed, double width,
                           double height, double y, std::function<void()> onRelease);
    [[nodiscard]] double width() const { return m_width; }
    // Ends with the panel: for its service answers, alert buttons and timers (life().whileAlive(fn)).
    [[nodiscard]] const LifeGuard& life() const { return m_life; }

private:
    void fadeTo(bool showing, double ms);
    Group* m_root;
    double m_width;
    std::vector<NativeField*> m_fields;
    std::vector<RectShape*> m_boxes;
    TweenHandle m_fade;
    bool m_showing = false;
    LifeGuard m_life;
};

using palette::kAccentTeal;
using palette::kFieldBoxGrey;
using palette::kFieldFrame;
using palette::kSubtleText;

// Alerts used throughout the panels: one "Tamam" button, an optional action after it.
void showOkAlert(const std::string& title, const std::string& message, std::function<void()> then = {});

} // namespace kv
