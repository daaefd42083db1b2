#pragma once
// Draws the demo pictures (question photos, offer tiles, ranking pictures) as JPEG bytes.
// Text needs a QGuiApplication (the offscreen platform is enough); main creates one before seeding.
#include <string>

namespace kv {

struct PictureSpec {
    int width = 800;
    int height = 600;
    std::string title;
    std::string subtitle;
    int red = 40, green = 183, blue = 175;
};

class PictureMaker {
public:
    // A card with a coloured band, a big title and a line under it.
    [[nodiscard]] static std::string banner(const PictureSpec& setup);
    // A sheet of squared paper with a handwritten-looking exercise, like a phone photo of homework.
    [[nodiscard]] static std::string homework(const PictureSpec& setup);
};

} // namespace kv
