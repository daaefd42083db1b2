#pragma once
// What the pictures of the asset set say, for assistive technology: the "name" of each image in the asset
// manifest (copied into the resource directory as manifest.json), read on first use. A button drawn from
// a picture that reads "GİRİŞ YAP" is named "GİRİŞ YAP"; an info page drawn as one picture reads its text.

#include <memory>
#include <string>

namespace kv {

class DisplayObject;
class Files;

class PictureNames {
public:
    explicit PictureNames(const Files& files) : m_files(files) {}
    // The name of an image, or of the first named image inside a group (a button shows its default image
    // first); "" when none is named.
    [[nodiscard]] std::string nameOf(const DisplayObject& obj);

private:
    [[nodiscard]] std::string nameOfPath(const std::string& resourcePath);
    const Files& m_files;
    struct Table;
    std::shared_ptr<Table> m_table; // loaded on first use: only assistive technology ever asks
};

} // namespace kv
