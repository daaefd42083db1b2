// The driver commands that act as the person holding the device, and as the world around it
// (push notifications, links, the camera, the microphone, the web page).

#include "platform/core/errors.h"
#include "platform/display/stage.h"
#include "platform/headless/drivenPush.h"
#include "platform/headless/drivenSurface.h"
#include "platform/headless/driverCommands.h"
#include "platform/headless/headlessSession.h"
#include "platform/headless/sceneQuery.h"
#include "platform/headless/simulatedAudio.h"
#include "platform/headless/simulatedCamera.h"
#include "platform/native/nativeField.h"

#include <algorithm>
#include <stdexcept>

using nlohmann::json;

namespace kv {

namespace {

// The check comes before the cast drops the fraction: 2.7 gives 2, while 0.5 is refused instead of
// becoming 0.
int positiveInt(const json& cmd, const char* name, int fallback)
{
    const double v = numberField(cmd, name, fallback);
    if (v < 1)
        throw DriverError(std::string(name) + " must be at least 1");
    return static_cast<int>(v);
}

// An open alert is modal: a finger anywhere behind it reaches nothing, on a phone as in the window.
void refuseUnderAnAlert(HeadlessSession& s)
{
    if (!s.platform().natives->openAlerts().empty())
        throw DriverError("covered by an alert");
}

// One finger's touch; in a window the first finger is the mouse, unless it is one of several.
bool send(HeadlessSession& s, TouchPhase phase, Point at, int finger = 1, bool severalFingers = false)
{
    using Pointer = DrivenSurface::Pointer;
    const Pointer pointer = finger == 1 && !severalFingers ? Pointer::Mouse : Pointer::TouchPoint;
    const bool consumed = s.surface().touch(phase, at, finger, pointer);
    // The answer is taken before settling, so it tells what became of this touch alone.
    s.settle();
    return consumed;
}

// Sends each tap as a Began and an Ended at the same point, with no advance of the clock in
// between, so a count of 2 arrives as two taps in quick succession.
void tapAt(HeadlessSession& s, Point at, int count)
{
    for (int i = 0; i < count; ++i) {
        send(s, TouchPhase::Began, at);
        send(s, TouchPhase::Ended, at);
    }
}

json tap(HeadlessSession& s, const json& cmd)
{
    // Checked before the object is looked up, so under an alert the error is the same whether or
    // not the object exists.
    refuseUnderAnAlert(s);
    const Point at = visibleCentre(s, visibleObject(s, cmd));
    // The point is worked out once: with a count above 1 each tap lands there, even if the first
    // one moves or removes the object. A bad count throws before the first touch is sent.
    tapAt(s, at, positiveInt(cmd, "count", 1));
    return json::object();
}

json tapText(HeadlessSession& s, const json& cmd)
{
    refuseUnderAnAlert(s);
    const std::string text = stringField(cmd, "text");
    DisplayObject* obj = topmostWithText(s.stage(), text, s.stage());
    // After this check obj is used only to work out the point, before the first touch, so it does
    // not matter if the tap destroys it.
    if (!obj)
        throw DriverError("no visible text \"" + text + "\"");
    tapAt(s, visibleCentre(s, *obj), positiveInt(cmd, "count", 1));
    return json::object();
}

TouchPhase phaseNamed(const std::string& name)
{
    if (name == "began")
        return TouchPhase::Began;
    if (name == "moved")
        return TouchPhase::Moved;
    if (name == "ended")
        return TouchPhase::Ended;
    if (name == "cancelled")
        return TouchPhase::Cancelled;
    throw DriverError("phase must be began, moved, ended or cancelled");
}

// Sends a single phase and leaves the rest of the gesture to later commands, which must name the
// same finger. This lets a driver hold a finger down while it does something else. The fields are
// read before the alert check, so a malformed command is reported as such even under an alert.
json touch(HeadlessSession& s, const json& cmd)
{
    const TouchPhase phase = phaseNamed(stringField(cmd, "phase"));
    const Point at{numberField(cmd, "x"), numberField(cmd, "y")};
    const int finger = positiveInt(cmd, "finger", 1);
    refuseUnderAnAlert(s);
    return {{"consumed", send(s, phase, at, finger)}};
}

// An id wins over coordinates: x and y are read only when there is none.
Point startPoint(HeadlessSession& s, const json& cmd)
{
    if (cmd.contains("id"))
        return visibleCentre(s, visibleObject(s, cmd));
    return {numberField(cmd, "x"), numberField(cmd, "y")};
}

json drag(HeadlessSession& s, const json& cmd)
{
    refuseUnderAnAlert(s);
    const Point from = startPoint(s, cmd);
    const double dx = numberField(cmd, "dx", 0), dy = numberField(cmd, "dy", 0);
    // A negative duration counts as 0, which makes the moves follow each other without advancing
    // the clock.
    const double ms = std::max(0.0, numberField(cmd, "ms", 300));
    const int steps = positiveInt(cmd, "steps", 10);
    send(s, TouchPhase::Began, from);
    Point at = from;
    for (int i = 1; i <= steps; ++i) {
        // Time passes before each move, so the first one comes after the finger has rested for one
        // step: 300 ms in 10 steps gives a move every 30 ms.
        if (ms > 0)
            s.advance(ms / steps);
        // Worked out from the start and not from the previous point, so rounding does not add up:
        // dx 100 in 10 steps visits 10, 20 and so on up to 100.
        at = {from.x + dx * i / steps, from.y + dy * i / steps};
        send(s, TouchPhase::Moved, at);
    }
    // The finger lifts where the last move left it, with no advance in between.
    send(s, TouchPhase::Ended, at);
    return {{"now", s.now()}};
}

// Moves two fingers along a horizontal line through the object's centre. The from and to fields
// are distances between the fingers in content units, not scales; to smaller than from pinches in.
json pinch(HeadlessSession& s, const json& cmd)
{
    refuseUnderAnAlert(s);
    const Point c = visibleCentre(s, visibleObject(s, cmd));
    const double from = numberField(cmd, "from"), to = numberField(cmd, "to");
    const double ms = std::max(0.0, numberField(cmd, "ms", 300));
    const int steps = positiveInt(cmd, "steps", 10);
    const auto finger = [&](int id, double distance) {
        // Each finger takes half the distance, finger 1 to the left: with the centre at x 200 and
        // a distance of 100 they are at 150 and 250.
        const double half = (id == 1 ? -distance : distance) / 2;
        return Point{c.x + half, c.y};
    };
    // The last argument makes finger 1 a touch point as well; without it, it would be sent as the
    // mouse. Both fingers are down before either moves.
    for (int id : {1, 2})
        send(s, TouchPhase::Began, finger(id, from), id, true);
    for (int i = 1; i <= steps; ++i) {
        if (ms > 0)
            s.advance(ms / steps);
        // The distance changes evenly: from 100 to 200 in 10 steps gives 110, 120 and so on up to
        // 200.
        const double d = from + (to - from) * i / steps;
        for (int id : {1, 2})
            send(s, TouchPhase::Moved, finger(id, d), id, true);
    }
    for (int id : {1, 2})
        send(s, TouchPhase::Ended, finger(id, to), id, true);
    return {{"now", s.now()}};
}

// Characters as a keyboard sends them: whole UTF-8 sequences.
std::vector<std::string> characters(const std::string& text)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the length: C5, which begins "ş", shifted right by 5 is
        // 6, so 2 bytes. A byte that cannot lead a sequence counts as 1, so the loop always
        // advances, and substr shortens a sequence cut off at the end of the text.
        const std::size_t n = lead < 0x80           ? 1
                              : (lead >> 5) == 0x6  ? 2
                              : (lead >> 4) == 0xe  ? 3
                              : (lead >> 3) == 0x1e ? 4
                                                    : 1;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// Compares addresses and does not dereference the pointer, so it can be asked about a field that
// has already been destroyed.
bool isAlive(const NativeField* field)
{
    const auto& all = NativeField::all();
    return std::find(all.begin(), all.end(), field) != all.end();
}

NativeField& fieldFor(HeadlessSession& s, const json& cmd)
{
    const std::string id = stringField(cmd, "id");
    DisplayObject* obj = topmostWithId(s.stage(), id, s.stage(), true);
    // The cast of a null obj is null too, so the second lookup runs both when nothing was found
    // and when what was found is not a text field.
    if (!dynamic_cast<NativeField*>(obj))
        obj = topmostWithId(s.stage(), id, s.stage(), false);
    auto* field = dynamic_cast<NativeField*>(obj);
    if (!field)
        throw DriverError("no text field with id " + id);
    if (!field->isEditable())
        throw DriverError("text field " + id + " is not editable");
    return *field;
}

// Focuses the field, optionally clears it, then enters the text, settling after each event. The
// app's reaction to any of these may remove the field, so gone() is asked before the field is used
// again.
json type(HeadlessSession& s, const json& cmd)
{
    NativeField* field = &fieldFor(s, cmd);
    const std::string text = stringField(cmd, "text");
    const auto gone = [&] { return !isAlive(field); };
    DrivenSurface& surface = s.surface();
    // A field that already has the focus is not focused again, so typing in several commands
    // continues one edit.
    if (s.platform().natives->keyboardFocus() != field) {
        surface.focus(*field);
        s.settle();
    }
    // An empty field is not cleared, which spares the app an editing event that changes nothing.
    if (!gone() && boolField(cmd, "clear", false) && !field->text().empty()) {
        surface.clear(*field);
        s.settle();
    }
    if (boolField(cmd, "paste", false)) {
        // A paste enters the whole text in one editing event, where typing sends one for each
        // character: "şa" makes two.
        if (!gone() && !text.empty()) {
            surface.enter(*field, text, true);
            s.settle();
        }
    } else {
        for (const std::string& ch : characters(text)) {
            if (gone())
                break;
            surface.enter(*field, ch, false);
            s.settle();
        }
    }
    // A null text tells the driver that the field went away during the typing, as distinct from an
    // empty string for a field left empty.
    if (gone())
        return {{"text", nullptr}};
    return {{"text", field->text()}};
}

json submit(HeadlessSession& s, const json&)
{
    // Takes no id: the return key goes to whichever field has the focus.
    NativeField* field = s.platform().natives->keyboardFocus();
    if (!field)
        throw DriverError("no text field has the keyboard focus");
    s.surface().submit(*field);
    s.settle();
    return json::object();
}

json blur(HeadlessSession& s, const json&)
{
    s.surface().blur();
    s.settle();
    return json::object();
}

json key(HeadlessSession& s, const json& cmd)
{
    const std::string name = stringField(cmd, "name");
    if (name.empty())
        throw DriverError("name must not be empty");
    // Without a phase the key is pressed and released; naming one allows a key to be held across
    // commands.
    std::vector<KeyPhase> phases{KeyPhase::Down, KeyPhase::Up};
    if (const auto phase = optionalString(cmd, "phase")) {
        if (*phase == "down")
            phases = {KeyPhase::Down};
        else if (*phase == "up")
            phases = {KeyPhase::Up};
        else
            throw DriverError("phase must be down or up");
    }
    // An array even for a single phase, with one answer for each phase sent, in order: down, then
    // up.
    json consumed = json::array();
    for (KeyPhase phase : phases) {
        consumed.push_back(s.surface().key(name, phase));
        s.settle();
    }
    return {{"consumed", consumed}};
}

json alert(HeadlessSession& s, const json& cmd)
{
    Natives& natives = *s.platform().natives;
    const auto open = natives.openAlerts();
    if (open.empty())
        throw DriverError("no alert is open");
    // Only the last alert in the list can be answered. The reference points into open, which
    // therefore has to live until the press is done.
    const AlertInfo& newest = open.back();
    int index = 0;
    if (const auto button = optionalString(cmd, "button")) {
        const auto it = std::find(newest.buttons.begin(), newest.buttons.end(), *button);
        if (it == newest.buttons.end())
            throw DriverError("the alert has no button \"" + *button + "\"");
        // Buttons are numbered from 1, so the first one, at offset 0, becomes 1. Of two buttons
        // with the same label the first is pressed. A label takes precedence over an index.
        index = static_cast<int>(it - newest.buttons.begin()) + 1;
    } else if (cmd.contains("index")) {
        // The cast drops a fraction before the range check, so 1.9 means button 1.
        index = static_cast<int>(numberField(cmd, "index"));
        if (index < 1 || index > static_cast<int>(newest.buttons.size()))
            throw DriverError("the alert has no button " + std::to_string(index));
    } else {
        throw DriverError("missing button or index");
    }
    if (!s.surface().pressAlertButton(newest, index))
        throw DriverError("the alert could not be answered");
    s.settle();
    return json::object();
}

json push(HeadlessSession& s, const json& cmd)
{
    const std::string message = optionalString(cmd, "message").value_or("");
    // Data left out and data given as null are the same to the app.
    json data = cmd.contains("data") ? cmd.at("data") : json(nullptr);
    if (!data.is_null() && !data.is_object())
        throw DriverError("data must be an object or null");
    if (!s.push().deliver(message, data, boolField(cmd, "active", true)))
        throw DriverError("the app has not initialised the push client");
    s.settle();
    return json::object();
}

json pushIds(HeadlessSession& s, const json& cmd)
{
    if (!s.push().deliverIds(stringField(cmd, "userId"), optionalString(cmd, "token")))
        throw DriverError("the app has registered no ids callback");
    s.settle();
    return json::object();
}

json openUrl(HeadlessSession& s, const json& cmd)
{
    const std::string url = stringField(cmd, "url");
    guarded("url", [&] { s.platform().system.openedWithUrl(url); });
    s.settle();
    return json::object();
}

json camera(HeadlessSession& s, const json& cmd)
{
    const std::string result = stringField(cmd, "result");
    // Both camera calls return what went wrong as text, and an empty text means success. The
    // source is read only for a completed picture.
    std::string error;
    if (result == "completed")
        error = s.camera().complete(stringField(cmd, "source"));
    else if (result == "cancelled")
        error = s.camera().cancel();
    else
        throw DriverError("result must be completed or cancelled");
    if (!error.empty())
        throw DriverError(error);
    s.settle();
    return json::object();
}

json microphone(HeadlessSession& s, const json& cmd)
{
    // The machine's devices: a microphone and a sound output are there unless taken away.
    const auto present = cmd.find("present"), output = cmd.find("soundOutput");
    // Both flags are checked before either is used, so a wrong type in one does not leave the
    // other applied.
    for (const auto& flag : {present, output})
        if (flag != cmd.end() && !flag->is_boolean())
            throw DriverError("present and soundOutput must be true or false");
    // The two devices are set together, so a flag that was not given is filled in with the current
    // state: present false alone leaves the sound output as it was.
    if (present != cmd.end() || output != cmd.end())
        s.audio().setDevices(present != cmd.end() ? present->get<bool>() : s.audio().hasMicrophone(),
                             output != cmd.end() ? output->get<bool>() : s.audio().hasSoundOutput());
    const auto it = cmd.find("granted");
    if (it == cmd.end()) {
        // The permission may be left out only when the command changes a device; otherwise it
        // would do nothing.
        if (present == cmd.end() && output == cmd.end())
            throw DriverError("missing granted");
        return json::object();
    }
    // Null is a value here, unlike a missing field: it puts the permission back to undetermined,
    // while true grants and false denies it.
    if (it->is_null())
        s.audio().setMicrophonePermission(Permission::Undetermined);
    else if (it->is_boolean())
        s.audio().setMicrophonePermission(it->get<bool>() ? Permission::Granted : Permission::Denied);
    else
        throw DriverError("granted must be true, false or null");
    return json::object();
}

json web(HeadlessSession& s, const json& cmd)
{
    const std::string url = stringField(cmd, "navigate");
    Natives& natives = *s.platform().natives;
    if (!natives.webPage())
        throw DriverError("no web page is open");
    // Stays false unless requestNavigation returns true.
    bool allowed = false;
    guarded("web", [&] { allowed = natives.requestNavigation(url); });
    s.settle();
    // Whether the page is closed is read after settling, since the app may close it in response to
    // the navigation.
    return {{"allowed", allowed}, {"closed", !natives.webPage().has_value()}};
}

// The open web page reports a failed load (what a lost connection or a refused certificate would do).
json webError(HeadlessSession& s, const json& cmd)
{
    const std::string message = optionalString(cmd, "message").value_or("net::ERR_FAILED");
    Natives& natives = *s.platform().natives;
    if (!natives.webPage())
        throw DriverError("no web page is open");
    // Needs an open page, checked above; the reply then tells whether the app closed it over the
    // error.
    natives.reportWebPageError(message);
    s.settle();
    return {{"closed", !natives.webPage().has_value()}};
}

json throwError(HeadlessSession& s, const json& cmd)
{
    const std::string message = optionalString(cmd, "message").value_or("error");
    // Throws inside guarded, as an exception from app code called by openUrl or web would be, so a
    // driver can exercise the app's error handling on demand.
    guarded("touch", [&] { throw std::runtime_error(message); });
    s.settle();
    return json::object();
}

} // namespace

// The handlers share one shape: session and command go in, a JSON reply comes out, and a request
// they refuse ends in a DriverError.
void addActingCommands(DriverCommandTable& t)
{
    t["tap"] = tap;
    t["tapText"] = tapText;
    t["touch"] = touch;
    t["drag"] = drag;
    t["pinch"] = pinch;
    t["type"] = type;
    t["submit"] = submit;
    t["blur"] = blur;
    t["key"] = key;
    t["alert"] = alert;
    t["push"] = push;
    t["pushIds"] = pushIds;
    t["openUrl"] = openUrl;
    t["camera"] = camera;
    t["microphone"] = microphone;
    t["web"] = web;
    t["webError"] = webError;
    t["throw"] = throwError;
}

} // namespace kv
