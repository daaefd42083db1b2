#include "platform/headless/stageSurface.h"

#include "platform/display/stage.h"
#include "platform/headless/headlessSession.h"
#include "platform/headless/syntheticTouch.h"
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
    field.userSubmitted();
}

void StageSurface::blur()
{
    m_session.platform().natives->setKeyboardFocus(nullptr);
}

bool StageSurface::key(const std::string& name, KeyPhase phase)
{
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
