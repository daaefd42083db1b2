/*
 * Registers one key listener on the stage for as long as the object lives, or until remove() is
 * called.
 */
#include "ui/overlayBackKey.h"

#include "platform/platform.h"

namespace kv {

OverlayBackKey::OverlayBackKey(std::function<void()> close)
{
    m_id = platform().stage->addKeyListener([close = std::move(close)](const KeyEvent& e) {
        if (e.phase != KeyPhase::Up)
            return true;
        const auto& name = platform().system.info.platformName;
        // On other platforms "back" is still swallowed but closes nothing.
        const bool backCloses = name == "Android" || name == "WinPhone";
        if ((e.keyName == "back" && backCloses) || e.keyName == "deleteBack") {
            platform().natives->setKeyboardFocus(nullptr);
            if (close)
                close();
        }
        return true;
    });
}

OverlayBackKey::~OverlayBackKey()
{
    remove();
}

// May be called repeatedly: the id 0 marks a listener already removed, so the destructor can
// follow an earlier call.
void OverlayBackKey::remove()
{
    if (m_id == 0)
        return;
    if (auto* stage = Stage::current())
        stage->removeKeyListener(m_id);
    m_id = 0;
}

} // namespace kv
