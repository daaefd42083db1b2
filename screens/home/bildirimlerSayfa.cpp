#include "screens/home/bildirimlerSayfa.h"

#include "app/globals.h"
#include "app/jsonRead.h"
#include "app/routing.h"
#include "app/serviceAccess.h"
#include "platform/display/stage.h"
#include "platform/display/tween.h"
#include "platform/native/nativeField.h"
#include "platform/platform.h"
#include "ui/headerBar.h"

#include <cmath>

namespace kv {

namespace {

constexpr double kListTop = 130;
constexpr double kRowHeight = 150;
constexpr double kHandOverDistance = 10;
const Color kWhite{1, 1, 1, 1};
const Color kPressed = Color::rgb255(255, 254, 239);
const Color kLightGrey = Color::rgb255(170, 172, 175);
const Color kSeparator = Color::rgb255(225, 226, 228);

void fadeOutContactFields()
{
    auto& g = globals();
    for (NativeField* f : {g.adSoyadTextIletisim, g.emailTextletisim, g.gsmNoTextIletisim, g.aciklamaTextIletisim}) {
        if (!f)
            continue;
        TweenSpec fade;
        fade.alpha = 0.0;
        fade.time = 200;
        Tweens::to(f, fade);
    }
}

} // namespace

BildirimlerSayfa::BildirimlerSayfa() : AppScreen("/bildirimler") {}

BildirimlerSayfa::~BildirimlerSayfa()
{
    *m_life = false;
}

void BildirimlerSayfa::onCreate(Group& view, const nlohmann::json& /*params*/)
{
    HeaderBarOptions header;
    header.onBack = [this] {
        // The contact form's native entries would otherwise show over the home screen.
        fadeOutContactFields();
        geriBtnReleased();
    };
    const HeaderBarParts parts = buildHeaderBar(view, std::move(header));
    m_panelWidth = parts.card ? parts.card->width() : platform().stage->contentWidth() / 1.1;

    const auto& stage = *platform().stage;
    const Rect area = stage.actualContentArea();
    ScrollViewSpec setup;
    setup.width = m_panelWidth;
    setup.height = area.y + area.height - kListTop;
    m_list = view.add<ScrollView>(setup);
    m_list->setAnchor(0, 0);
    m_list->setPosition((stage.contentWidth() - m_panelWidth) / 2, kListTop);

    std::weak_ptr<bool> life = m_life;
    getPath("user/notification/list", [this, life](const ServiceAnswer& answer) {
        platform().natives->setActivityIndicator(false);
        if (const auto l = life.lock(); l && *l)
            onList(answer);
    });
    platform().natives->setActivityIndicator(true);
}

void BildirimlerSayfa::sahneGeriGit()
{
    gotoHomeOfRole({Effect::SlideFromLeft, 400, nlohmann::json::object()});
}

void BildirimlerSayfa::onList(const ServiceAnswer& answer)
{
    if (answer.networkError) {
        consoleLine("bildirimlerSayfa: user/notification/list bağlantı hatası");
        return;
    }
    const nlohmann::json& rows = arrayOf(answer.record(), "data");
    if (rows.empty()) {
        TextStyle style{"fonts/Roboto-Regular.ttf", 30, Color{0, 0, 0, 1}, TextAlign::Center};
        auto* empty = m_list->content().add<TextObject>("Görüntülenecek bildirim bulunamadı.", style, m_panelWidth - 40);
        empty->setAnchor(0.5, 0);
        empty->setPosition(m_panelWidth / 2, 30);
        return;
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        addRow(static_cast<int>(i) + 1, rows[i], i + 1 == rows.size());
    m_list->setScrollHeight(m_rowsHeight + 200);
}

void BildirimlerSayfa::addRow(int number, const nlohmann::json& record, bool last)
{
    const bool unread = textOf(record, "unread") == "1";
    auto* row = m_list->content().add<Group>();
    row->setId("bildirim-" + std::to_string(number));
    row->setPosition(0, m_rowsHeight);

    auto* card = row->add<RectShape>(m_panelWidth, kRowHeight);
    card->setAnchor(0, 0);
    card->setFill(kWhite);

    auto* icon = row->add<ImageObject>(unread ? "images/bildirimlerSayfa/bildirimicon.png"
                                              : "images/bildirimlerSayfa/bildirimiconPasif.png",
                                       80, 80);
    icon->setPosition(70, kRowHeight / 2);

    const double textLeft = 130;
    const double textWidth = m_panelWidth - textLeft - 70;
    TextStyle titleStyle{unread ? "fonts/Roboto-Regular.ttf" : "fonts/Roboto-Light.ttf", 30, Color{0, 0, 0, 1},
                         TextAlign::Left};
    auto* title = row->add<TextObject>(textOf(record, "title"), titleStyle, textWidth);
    title->setAnchor(0, 0);
    title->setPosition(textLeft, 35);

    TextStyle agoStyle{"fonts/Roboto-Light.ttf", 20, kLightGrey, TextAlign::Left};
    auto* ago = row->add<TextObject>(textOf(record, "createdDateAgo"), agoStyle);
    ago->setAnchor(0, 0);
    ago->setPosition(textLeft, title->y() + title->height() + 8);

    auto* arrow = row->add<ImageObject>("images/bildirimlerSayfa/okicon.png", 24, 40);
    arrow->setPosition(m_panelWidth - 40, kRowHeight / 2);

    // A long title makes its row taller; the card and the separator follow it.
    const double height = std::max(kRowHeight, ago->y() + ago->height() + 30);
    card->setSize(m_panelWidth, height);
    icon->setY(height / 2);
    arrow->setY(height / 2);
    if (!last) {
        auto* line = row->add<RectShape>(m_panelWidth - 100, 2);
        line->setId("bildirimAyrac");
        line->setAnchor(0.5, 1);
        line->setPosition(m_panelWidth / 2, height);
        line->setFill(kSeparator);
    }
    m_rowsHeight += height;

    const nlohmann::json kept = {{"title", record.value("title", nlohmann::json())},
                                 {"content", record.value("content", nlohmann::json())},
                                 {"dataContent", record.value("dataContent", nlohmann::json())}};
    card->setOnTouch([this, card, kept](const TouchEvent& e) {
        Stage* stage = Stage::current();
        switch (e.phase) {
        case TouchPhase::Began:
            if (stage)
                stage->setFocus(card, e.finger);
            card->setFill(kPressed);
            break;
        case TouchPhase::Moved:
            if (std::abs(e.y - e.yStart) > kHandOverDistance) {
                card->setFill(kWhite);
                m_list->takeFocus(e);
            }
            break;
        case TouchPhase::Ended:
            if (stage && stage->focus(e.finger) == card)
                stage->setFocus(nullptr, e.finger);
            card->setFill(kWhite);
            openRow(kept);
            break;
        case TouchPhase::Cancelled:
            card->setFill(kWhite);
            break;
        }
        return true;
    });
}

void BildirimlerSayfa::openRow(const nlohmann::json& record)
{
    const nlohmann::json& target = record["dataContent"];
    const bool hasTarget = target.is_object();
    std::vector<std::string> buttons{"Kapat"};
    if (hasTarget)
        buttons.emplace_back("Git");
    std::weak_ptr<bool> life = m_life;
    platform().natives->showAlert(textOf(record, "title"), textOf(record, "content"), std::move(buttons),
                                  [life, target](int button) {
                                      const auto l = life.lock();
                                      if (!l || !*l || button != 2)
                                          return;
                                      auto& push = globals().pushNotificationData;
                                      if (!push.is_object())
                                          push = nlohmann::json::object();
                                      push["gotoPage"] = target.value("gotoPage", nlohmann::json(""));
                                      push["questionID"] = target.value("questionID", nlohmann::json(""));
                                      const auto home = homeScreenFor(signedInRole());
                                      if (home)
                                          platform().screens->gotoScreen(*home);
                                  });
}

} // namespace kv
