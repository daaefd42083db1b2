/*
 * Each check queries the platform afresh and keeps no result, so every failed call shows its
 * notice again.
 */
#include "ui/soundDevices.h"

#include "platform/platform.h"

namespace kv {

bool microphoneAvailable()
{
    if (platform().audio->hasMicrophone())
        return true;
    platform().natives->showNotice(kNoMicrophone);
    return false;
}

bool soundOutputAvailable()
{
    if (platform().audio->hasSoundOutput())
        return true;
    platform().natives->showNotice(kNoSoundOutput);
    return false;
}

} // namespace kv
