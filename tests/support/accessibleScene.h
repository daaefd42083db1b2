#pragma once
// The scene as a screen reader reads it on the headless backend: platform/access's nodes, with the
// pictures of the asset set named by the manifest as the real window names them.

#include "platform/access/accessibleScene.h"
#include "platform/access/pictureNames.h"
#include "platform/display/displayObject.h"
#include "platform/display/stage.h"
#include "platform/platform.h"
#include "tests/support/appHarness.h"

#include <memory>
#include <string>
#include <vector>

namespace kv::test {

inline std::vector<AccessibleNode> readScene(AppHarness& app)
{
    auto pictures = std::make_shared<PictureNames>(*app.platform().files);
    setAccessibleNameLookup([pictures](const DisplayObject& obj) { return pictures->nameOf(obj); });
    auto nodes = accessibleNodes(*app.platform().stage);
    setAccessibleNameLookup({}); // the lookup holds this run's files, which go with the harness
    return nodes;
}

// "id: role" of every control that a screen reader would announce without a name.
inline std::vector<std::string> unnamedControls(const std::vector<AccessibleNode>& nodes)
{
    std::vector<std::string> unnamed;
    for (const AccessibleNode& n : nodes) {
        if ((n.isControl() || n.kind == AccessibleKind::Dialog) && n.name.empty())
            unnamed.push_back(n.object->id().empty() ? "(no id)" : n.object->id());
    }
    return unnamed;
}

inline const AccessibleNode* nodeWithId(const std::vector<AccessibleNode>& nodes, const std::string& id)
{
    for (const AccessibleNode& n : nodes) {
        if (n.object->id() == id)
            return &n;
    }
    return nullptr;
}

inline const AccessibleNode* nodeNamed(const std::vector<AccessibleNode>& nodes, const std::string& name)
{
    for (const AccessibleNode& n : nodes) {
        if (n.name == name)
            return &n;
    }
    return nullptr;
}

} // namespace kv::test
