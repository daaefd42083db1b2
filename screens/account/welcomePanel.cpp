/*
 * Gives the account panels their common base: a group, transparent at first and centred on the
 * screen, to which headings, fields and buttons are added at a given y. addField() stores a field
 * and its drawn box at the same index of m_fields and m_boxes, which resetFieldBackgrounds()
 * relies on. A fade changes the alpha of the group over time, while the fields are shown or hidden
 * at once through setFieldsVisible().
 */
#include "screens/account/welcomePanel.h"

#include "platform/platform.h"
#include "platform/widget/imageButton.h"
#include "ui/typography.h"

namespace kv {

WelcomePanel::WelcomePanel(Group& parent, double width) : m_root(parent.add<Group>()), m_width(width)
{
    // A panel 600 wide on a content width of 720 starts at x 60.
    m_root->setPosition((platform().stage->contentWidth() - width) / 2, 0);
    m_root->setAlpha(0);
}

void WelcomePanel::fadeIn(double ms)
{
    fadeTo(true, ms);
}

void WelcomePanel::fadeOut(double ms)
{
    fadeTo(false, ms);
}

void WelcomePanel::fadeTo(bool showing, double ms)
{
    // The running fade is cancelled so that a quick change of direction is not undone by the older
    // tween.
    m_fade.cancel();
    m_showing = showing;
    setFieldsVisible(showing);
    TweenSpec setup;
    setup.alpha = showing ? 1.0 : 0.0;
    setup.time = ms;
    m_fade = Tweens::to(m_root, std::move(setup));
}

void WelcomePanel::setFieldsVisible(bool visible)
{
    for (auto* f : m_fields)
        f->setVisible(visible);
    // A hidden field must not keep the keyboard focus; focus held by a field outside this panel is
    // left alone.
    if (!visible)
        for (auto* f : m_fields)
            if (platform().natives->keyboardFocus() == f)
                platform().natives->setKeyboardFocus(nullptr);
}

// During a fade both this and isFullyTransparent() are false, so a caller can tell a panel in
// transition from a settled one.
bool WelcomePanel::isFullyShown() const
{
    return m_root->alpha() >= 1.0;
}

bool WelcomePanel::isFullyTransparent() const
{
    return m_root->alpha() <= 0.0;
}

void WelcomePanel::resetFieldBackgrounds()
{
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        m_boxes[i]->setFill(platform().natives->keyboardFocus() == m_fields[i] ? palette::kWhite
                                                                               : palette::kFieldBoxGrey);
}

double WelcomePanel::addHeading(const std::string& title, const std::string& line, double y)
{
    TextStyle titleStyle;
    titleStyle.font = typography::kBold;
    titleStyle.size = typography::kTitle;
    titleStyle.color = palette::kAccentTeal;
    titleStyle.align = TextAlign::Center;
    auto* t = m_root->add<TextObject>(title, titleStyle);
    t->setAnchor(0.5, 0);
    t->setPosition(m_width / 2, y);

    TextStyle lineStyle;
    lineStyle.font = typography::kRegular;
    lineStyle.size = 20;
    lineStyle.color = palette::kSubtleText;
    lineStyle.align = TextAlign::Center;
    auto* l = m_root->add<TextObject>(line, lineStyle, m_width, 0);
    l->setAnchor(0.5, 0);
    l->setPosition(m_width / 2, y + 50);
    // The result is the y for the next element; the 92 cover the title and the line that starts 50
    // below it.
    return y + 92;
}

NativeField* WelcomePanel::addField(AccountFieldSpec setup, double y)
{
    auto* box = m_root->add<RectShape>(m_width, kFieldHeight);
    box->setAnchor(0, 0);
    box->setPosition(0, y);
    box->setFill(palette::kFieldBoxGrey);
    box->setStroke(palette::kFieldFrame, 2);
    box->setCornerRadius(8);

    // The box draws the frame and the fill, so the field has no background of its own and is inset
    // by 18 at the sides and 8 above and below.
    auto* field = m_root->add<TextField>(m_width - 36, kFieldHeight - 16);
    field->setId(setup.id);
    field->setAnchor(0, 0);
    field->setPosition(18, y + 8);
    TextStyle font;
    font.font = typography::kRegular;
    font.size = 28;
    font.color = palette::kFieldText;
    field->setFont(font);
    field->setHasBackground(false);
    field->setKeyboardType(setup.keyboard);
    field->setAutocorrection(setup.autocorrection);
    field->setPlaceholder(setup.hint);

    auto userHook = std::move(setup.rules.onEvent);
    // The caller's hook is wrapped, not replaced. Every box is recoloured when editing begins or
    // ends, because moving the focus between two fields changes both.
    setup.rules.onEvent = [this, userHook = std::move(userHook)](const EditEvent& e) {
        if (e.phase == EditPhase::Began || e.phase == EditPhase::Ended)
            resetFieldBackgrounds();
        if (userHook)
            userHook(e);
    };
    applyFieldRules(*field, std::move(setup.rules));
    m_fields.push_back(field);
    m_boxes.push_back(box);
    return field;
}

ImageButton* WelcomePanel::addButton(const std::string& id, const std::string& image, const std::string& pressed,
                                     double width, double height, double y, std::function<void()> onRelease)
{
    ImageButtonSpec setup;
    setup.defaultImage = image;
    setup.overImage = pressed;
    setup.width = width;
    setup.height = height;
    setup.id = id;
    setup.onRelease = [onRelease = std::move(onRelease)](const TouchEvent&) {
        if (onRelease)
            onRelease();
    };
    auto* button = m_root->add<ImageButton>(std::move(setup));
    button->setAnchor(0.5, 0);
    button->setPosition(m_width / 2, y);
    return button;
}

// The button number is ignored, as there is a single button. The callback is kept until the alert
// closes, so a caller that may be gone by then wraps it in whileAlive, as SmsPanel does.
void showOkAlert(const std::string& title, const std::string& message, std::function<void()> then)
{
    platform().natives->showAlert(title, message, {"Tamam"}, [then = std::move(then)](int) {
        if (then)
            then();
    });
}

} // namespace kv
