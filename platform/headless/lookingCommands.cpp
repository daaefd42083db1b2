// The driver commands that move time and read the scene and the simulated device.

#include "platform/device/consoleAnalytics.h"
#include "platform/device/recordingConsole.h"
#include "platform/headless/driverCommands.h"
#include "platform/headless/headlessSession.h"
#include "platform/headless/sceneQuery.h"
#include "platform/headless/simulatedAudio.h"
#include "platform/headless/simulatedCamera.h"
#include "platform/native/nativeField.h"

using nlohmann::json;

namespace kv {

namespace {

// An empty name becomes JSON null, so a client tests for null to learn that there is no scene,
// overlay or playing sound.
json nameOrNull(const std::string& name)
{
    return name.empty() ? json(nullptr) : json(name);
}

// A missing ms counts as 0, which still runs one step without moving the clock. The reply gives
// the time after the steps: 250 ms from 1000 answers 1250.
json advance(HeadlessSession& s, const json& cmd)
{
    const double ms = numberField(cmd, "ms", 0);
    if (ms < 0)
        throw DriverError("ms must not be negative");
    // Only the JSON literal true selects real time; 1 or "true" falls through to virtual time. The
    // contains test must come first, because operator[] on a const object requires the key to
    // exist.
    if (cmd.contains("realTime") && cmd["realTime"] == true)
        s.advanceInRealTime(ms);
    else
        s.advance(ms);
    return {{"now", s.now()}};
}

// Reads the current state without running a step, so posted calls and due timers stay pending
// until a command that moves time or settles the session.
json state(HeadlessSession& s, const json&)
{
    Platform& p = s.platform();
    // Starts as an array, so that no open alerts gives [] and not null.
    json alerts = json::array();
    for (const auto& a : p.natives->openAlerts())
        alerts.push_back({{"title", a.title}, {"message", a.message}, {"buttons", a.buttons}});
    // Stays null unless the app is waiting for a picture; webPage below follows the same pattern.
    json capture = nullptr;
    if (const auto& pending = s.camera().pending())
        capture = {{"source", pending->source == CaptureSource::Camera ? "camera" : "library"},
                   {"file", pending->fileName}};
    json web = nullptr;
    if (const auto& page = p.natives->webPage())
        web = {{"file", page->file}, {"dir", page->baseDir}};
    const auto& notice = p.natives->notice();
    return {{"now", s.now()},
            {"scene", nameOrNull(p.screens->currentName())},
            {"previous", nameOrNull(p.screens->previousName())},
            {"overlay", nameOrNull(p.screens->overlayName())},
            {"activity", p.natives->isActivityIndicatorOn()},
            {"alerts", alerts},
            {"notice", notice ? json(*notice) : json(nullptr)},
            {"banner", p.natives->banner() ? json(*p.natives->banner()) : json(nullptr)},
            {"capture", capture},
            {"webPage", web},
            {"multitouch", s.stage().isMultitouch()}};
}

// Hidden objects are found too, so a client can tell an absent object from one that is there but
// not visible. Absence is an ordinary reply here, whereas the field command fails on it.
json find(HeadlessSession& s, const json& cmd)
{
    const std::string id = stringField(cmd, "id");
    DisplayObject* obj = topmostWithId(s.stage(), id, s.stage(), false);
    if (!obj)
        return {{"found", false}, {"visible", false}};
    // The reported bounds are not taken from the visible part, which only decides the visible
    // flag.
    const Rect b = obj->contentBounds();
    json reply = {{"found", true},
                  {"visible", visiblePart(*obj, s.stage()).has_value()},
                  {"alpha", obj->effectiveAlpha()},
                  {"bounds", {b.x, b.y, b.width, b.height}}};
    // The text key is left out when the object has no text to show, which differs from an empty
    // string.
    if (const auto text = shownText(*obj))
        reply["text"] = *text;
    return reply;
}

json texts(HeadlessSession& s, const json&)
{
    const ScreenManager& screens = *s.platform().screens;
    // Either screen may be missing. Both views go into one call, so their texts are put in a
    // single reading order, not listed screen by screen.
    std::vector<const Group*> roots;
    if (Screen* current = screens.current())
        roots.push_back(current->view());
    if (Screen* overlay = screens.overlay())
        roots.push_back(overlay->view());
    std::vector<std::string> shown = readableTexts(roots, s.stage());
    // The offline banner lies across the top of every screen, above everything else.
    if (const auto& banner = s.platform().natives->banner())
        shown.insert(shown.begin(), *banner);
    return {{"texts", shown}};
}

json field(HeadlessSession& s, const json& cmd)
{
    const std::string id = stringField(cmd, "id");
    // The cast applies to the topmost object with the id, so an unknown id and an object of
    // another type end in the same error. Visibility is reported, not required.
    auto* f = dynamic_cast<NativeField*>(topmostWithId(s.stage(), id, s.stage(), false));
    if (!f)
        throw DriverError("no text field with id " + id);
    return {{"text", f->text()},
            {"visible", visiblePart(*f, s.stage()).has_value()},
            {"alpha", f->effectiveAlpha()},
            {"secure", f->isSecure()},
            {"focused", f->isFocused()},
            {"editable", f->isEditable()},
            {"placeholder", f->placeholder()},
            {"multiline", f->isMultiline()}};
}

json console(HeadlessSession& s, const json&)
{
    return {{"lines", s.console().takeLines()}};
}

json analytics(HeadlessSession& s, const json&)
{
    json events = json::array();
    for (const auto& e : s.analytics().takeEvents())
        events.push_back({{"category", e.category}, {"action", e.action}, {"label", e.label}});
    return {{"screens", s.analytics().takeScreens()}, {"events", events}};
}

// Recording and playback are tracked separately, so the reply carries both.
json sound(HeadlessSession& s, const json&)
{
    const SimulatedAudio& a = s.audio();
    return {{"recording", a.isRecording()}, {"playing", nameOrNull(a.playing())}, {"paused", a.isPaused()}};
}

json screenshot(HeadlessSession& s, const json& cmd)
{
    const std::string path = stringField(cmd, "path");
    // The session reports failure as a non-empty string; throwing it turns it into the error
    // reply. Success adds no fields of its own.
    if (const std::string error = s.screenshot(path); !error.empty())
        throw DriverError(error);
    return json::object();
}

} // namespace

// The keys are the command names clients send. Assigning by key replaces an entry already stored
// under the same name, so names must be unique across everything that fills the table.
void addLookingCommands(DriverCommandTable& t)
{
    t["advance"] = advance;
    t["state"] = state;
    t["find"] = find;
    t["texts"] = texts;
    t["field"] = field;
    t["console"] = console;
    t["analytics"] = analytics;
    t["sound"] = sound;
    t["screenshot"] = screenshot;
}

} // namespace kv
