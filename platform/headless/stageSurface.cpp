#include "platform/headless/stageSurface.h"

#include "platform/display/stage.h"
#include "platform/headless/headlessSession.h"
#include "platform/headless/syntheticTouch.h"
#include "platform/native/focusOrder.h"
#include "platform/native/nativeField.h"
#include "platform/native/natives.h"

namespace kv {

bool StageSurface::touch(TouchPhase phase, Point at, int finger, Pointer)
{
    return m_session.touch().send(phase, at, finger);
}

void StageSurface::focus(NativeField& field)
{
    field.userBegan();
}

void StageSurface::clear(NativeField& field)
{
    field.userEdit("", "");
}

void StageSurface::enter(NativeField& field, const std::string& text, bool)
{
    field.userEdit(field.text() + text, text);
}

void StageSurface::submit(NativeField& field)
{
    // The return key as the window's line edit has it: the field's own rule, then, after the last field,
    // the form's default button, once.
    field.userSubmitted();
    pressDefaultAfterReturn(&field);
}

void StageSurface::blur()
{
    m_session.platform().natives->setKeyboardFocus(nullptr);
}

bool StageSurface::key(const std::string& name, KeyPhase phase)
{
    // An open alert is on top of everything, as in the window: the back key is its cancel button there,
    // and no key reaches the screen under it.
    // A key pressed on the alert is the alert's to its release, even when the press closed it.
    Natives& natives = *m_session.platform().natives;
    if (const auto alerts = natives.openAlerts(); !alerts.empty() && phase == KeyPhase::Down) {
        m_keysTakenByAlert.insert(name);
        if (name == "back" && alerts.back().cancelButton > 0)
            natives.answerAlert(alerts.back().id, alerts.back().cancelButton);
        return true;
    }
    if (phase == KeyPhase::Up && (m_keysTakenByAlert.erase(name) > 0 || !natives.openAlerts().empty()))
        return true;
    return m_session.stage().dispatchKey(KeyEvent{name, phase});
}

bool StageSurface::pressAlertButton(const AlertInfo& alert, int index)
{
    return m_session.platform().natives->answerAlert(alert.id, index);
}

std::string StageSurface::screenshot(const std::string& path)
{
    return m_session.renderFrame(path);
}

} // namespace kv
