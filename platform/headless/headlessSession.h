#pragma once
// One run of the application on the headless backend: the installed platform with its simulated
// services, and virtual time. A step of time awaits (in real time) the network requests that were in
// flight when it began and delivers their answers, then runs the timers that are due, then one frame.
// A request sent during a step is therefore awaited at the next one.
//
// The driver's input goes in through a surface (drivenSurface.h): the stage itself, or a real window
// made by the factory given to the constructor, which may also put its own natives into the platform.

#include "platform/backend.h"
#include "platform/platform.h"

#include <functional>
#include <memory>
#include <string>

namespace kv {

class SimulatedAudio;
class SimulatedCamera;
class DrivenPush;
class RecordingConsole;
class RecordingAnalytics;
class SyntheticTouch;
class DrivenSurface;
class QtFonts;

class HeadlessSession {
public:
    static constexpr int kNetworkWaitMs = 10000;
    // How long one step waits for the answers in flight: kNetworkWaitMs, or KV_HEADLESS_NETWORK_WAIT_MS
    // behind a slow link (scripts/slow-link), where a photo upload takes longer than that.
    [[nodiscard]] static int networkWaitMs();
    using SurfaceFactory = std::function<std::unique_ptr<DrivenSurface>(HeadlessSession&)>;

    // Without a factory the surface is the stage (StageSurface).
    explicit HeadlessSession(const BackendOptions& options, const SurfaceFactory& makeSurface = {});
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    [[nodiscard]] Platform& platform() { return m_platform; }
    [[nodiscard]] Stage& stage() { return *m_platform.stage; }
    [[nodiscard]] double now() const { return m_platform.scheduler.now(); }

    // Calls startApp, then runs what needs neither time nor the network: posted calls, timers due at the
    // current time and one frame.
    void startUp(const std::function<void()>& startApp);
    // Lets ms of virtual time pass in frame steps; 0 runs one step without moving the clock. Steps in
    // which nothing could happen (no frame listener, posted call, request or push channel, and no timer
    // due) are skipped, so that minutes of an idle screen cost no more than the timers they hold.
    void advance(double ms);
    // Lets ms of virtual time pass at the pace of the real clock, as on a phone: no step waits for an
    // answer; a request stays in flight across steps until it is answered or ends by the HTTP client's
    // own limits (30 s of silence), and a timer such as the poll's silence watch sees the real time a link
    // stayed mute. On a loaded machine the clock catches up in one step rather than falling behind. 0
    // runs one step without moving the clock.
    void advanceInRealTime(double ms);
    // Runs the calls posted by the event just handled (deferred removals, follow-ups) and what the
    // surface's window system queued meanwhile.
    void settle();

    // What the surface shows, as a PNG; returns what went wrong, or "".
    [[nodiscard]] std::string screenshot(const std::string& path);
    // Renders the current frame at the device pixel size into a PNG, as the headless backend shows it.
    [[nodiscard]] std::string renderFrame(const std::string& path);

    [[nodiscard]] const BackendOptions& options() const { return m_options; }
    [[nodiscard]] DrivenSurface& surface() { return *m_surface; }
    [[nodiscard]] const std::shared_ptr<QtFonts>& fonts() const;

    [[nodiscard]] SimulatedAudio& audio() { return *m_audio; }
    [[nodiscard]] SimulatedCamera& camera() { return *m_camera; }
    [[nodiscard]] DrivenPush& push() { return *m_push; }
    [[nodiscard]] RecordingConsole& console() { return *m_console; }
    [[nodiscard]] RecordingAnalytics& analytics() { return *m_analytics; }
    [[nodiscard]] SyntheticTouch& touch() { return *m_touch; }

private:
    void step(double target);
    void liveStep(double target);
    [[nodiscard]] bool isQuiet() const;
    struct QtParts;
    BackendOptions m_options;
    std::vector<std::string> m_ownedDirs; // made for this run when none was given; removed at the end
    Platform m_platform;
    std::unique_ptr<QtParts> m_qt;
    SimulatedAudio* m_audio = nullptr;
    SimulatedCamera* m_camera = nullptr;
    DrivenPush* m_push = nullptr;
    RecordingConsole* m_console = nullptr;
    RecordingAnalytics* m_analytics = nullptr;
    std::unique_ptr<SyntheticTouch> m_touch;
    std::unique_ptr<DrivenSurface> m_surface;
};

} // namespace kv
