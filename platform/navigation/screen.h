#pragma once
// A screen or overlay of the application. The screen manager creates it from its registered factory,
// calls create() with its view and the parameters of the screen change, and then the show and hide
// phases. After did-hide a screen is destroyed, unless keepWhenHidden() answers true (screens that stay
// in memory while a sub-screen of theirs is visited).

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace kv {

class Group;

enum class Phase { Will, Did };

class Screen {
public:
    virtual ~Screen() = default;

    virtual void create(Group& view, const nlohmann::json& params) = 0;
    // Called again when a kept screen is shown again; params are those of the new screen change.
    virtual void show(Phase, const nlohmann::json& /*params*/) {}
    virtual void hide(Phase) {}
    virtual void destroy() {}

    [[nodiscard]] virtual bool keepWhenHidden() const { return false; }

    [[nodiscard]] const std::string& name() const { return m_name; }
    [[nodiscard]] Group* view() const { return m_view; }

private:
    friend class ScreenManager;
    std::string m_name;
    Group* m_view = nullptr;
};

} // namespace kv
