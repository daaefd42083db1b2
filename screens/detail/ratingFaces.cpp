#include "screens/detail/ratingFaces.h"

#include "app/globals.h"
#include "app/jsonRead.h"
#include "app/serviceRequest.h"
#include "platform/core/console.h"
#include "platform/display/tween.h"
#include "platform/widget/imageButton.h"

namespace kv {

namespace {

// The face a record holds, or the first face when it holds none a face could show.
int faceOf(const nlohmann::json& answer)
{
    const auto n = wholeNumberOf(objectOf(answer, "like"), "smileID");
    return n && *n >= 0 && *n < RatingFaces::kFaces ? static_cast<int>(*n) : 0;
}

TweenSpec move(std::optional<double> y, double alpha)
{
    TweenSpec t;
    t.y = y;
    t.alpha = alpha;
    t.time = RatingFaces::kMoveMs;
    return t;
}

} // namespace

RatingFaces::RatingFaces(Group& parent, Point rest, std::shared_ptr<nlohmann::json> answer)
    : m_rest(rest), m_answer(std::move(answer))
{
    for (int k = 0; k < kFaces; ++k) {
        const std::string image = "images/smiley/" + std::to_string(k) + ".png";
        ImageButtonSpec setup;
        setup.id = "smiley" + std::to_string(k);
        setup.defaultImage = image;
        setup.overImage = image;
        setup.onRelease = [this, k](const TouchEvent&) { tapped(k); };
        auto* face = parent.add<ImageButton>(std::move(setup));
        face->setPosition(rest.x - face->width() / 2, rest.y - face->height() / 2);
        face->setAlpha(0);
        m_faces[static_cast<std::size_t>(k)] = face;
    }
    // All transparent, then the face of the record (secilenSmileyID was set from it when the detail was
    // built): a transparent face takes no touches.
    m_shown = faceOf(*m_answer);
    m_faces[static_cast<std::size_t>(m_shown)]->setAlpha(1);
    m_faces[static_cast<std::size_t>(m_shown)]->toFront();
}

void RatingFaces::tapped(int face)
{
    addAction("puanlaEvent");
    if (m_open)
        choose(face);
    else if (face == m_shown)
        open();
}

void RatingFaces::open()
{
    m_open = true;
    for (int k = 0; k < kFaces; ++k) {
        ImageButton* face = m_faces[static_cast<std::size_t>(k)];
        Tweens::cancelAll(face);
        const double top = m_rest.y - face->height() / 2 - k * (face->height() + kGap);
        Tweens::to(face, move(top, 1));
    }
}

void RatingFaces::fold(int keep)
{
    m_open = false;
    for (int k = 0; k < kFaces; ++k) {
        ImageButton* face = m_faces[static_cast<std::size_t>(k)];
        Tweens::cancelAll(face);
        Tweens::to(face, move(m_rest.y - face->height() / 2, k == keep ? 1.0 : 0.0));
    }
    m_faces[static_cast<std::size_t>(keep)]->toFront();
    m_shown = keep;
}

void RatingFaces::choose(int face)
{
    fold(face);
    auto& vars = globalVars();
    vars.secilenSmileyID = face;
    vars.secilenCevapID = idOf(*m_answer, "answerID");
    // The list that opened the detail holds this very record: it shows the new face without a reload.
    nlohmann::json like = objectOf(*m_answer, "like");
    like["smileID"] = face;
    (*m_answer)["like"] = std::move(like);
    sendLike(face);
}

void RatingFaces::closeMenu()
{
    if (m_open)
        fold(m_shown); // the face of secilenSmileyID: the last choice, or the record's
}

void RatingFaces::sendLike(int face)
{
    ServiceRequest::post("question/answer/like",
                         {{"answerID", idOf(*m_answer, "answerID")}, {"smileID", std::to_string(face)}})
        .withoutIndicator()
        .named("question/answer/like")
        .onSuccess([](const ServiceAnswer&) { consoleLine("question/answer/like: puan kaydedildi"); })
        .onRefusal([](const ServiceAnswer& a) {
            consoleLine("question/answer/like: " + a.firstError().value_or("reddedildi"));
        })
        .send();
}

} // namespace kv
