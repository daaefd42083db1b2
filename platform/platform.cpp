/*
 * Keeps one non-owning pointer to the installed platform, which the accessors hand out and the two
 * console helpers test first, so they can be called while none is installed.
 */
#include "platform/platform.h"

#include "platform/core/console.h"

#include <cmath>
#include <iostream>

namespace kv {

namespace {
Platform* g_platform = nullptr;
}

Platform& platform()
{
    return *g_platform;
}

Platform* installedPlatform()
{
    return g_platform;
}

void installPlatform(Platform* p)
{
    g_platform = p;
}

void consoleLine(const std::string& line)
{
    if (g_platform && g_platform->console)
        g_platform->console->write(line);
    else
        std::cerr << "kovalen: " << line << '\n';
}

void routineConsoleLine(const std::string& line)
{
    // Without a console the line is dropped, where consoleLine falls back to stderr.
    if (g_platform && g_platform->console)
        g_platform->console->writeRoutine(line);
}

Size Platform::contentAreaFor(int pixelWidth, int pixelHeight)
{
    const double a = static_cast<double>(pixelHeight) / pixelWidth;
    // 1000 by 2000 pixels gives a = 2, so 720 by 1440; 1024 by 1280 gives 1.25, so 1024 by 1280.
    const double width = a > 1.5 ? 720 : std::ceil(1280 / a);
    const double height = a < 1.5 ? 1280 : std::ceil(720 * a);
    return {width, height};
}

} // namespace kv
