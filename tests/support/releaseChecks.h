#pragma once
// What every control a finger presses must do (platform/widget/pressable.h), checked the same way on each
// screen: a finger dragged from it (in a scroll view, the view scrolls) or slid off its end does nothing;
// one lifted over it acts.
//
//     expectActsOnlyWhenReleasedOverIt(*app, "dersSecBtn", [&] { return pickerIsOpen(); });

#include "tests/support/driverCalls.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kv::test {

// `acted` tells whether the control has done what it does yet.
inline void expectActsOnlyWhenReleasedOverIt(DriverCalls& app, const std::string& id,
                                             const std::function<bool()>& acted)
{
    const auto settle = [&](double ms) { app.command({{"cmd", "advance"}, {"ms", ms}}); };
    const double width = app.find(id)["bounds"][2].get<double>();
    app.pressAndMove(id, 0, -150);
    settle(1500); // a scroll it handed the finger to comes to rest
    EXPECT_FALSE(acted()) << id << ": dragged up from it";
    app.pressAndMove(id, width, 0); // past its right end
    settle(400);
    EXPECT_FALSE(acted()) << id << ": slid off it";
    app.command({{"cmd", "tap"}, {"id", id}});
    settle(400);
    EXPECT_TRUE(acted()) << id << ": lifted over it";
}

} // namespace kv::test
