#include "ui/loadingSpinner.h"

namespace kv {

std::vector<Rect> loadingSheetFrames()
{
    constexpr int kFrames = 31, kPerRow = 5;
    constexpr double kW = 101, kH = 99;
    std::vector<Rect> frames;
    frames.reserve(kFrames);
    for (int i = 0; i < kFrames; ++i)
        frames.push_back({(i % kPerRow) * kW, (i / kPerRow) * kH, kW, kH});
    return frames;
}

SpriteObject* addLoadingSpinner(Group& parent, double x, double y, double scale)
{
    SpriteSequence spin;
    spin.name = "loading";
    spin.start = 1;
    spin.count = 31;
    spin.time = 1000;
    spin.loopCount = 0;
    auto* sprite = parent.add<SpriteObject>(kLoadingSheet, loadingSheetFrames(), std::vector<SpriteSequence>{spin});
    sprite->setSequence("loading");
    sprite->setScale(scale);
    sprite->setPosition(x, y);
    sprite->play();
    return sprite;
}

} // namespace kv
