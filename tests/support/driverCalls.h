#pragma once
// What a test asks of a running app, in the driver's own words, for both the in-process AppHarness and
// the end-to-end DrivenClient: each of them only says how one command reaches the app (command()).
//
//     EXPECT_TRUE(app.isShown("loginBtn"));
//     app.fill("telNoText", "5551112233");
//     EXPECT_EQ(app.topAlert().value("title", ""), "Uyarı");

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace kv::test {

class DriverCalls {
public:
    virtual ~DriverCalls() = default;

    // One driver command; the reply as it came.
    virtual nlohmann::json command(const nlohmann::json& command) = 0;

    [[nodiscard]] std::string scene()
    {
        const auto s = command({{"cmd", "state"}});
        const auto it = s.find("scene");
        return it != s.end() && it->is_string() ? it->get<std::string>() : std::string();
    }

    // The driver's find: found, visible, alpha, bounds, text.
    [[nodiscard]] nlohmann::json find(const std::string& id) { return command({{"cmd", "find"}, {"id", id}}); }
    // Whether the object exists and is effectively visible.
    [[nodiscard]] bool isShown(const std::string& id)
    {
        const auto reply = find(id);
        return reply.value("found", false) && reply.value("visible", false);
    }
    [[nodiscard]] bool isVisible(const std::string& id) { return isShown(id); }
    // The text of a text object or labelled button ("" when it has none).
    [[nodiscard]] std::string text(const std::string& id) { return find(id).value("text", std::string()); }
    // Every effectively visible string of the scene, in drawing order.
    [[nodiscard]] std::vector<std::string> texts()
    {
        const auto reply = command({{"cmd", "texts"}});
        std::vector<std::string> out;
        if (const auto it = reply.find("texts"); it != reply.end() && it->is_array())
            for (const auto& t : *it)
                if (t.is_string())
                    out.push_back(t.get<std::string>());
        return out;
    }
    [[nodiscard]] bool showsText(const std::string& wanted)
    {
        const auto all = texts();
        return std::find(all.begin(), all.end(), wanted) != all.end();
    }

    // Open alerts, oldest first: {title, message, buttons}.
    [[nodiscard]] std::vector<nlohmann::json> alerts()
    {
        const auto s = command({{"cmd", "state"}});
        std::vector<nlohmann::json> out;
        if (const auto it = s.find("alerts"); it != s.end() && it->is_array())
            out.assign(it->begin(), it->end());
        return out;
    }
    // The newest alert; fails the test when there is none.
    [[nodiscard]] nlohmann::json topAlert()
    {
        const auto all = alerts();
        if (all.empty()) {
            ADD_FAILURE() << "no alert open";
            return nlohmann::json::object();
        }
        return all.back();
    }
    nlohmann::json pressAlert(const std::string& button)
    {
        return expectOk(command({{"cmd", "alert"}, {"button", button}}), "alert " + button);
    }

    // What a native field holds now.
    [[nodiscard]] std::string fieldText(const std::string& id)
    {
        const auto reply = expectOk(command({{"cmd", "field"}, {"id", id}}), "field " + id);
        return reply.value("text", std::string());
    }
    // Types into a field and takes the focus away, as a user leaving the field (screens check a field
    // when it loses the focus).
    void fill(const std::string& id, const std::string& value)
    {
        expectOk(command({{"cmd", "type"}, {"id", id}, {"text", value}}), "type " + id);
        command({{"cmd", "blur"}});
    }
    // A key down and up; the reply's "consumed" says what the app did with each.
    nlohmann::json key(const std::string& name) { return command({{"cmd", "key"}, {"name", name}}); }

    // One raw touch (phase "began", "moved", "ended", "cancelled") at a point in content units.
    nlohmann::json touch(const std::string& phase, double x, double y)
    {
        return command({{"cmd", "touch"}, {"phase", phase}, {"x", x}, {"y", y}});
    }
    // A finger down and up at a point, whatever is there.
    void touchAt(double x, double y)
    {
        touch("began", x, y);
        touch("ended", x, y);
    }
    // Down at the centre of an object, a move by (dx, dy), up there: a finger that wanders.
    void pressAndMove(const std::string& id, double dx, double dy)
    {
        const auto bounds = find(id).value("bounds", nlohmann::json::array());
        if (!bounds.is_array() || bounds.size() != 4) {
            ADD_FAILURE() << "no bounds for " << id;
            return;
        }
        const double x = bounds[0].get<double>() + bounds[2].get<double>() / 2;
        const double y = bounds[1].get<double>() + bounds[3].get<double>() / 2;
        touch("began", x, y);
        touch("moved", x + dx, y + dy);
        touch("ended", x + dx, y + dy);
    }

protected:
    static nlohmann::json expectOk(nlohmann::json reply, const std::string& what)
    {
        EXPECT_TRUE(reply.is_object() && reply.value("ok", false)) << what << " -> " << reply.dump();
        return reply;
    }
};

} // namespace kv::test
