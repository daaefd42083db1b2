#pragma once
// The rating face of an answer, for students: six faces (identifiers smiley0..smiley5) on one spot, one of
// them shown. A tap on it spreads the six into a column; a tap on one chooses it, keeps it shown, writes it
// into globalVars (secilenSmileyID, secilenCevapID) and into the answer record the opening list holds,
// and sends question/answer/like at once, on every choice. The answer of the like touches nothing.

#include "platform/core/lifeGuard.h"
#include "platform/display/geometry.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <memory>
#include <string>

namespace kv {

class Group;
class ImageButton;

class RatingFaces {
public:
    static constexpr int kFaces = 6;
    static constexpr double kGap = 10;
    static constexpr double kMoveMs = 200;

    // rest: the centre of the spot where the faces lie, in parent coordinates.
    RatingFaces(Group& parent, Point rest, std::shared_ptr<nlohmann::json> answer);

    [[nodiscard]] bool isOpen() const { return m_open; }
    [[nodiscard]] int shownFace() const { return m_shown; }
    // Folds the column back without a choice and shows the face of secilenSmileyID again.
    void closeMenu();

private:
    void tapped(int face);
    void open();
    void choose(int face);
    void fold(int keep);
    void sendLike(int face);

    std::array<ImageButton*, kFaces> m_faces{};
    Point m_rest;
    std::shared_ptr<nlohmann::json> m_answer;
    int m_shown = 0;
    bool m_open = false;
    LifeGuard m_life;
};

} // namespace kv
