#pragma once
// Where the driver's input goes in and its screenshots come from. On the headless backend that is the
// stage itself (StageSurface): touches go to its hit testing, typing to the field's state. The driven
// window (platform/qt/drivenWindow.h) is the other one: real input through Qt's window system into the
// real window, so that whatever a person's click or key would reach receives it.
// Nothing here includes Qt.

#include "platform/display/geometry.h"
#include "platform/display/touch.h"

#include <optional>
#include <string>

namespace kv {

class NativeField;
class HeadlessSession;
struct AlertInfo;

class DrivenSurface {
public:
    virtual ~DrivenSurface() = default;

    // Runs what the window system has queued and shows the frame; once per step of time and after
    // every action. Nothing to do without a window.
    virtual void pump() {}
    // Whether every step of time must run, quiet or not: a window's event loop runs once a step (a page
    // loading, the window system's own events), so no step is skipped for it.
    [[nodiscard]] virtual bool runsEveryStep() const { return false; }

    // What touches the screen: in a window the mouse (one finger) or a touch screen's points (pinch).
    enum class Pointer { Mouse, TouchPoint };
    // One touch of a finger at a point in content coordinates; whether the app consumed it.
    virtual bool touch(TouchPhase phase, Point at, int finger, Pointer pointer) = 0;

    // The field takes the keyboard focus (editing began).
    virtual void focus(NativeField& field) = 0;
    // One editing event that empties the field, as select-all and delete would.
    virtual void clear(NativeField& field) = 0;
    // One editing event that adds text at the end of the focused field: a key's character, or a paste.
    virtual void enter(NativeField& field, const std::string& text, bool paste) = 0;
    // The return key in the focused field.
    virtual void submit(NativeField& field) = 0;
    // The keyboard focus is taken away (editing ended).
    virtual void blur() = 0;
    // One key of the driver's names (back, deleteBack, a letter) down or up; whether it was consumed.
    virtual bool key(const std::string& name, KeyPhase phase) = 0;
    // Presses button index (1-based) of that open alert; false when it could not be pressed.
    virtual bool pressAlertButton(const AlertInfo& alert, int index) = 0;

    // What a person sees now, as a PNG; what went wrong, or "".
    [[nodiscard]] virtual std::string screenshot(const std::string& path) = 0;
};

} // namespace kv
