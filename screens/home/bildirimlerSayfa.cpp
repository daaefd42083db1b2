/*
 * Builds the notification list and handles its taps. onCreate lays out the header and the scroll
 * view before it sends the request, because the answer's handler already needs m_list and
 * m_panelWidth. onList turns the answer into rows through addRow, which stacks them by
 * m_rowsHeight, the bottom edge of the rows so far. A tap goes to openRow, which shows the text in
 * an alert and, on "Git", leaves the target in the global pushNotificationData before it opens the
 * home screen.
 */
#include "screens/home/bildirimlerSayfa.h"

#include "app/globals.h"
#include "app/jsonRead.h"
#include "app/routing.h"
#include "app/serviceRequest.h"
#include "platform/display/stage.h"
#include "platform/display/textFit.h"
#include "platform/display/tween.h"
#include "platform/native/nativeField.h"
#include "platform/platform.h"
#include "platform/widget/pressable.h"
#include "ui/headerBar.h"
#include "ui/palette.h"
#include "ui/typography.h"

#include <cmath>

namespace kv {

namespace {

// Used twice: as the list's y and, subtracted from the bottom of the content area, in its height.
// Change it here so that both stay in step.
constexpr double kListTop = 130;
// The least height of a row; addRow lets a row grow beyond it but never shrink below it.
constexpr double kRowHeight = 150;

// Any of the four global pointers may be null, so each is checked. Only the alpha is animated; the
// fields are not removed here and the pointers stay set.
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

void BildirimlerSayfa::onCreate(Group& view, const nlohmann::json& /*params*/)
{
    HeaderBarOptions header;
    header.onBack = [this] {
        // The contact form's native entries would otherwise show over the home screen.
        fadeOutContactFields();
        geriBtnReleased();
    };
    const HeaderBarParts parts = buildHeaderBar(view, std::move(header));
    // The rows are as wide as the header's white card. Without a card the width is the content
    // width divided by 1.1, so 770 gives 700.
    m_panelWidth = parts.card ? parts.card->width() : platform().stage->contentWidth() / 1.1;

    const auto& stage = *platform().stage;
    const Rect area = stage.actualContentArea();
    ScrollViewSpec setup;
    setup.width = m_panelWidth;
    // area.y + area.height is the lower edge of the visible area, so the list ends there. With y =
    // -40 and height 1400 the edge is 1360 and the list is 1230 high.
    setup.height = area.y + area.height - kListTop;
    m_list = view.add<ScrollView>(setup);
    m_list->setAnchor(0, 0);
    m_list->setPosition((stage.contentWidth() - m_panelWidth) / 2, kListTop);

    // Whatever the envelope says, the rows are read as they are: an answer without a list shows the empty
    // text.
    ServiceRequest::get("user/notification/list")
        .guardedBy(life())
        .onAnswer([this](const ServiceAnswer& answer) { onList(answer); })
        .send();
}

void BildirimlerSayfa::sahneGeriGit()
{
    gotoHomeOfRole({Effect::SlideFromLeft, 400, nlohmann::json::object()});
}

// Runs for the single request that onCreate sends. m_rowsHeight is not reset here, so rows added
// by a second call would go below the first ones.
void BildirimlerSayfa::onList(const ServiceAnswer& answer)
{
    const nlohmann::json& rows = arrayOf(answer.record(), "data");
    if (rows.empty()) {
        TextStyle style{typography::kRegular, typography::kBody, palette::kBlack, TextAlign::Center};
        auto* empty =
            m_list->content().add<TextObject>("Görüntülenecek bildirim bulunamadı.", style, m_panelWidth - 40);
        empty->setAnchor(0.5, 0);
        empty->setPosition(m_panelWidth / 2, 30);
        return;
    }
    // A row that is not a record (a number, a text, null) is a row without a title, as an empty record.
    int number = 0;
    for (const nlohmann::json& row : rows) {
        ++number;
        // number counts from 1, so it equals the size on the last row, which gets no separator:
        // three rows have lines under the first and second only.
        addRow(number, row, number == static_cast<int>(rows.size()));
    }
    // The extra 200 lets the last row be scrolled clear of the lower edge.
    m_list->setScrollHeight(m_rowsHeight + 200);
}

// Lays the row out for kRowHeight first, then measures the fitted texts and moves whatever depends
// on the final height.
void BildirimlerSayfa::addRow(int number, const nlohmann::json& record, bool last)
{
    // Compared as text: anything but "1", a missing field included, gives the passive icon and the
    // light title.
    const bool unread = textOf(record, "unread") == "1";
    // The tap comes long after the answer was handled, so the handler owns a copy of the three
    // fields openRow reads instead of a reference into the answer.
    const nlohmann::json kept = {{"title", textOf(record, "title")},
                                 {"content", textOf(record, "content")},
                                 {"dataContent", fieldOr(record, "dataContent")}};
    PressableSpec press;
    press.id = "bildirim-" + std::to_string(number);
    press.scroller = m_list;
    press.onRelease = [this, kept](const TouchEvent&) { openRow(kept); };
    auto* row = m_list->content().add<Pressable>(std::move(press));
    row->setPosition(0, m_rowsHeight);

    auto* card = row->add<RectShape>(m_panelWidth, kRowHeight);
    card->setAnchor(0, 0);
    card->setFill(palette::kWhite);
    row->setPressLook(fillLook(*card, palette::kWhite, palette::kRowPressed));

    auto* icon = row->add<ImageObject>(
        unread ? "images/bildirimlerSayfa/bildirimicon.png" : "images/bildirimlerSayfa/bildirimiconPasif.png", 80, 80);
    icon->setPosition(70, kRowHeight / 2);

    const double textLeft = 130;
    // The text starts right of the icon and leaves the last 70 units to the arrow: a panel of 700
    // gives 700 - 130 - 70 = 500.
    const double textWidth = m_panelWidth - textLeft - 70;
    TextStyle titleStyle{unread ? typography::kRegular : typography::kLight, typography::kBody, palette::kBlack,
                         TextAlign::Left};
    auto* title = row->add<TextObject>(textOf(record, "title"), titleStyle, textWidth);
    fitText(*title, {.maxWidth = textWidth, .maxLines = kAnyLines}); // the row grows with it; a word too long does not
    title->setAnchor(0, 0);
    title->setPosition(textLeft, 35);

    TextStyle agoStyle{typography::kLight, 20, palette::kRowFaintText, TextAlign::Left};
    auto* ago = row->add<TextObject>(textOf(record, "createdDateAgo"), agoStyle);
    fitText(*ago, {.maxWidth = textWidth});
    ago->setAnchor(0, 0);
    // The title must be fitted before this, since its height decides where the age text goes.
    ago->setPosition(textLeft, title->y() + title->height() + 8);

    auto* arrow = row->add<ImageObject>("images/bildirimlerSayfa/okicon.png", 24, 40);
    arrow->setPosition(m_panelWidth - 40, kRowHeight / 2);

    // A long title makes its row taller; the card and the separator follow it.
    const double height = std::max(kRowHeight, ago->y() + ago->height() + 30);
    // With a title 40 high and an age text 24 high the sum is 35 + 40 + 8 + 24 + 30 = 137, so the
    // row stays at 150; a title of 80 makes it 177.
    card->setSize(m_panelWidth, height);
    icon->setY(height / 2);
    arrow->setY(height / 2);
    if (!last) {
        auto* line = row->add<RectShape>(m_panelWidth - 100, 2);
        line->setId("bildirimAyrac");
        // Anchored at its bottom edge, so the line covers the row's last 2 units and adds nothing
        // to the height.
        line->setAnchor(0.5, 1);
        line->setPosition(m_panelWidth / 2, height);
        line->setFill(palette::kRowSeparator);
    }
    // Adds the measured height, not kRowHeight, so the next row starts exactly below a tall one.
    m_rowsHeight += height;
}

void BildirimlerSayfa::openRow(const nlohmann::json& record)
{
    // A target is a record, even an empty one; anything else gives the row no "Git".
    const nlohmann::json& target = objectOf(record, "dataContent");
    // The raw field is examined as well, so that an empty record still counts as a target while a
    // missing one does not.
    const nlohmann::json* given = field(record, "dataContent");
    const bool hasTarget = given && given->is_object();
    std::vector<std::string> buttons{"Kapat"};
    if (hasTarget)
        buttons.emplace_back("Git");
    platform().natives->showAlert(textOf(record, "title"), textOf(record, "content"), std::move(buttons),
                                  life().whileAlive([target](int button) {
                                      // Buttons count from 1 in the order of the list, so 2 is
                                      // "Git". Any other value leaves the global data and the
                                      // screen alone.
                                      if (button != 2)
                                          return;
                                      // A value that is not an object is replaced first, because
                                      // writing by key into a number or text would throw. An
                                      // existing object keeps its other keys.
                                      auto& push = globals().pushNotificationData;
                                      if (!push.is_object())
                                          push = nlohmann::json::object();
                                      push["gotoPage"] = fieldOr(target, "gotoPage", "");
                                      push["questionID"] = fieldOr(target, "questionID", "");
                                      // The target is stored before the change of screen so that
                                      // the home finds it. For a role without a home it stays
                                      // stored and no screen opens.
                                      const auto home = homeScreenFor(signedInRole());
                                      if (home)
                                          platform().screens->gotoScreen(*home);
                                  }));
}

} // namespace kv
