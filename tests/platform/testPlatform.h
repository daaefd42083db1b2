#pragma once
// A whole backend-free platform for one test: stage 720 x 1280, screen manager, natives, a recording
// console and files on fresh temporary directories. Installed for the guard's lifetime.

#include "platform/core/errors.h"
#include "platform/device/recordingConsole.h"
#include "platform/display/shapes.h"
#include "platform/platform.h"
#include "tests/support/temporaryFolder.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace kv::test {

class TestPlatform {
public:
    TestPlatform()
    {
        for (const char* d : {"res", "docs", "tmp"})
            std::filesystem::create_directories(m_root / d);
        p.stage = std::make_unique<Stage>(720, 1280);
        p.screens = std::make_unique<ScreenManager>(*p.stage);
        p.natives = std::make_unique<Natives>();
        auto console = std::make_unique<RecordingConsole>();
        m_console = console.get();
        p.console = std::move(console);
        p.files =
            std::make_unique<Files>((m_root / "res").string(), (m_root / "docs").string(), (m_root / "tmp").string());
        installPlatform(&p);
    }

    ~TestPlatform()
    {
        p.scheduler.runPosted();
        p.screens.reset();
        p.stage.reset();
        p.natives.reset();
        setUnhandledErrorListener({});
        installPlatform(nullptr);
    }

    TestPlatform(const TestPlatform&) = delete;
    TestPlatform& operator=(const TestPlatform&) = delete;

    Stage& stage() { return *p.stage; }
    ScreenManager& screens() { return *p.screens; }
    Natives& natives() { return *p.natives; }
    RecordingConsole& console() { return *m_console; }
    Scheduler& scheduler() { return p.scheduler; }
    Files& files() { return *p.files; }

    // Lets time pass as the backends do: one frame step at a time, timers first, then the frame.
    // Times are whole frames from the start of the test, so rounding never adds up.
    void advance(double ms)
    {
        const long steps = std::lround(std::ceil(ms / Scheduler::kFrameMs - 1e-9));
        for (long i = 0; i < steps; ++i) {
            ++m_frame;
            p.scheduler.advanceTo(m_frame * Scheduler::kFrameMs);
            p.scheduler.runFrame();
        }
    }
    void frames(int n) { advance(n * Scheduler::kFrameMs); }

    bool touch(TouchPhase phase, double x, double y, int finger = 1)
    {
        TouchEvent e;
        e.phase = phase;
        e.x = x;
        e.y = y;
        e.finger = finger;
        return p.stage->dispatchTouch(e);
    }
    bool tap(double x, double y)
    {
        touch(TouchPhase::Began, x, y);
        return touch(TouchPhase::Ended, x, y);
    }

    Platform p;

private:
    const TemporaryFolder m_folder{"kv-platform"};
    const std::filesystem::path m_root = m_folder.path();
    RecordingConsole* m_console = nullptr;
    long m_frame = 0;
};

// A rectangle with its top-left corner at (x, y).
inline RectShape* addBox(Group& g, double x, double y, double w, double h)
{
    auto* r = g.add<RectShape>(w, h);
    r->setAnchor(0, 0);
    r->setPosition(x, y);
    return r;
}

} // namespace kv::test
