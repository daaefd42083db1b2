/*
 * Readies the sign-in state, sends the handshake, then lays out the splash picture centred on the
 * stage. The stored token is handed on before the handshake goes out.
 */
#include "app/splashPage.h"

#include "app/globals.h"
#include "app/handshake.h"
#include "app/headerSet.h"
#include "app/jsonRead.h"
#include "app/userDataFile.h"
#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "platform/platform.h"

namespace kv {

void SplashPage::create(Group& view, const nlohmann::json& /*params*/)
{
    auto& g = globals();
    globalVars().cacheResimID = 1;
    g.userData = nlohmann::json::object();

    // A file that is not a JSON object is treated as missing: it is replaced by a fresh one.
    if (const auto stored = loadUserData()) {
        // Only the token is taken from the stored record; g.userData stays the empty object set
        // above.
        if (const auto* token = field(*stored, "token"))
            setOldToken(idText(*token));
    } else {
        saveFirstRunUserData();
        g.userData = {{"token", ""}, {"userInfo", nlohmann::json::object()}};
    }

    sendHandshake();

    const auto& stage = *platform().stage;
    const Rect area = stage.actualContentArea();
    auto* image = view.add<ImageObject>("images/kovalen-SplashScreen.jpg");
    const Size natural = image->contentSize();
    const double width = area.isEmpty() ? stage.contentWidth() : area.width;
    // Height follows the picture's proportions: 1000x2000 at width 500 becomes 500x1000. A picture
    // without a width is left unscaled, which avoids dividing by zero.
    if (natural.width > 0)
        image->setSize(width, width * natural.height / natural.width);
    image->setPosition(stage.contentWidth() / 2, stage.contentHeight() / 2);
}

} // namespace kv
