#pragma once
// Starts the demo screen on a fresh headless backend for one test, and speaks driver commands to it.

#include "demoScreens.h"

#include "platform/headless/headlessBackend.h"
#include "platform/platform.h"
#include "tests/support/temporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace kv::demo {

// One resource directory per test process, removed when the process ends.
inline std::string demoResourceDir()
{
    static const test::TemporaryFolder dir("kovalen-headless-test");
    return dir.path().string();
}

struct DemoRun {
    std::unique_ptr<HeadlessBackend> backend;

    explicit DemoRun(int screenWidth = 720, int screenHeight = 1280, const std::function<void()>& alsoAtStart = {})
    {
        demoLog() = {};
        BackendOptions options;
        options.resourceDir = demoResourceDir();
        options.screenWidth = screenWidth;
        options.screenHeight = screenHeight;
        backend = std::make_unique<HeadlessBackend>(options);
        writeDemoAssets(options.resourceDir);
        backend->run([&] {
            registerDemoScreens(*platform().screens);
            platform().screens->gotoScreen("demoPage");
            if (alsoAtStart)
                alsoAtStart();
        });
    }

    nlohmann::json send(const nlohmann::json& cmd) { return backend->driver().execute(cmd); }

    // A command that must succeed; the failure message shows the command and the answer.
    nlohmann::json ok(const nlohmann::json& cmd)
    {
        nlohmann::json reply = send(cmd);
        EXPECT_EQ(reply.value("ok", false), true) << cmd.dump() << " -> " << reply.dump();
        return reply;
    }

    Platform& platform() { return backend->platform(); }
};

} // namespace kv::demo
