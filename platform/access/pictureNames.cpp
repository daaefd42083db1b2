/*
 * Turns a drawn object into the text assistive technology reads for it. The search goes down
 * through groups to the images, and the path of a resource image is looked up in a table built
 * from the manifest. The first path lookup fills that table and later ones reuse it, so a manifest
 * changed afterwards is not noticed.
 */
#include "platform/access/pictureNames.h"

#include "platform/device/files.h"
#include "platform/display/group.h"
#include "platform/display/shapes.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>

namespace kv {

struct PictureNames::Table {
    std::map<std::string, std::string> names;
};

std::string PictureNames::nameOf(const DisplayObject& obj)
{
    if (obj.kind() == ObjectKind::Image) {
        const auto& image = static_cast<const ImageObject&>(obj);
        return image.baseDir() == BaseDir::Resource ? nameOfPath(image.path()) : std::string{};
    }
    if (obj.kind() == ObjectKind::Group) {
        // Depth first, in child order: a nested group is searched to its end before its next
        // sibling, and an image without a name does not stop the search.
        for (const auto& child : static_cast<const Group&>(obj).children()) {
            std::string name = nameOf(*child);
            if (!name.empty())
                return name;
        }
    }
    return {};
}

std::string PictureNames::nameOfPath(const std::string& resourcePath)
{
    if (!m_table) {
        m_table = std::make_shared<Table>();
        const auto text = m_files.readText("manifest.json", BaseDir::Resource);
        // A missing or malformed manifest parses to a discarded value, which is no object; the
        // table then stays empty and is not read again.
        const auto manifest = nlohmann::json::parse(text.value_or(""), nullptr, false);
        const auto resources = manifest.is_object() ? manifest.find("resources") : manifest.end();
        if (resources != manifest.end() && resources->is_array()) {
            for (const auto& entry : *resources) {
                if (!entry.is_object())
                    continue;
                const auto path = entry.find("path"), name = entry.find("name");
                if (path != entry.end() && path->is_string() && name != entry.end() && name->is_string())
                    m_table->names[path->get<std::string>()] = name->get<std::string>();
            }
        }
    }
    const auto it = m_table->names.find(resourcePath);
    return it == m_table->names.end() ? std::string{} : it->second;
}

} // namespace kv
