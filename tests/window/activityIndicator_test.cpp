// The activity indicator in the real window: while an upload goes, how much has gone stands under the
// turning arc ("%42"); a request without progress shows the arc alone.
#include "tests/window/windowFixture.h"

#include "platform/platform.h"
#include "platform/qt/qtWindow.h"

#include <QImage>

namespace kv::test {
namespace {

// White pixels in the band under the arc, where the figure goes.
int whiteUnderTheArc(WindowHarness& app)
{
    const QImage shot = app.window().grab().toImage();
    const int d = std::max(24, std::min(shot.width(), shot.height()) / 10);
    const int top = shot.height() / 2 + d / 2 + d / 8, bottom = std::min(shot.height(), top + d);
    int white = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = shot.width() / 4; x < shot.width() * 3 / 4; ++x)
            if (const QColor c = shot.pixelColor(x, y); c.red() > 230 && c.green() > 230 && c.blue() > 230)
                ++white;
    return white;
}

TEST(ActivityIndicator, AnUploadsProgressStandsUnderTheArcAndGoesWithIt)
{
    auto app = openHomeWindow("3");
    Natives& natives = *app->platform().natives;
    natives.setActivityIndicator(true);
    app->settle();
    const int plain = whiteUnderTheArc(*app);
    natives.setActivityProgress(42);
    app->settle();
    EXPECT_GT(whiteUnderTheArc(*app), plain + 50) << "no figure under the arc";
    app->screenshot("upload-progress");
    natives.setActivityIndicator(false);
    natives.setActivityIndicator(true);
    app->settle();
    EXPECT_LE(whiteUnderTheArc(*app), plain + 10) << "the next request shows the last one's figure";
    natives.setActivityIndicator(false);
}

} // namespace
} // namespace kv::test
