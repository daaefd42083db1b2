/*
 * Lays out the credit shop as one scrolling column and fills it with picture tiles as their
 * downloads finish. m_lowest is the bottom of what has been placed: the intro sets it, the banner
 * and the tiles go below it and push it down, so buildIntro() has to run first. onCreate() takes
 * the offer lists from globalVars or requests them, then loadOffers() queues the pictures and
 * placeOffer() adds a tile for a picture that arrives while m_loading is set. That flag falls on
 * the first failed download and when the screen hides.
 */
#include "screens/credit/krediSayfa.h"

#include "app/globals.h"
#include "app/imageDownload.h"
#include "app/jsonRead.h"
#include "app/serviceRequest.h"
#include "app/userActions.h"
#include "platform/core/console.h"
#include "platform/display/textFit.h"
#include "platform/display/tween.h"
#include "platform/platform.h"
#include "platform/widget/pressable.h"
#include "platform/widget/scrollView.h"
#include "ui/headerBar.h"
#include "ui/palette.h"
#include "ui/typography.h"

namespace kv {

namespace {

constexpr double kCardPadding = 30;
constexpr double kBadgePadding = 24; // the badge's rounded ends
const Color kInk = palette::kFieldText;
const Color kWhite = palette::kWhite;

TextStyle style(double size, Color color = kInk, bool bold = false, TextAlign align = TextAlign::Left)
{
    return TextStyle{bold ? typography::kBold : typography::kRegular, size, color, align};
}

// A tile of the offer's picture scaled to `width`, keeping its aspect.
double scaledHeight(const std::string& path, double width)
{
    const auto px = platform().images->sizeOf(path);
    // A picture without a usable size gets half its width as height, which also keeps the division
    // below from a zero width. A tile 1000 wide is 500 tall then, while a picture of 800 x 600
    // makes it 750.
    if (!px || px->width <= 0 || px->height <= 0)
        return width / 2;
    return width * px->height / px->width;
}

// The promotions and packages of the answer into the globals, where every visit finds them (the answer
// may come after the screen was left).
void keepOffers(const ServiceAnswer& answer)
{
    if (answer.is404)
        return;
    const nlohmann::json& record = answer.record();
    const nlohmann::json* promotions = field(record, "promotions");
    const nlohmann::json* packages = field(record, "packages");
    // Both lists have to be arrays before either is stored: onCreate() and loadOffers() test
    // jsonPromosyonlar alone to tell whether the offers are there.
    if (!promotions || !promotions->is_array() || !packages || !packages->is_array()) {
        consoleLine("krediSayfa: credit/package/list is not a list of offers (HTTP " +
                    std::to_string(answer.httpStatus) + ")");
        return;
    }
    auto& vars = globalVars();
    vars.jsonPromosyonlar = std::make_shared<nlohmann::json>(*promotions);
    vars.jsonPaketler = std::make_shared<nlohmann::json>(*packages);
}

} // namespace

KrediSayfa::KrediSayfa() : AppScreen("/krediSayfa") {}

KrediSayfa::~KrediSayfa() = default;

void KrediSayfa::sahneGeriGit()
{
    platform().screens->gotoScreen("homePage", {Effect::SlideFromLeft, 400, nlohmann::json::object()});
}

void KrediSayfa::onCreate(Group& view, const nlohmann::json& /*params*/)
{
    HeaderBarOptions header;
    header.withCard = false;
    header.onBack = [this] { geriBtnReleased(); };
    const HeaderBarParts parts = buildHeaderBar(view, std::move(header));

    const auto& stage = *platform().stage;
    const Rect area = stage.actualContentArea();
    const double top = area.y + parts.height;
    ScrollViewSpec setup;
    setup.width = stage.contentWidth();
    // The scroll view runs from under the header to the bottom of the actual content area. With
    // area.y -50, area.height 1200 and a header of 120 it starts at 70 and is 1150 - 70 = 1080
    // tall.
    setup.height = area.y + area.height - top;
    m_scroll = view.add<ScrollView>(setup);
    m_scroll->setId("krediScroll");
    m_scroll->setAnchor(0, 0);
    m_scroll->setPosition(0, top);

    const double width = stage.contentWidth();
    buildIntro(width);

    const double bannerWidth = width / 1.1;
    PressableSpec bannerPress;
    bannerPress.id = "promosyonBanner";
    bannerPress.scroller = m_scroll;
    bannerPress.onRelease = [this](const TouchEvent&) { promosyonBanner(); };
    auto* banner = m_scroll->content().add<Pressable>(std::move(bannerPress));
    auto* bannerImage = banner->add<ImageObject>("images/odemeSayfa/banner.jpg");
    bannerImage->setScale(bannerWidth / std::max(1.0, bannerImage->contentSize().width));
    bannerImage->setAnchor(0, 0);
    banner->setPosition((width - bannerWidth) / 2, m_lowest + kGap);
    m_lowest = banner->y() + bannerImage->height();
    extendScroll();

    auto& vars = globalVars();
    // An empty promotion list is still a set pointer, so it counts as loaded and causes no second
    // request.
    if (!vars.jsonPromosyonlar) {
        // The lists are kept even when the screen was left: the next visit needs no request.
        ServiceRequest::get("credit/package/list")
            .onAnswer([this, life = life().watch()](const ServiceAnswer& answer) {
                keepOffers(answer); // the screen may be gone: nothing of it is reached before life is checked
                if (life.alive() && isCurrent())
                    loadOffers();
            })
            .send();
    } else {
        loadOffers();
    }
}

void KrediSayfa::buildIntro(double width)
{
    const double cardWidth = width / 1.1;
    const double left = (width - cardWidth) / 2;
    auto* card = m_scroll->content().add<Group>();
    card->setPosition(left, kGap);
    // Added first so that it lies behind the texts, with a placeholder height of 10; the real
    // height is known once the wrapped texts have been measured, and setSize() at the end applies
    // it.
    auto* white = card->add<RectShape>(cardWidth, 10);
    white->setAnchor(0, 0);
    white->setFill(kWhite);
    white->setCornerRadius(8);

    auto* title = card->add<TextObject>("Kredi Yükle", style(40, kInk, true));
    title->setAnchor(0, 0.5);
    title->setPosition(kCardPadding, kCardPadding + 35);

    auto* badge = card->add<ImageObject>("images/krediSayfa/kalanKrediRect.png");
    badge->setAnchor(1, 0.5);
    badge->setPosition(cardWidth - kCardPadding, kCardPadding + 35);
    const std::string balance = globalVars().kalanKredi.empty() ? "0" : globalVars().kalanKredi;
    auto* label = card->add<TextObject>("KALAN : ", style(36));
    label->setAnchor(0, 0.5);
    auto* number = card->add<TextObject>(balance, style(36, kWhite, true));
    // The label keeps its size and the number is fitted into what is left. In a badge 300 wide
    // with a label of 150 the number gets 300 - 150 - 24 = 126. The widths are added up after
    // this, so that label and number are centred as one line.
    fitText(*number, {.maxWidth = badge->width() - label->width() - kBadgePadding}); // inside the badge
    number->setId("kalanKredi");
    number->setAnchor(0, 0.5);
    const double textWidth = label->width() + number->width();
    const double badgeCentre = badge->x() - badge->width() / 2;
    label->setPosition(badgeCentre - textWidth / 2, badge->y());
    number->setPosition(label->x() + label->width(), badge->y());

    double y = kCardPadding + 70 + 24;
    auto* heading = card->add<TextObject>("Kredin azaldıysa üzülme!", style(46), cardWidth - 2 * kCardPadding);
    heading->setAnchor(0, 0);
    heading->setPosition(kCardPadding, y);
    y += heading->height() + 12;
    auto* body = card->add<TextObject>(
        "Hemen aşağıdaki paketlerden senin için uygun olanı seç ve yükle. Sorularına yanıt almaya devam et...",
        style(36), cardWidth - 2 * kCardPadding);
    body->setAnchor(0, 0);
    body->setPosition(kCardPadding, y);
    y += body->height() + kCardPadding;
    white->setSize(cardWidth, y);
    m_lowest = kGap + y;
}

void KrediSayfa::loadOffers()
{
    const auto& vars = globalVars();
    // After a failed request the list is still null, and the page stays with the intro and the
    // banner.
    if (!vars.jsonPromosyonlar)
        return;
    m_queue = std::make_unique<DownloadQueue>();
    m_loading = true;
    const auto add = [&](const std::shared_ptr<nlohmann::json>& list, bool promotion) {
        if (!list)
            return;
        for (const auto& offer : *list) {
            const std::string url = textOf(offer, "image");
            // A skipped offer takes no place in the grid: the columns are counted in placeOffer(),
            // so the next package moves up.
            if (url.empty()) {
                consoleLine("krediSayfa: an offer without a picture is left out");
                continue;
            }
            // The callback outlives this function, so it copies the offer and checks life before
            // touching members. One failed download clears m_loading, and the callbacks that
            // follow return at that check.
            m_queue->add(url, kMarkerCreditPackages,
                         [this, life = life().watch(), offer, promotion](const std::optional<std::string>& path) {
                             if (!life.alive() || !m_loading)
                                 return;
                             if (!path) {
                                 consoleLine("Network error - download failed");
                                 m_loading = false;
                                 return;
                             }
                             // A picture that arrives after the screen was left ends the loading.
                             if (!isCurrent()) {
                                 m_loading = false;
                                 return;
                             }
                             placeOffer(offer, *path, promotion);
                         });
        }
    };
    // Promotions are queued first because tiles are placed in order of arrival; a promotion
    // landing between two packages would break their two-column row.
    add(vars.jsonPromosyonlar, true);
    add(vars.jsonPaketler, false);
}

void KrediSayfa::placeOffer(const nlohmann::json& offer, const std::string& path, bool promotion)
{
    const double width = platform().stage->contentWidth();
    const double tileWidth = promotion ? width / 1.1 : width / 2.25;
    const double tileHeight = scaledHeight(path, tileWidth);
    double x = width / 2 - tileWidth / 2;
    double y = m_lowest + kGap;
    // Packages fill left and right in turn, and the right tile reuses the top its left neighbour
    // stored. With a width of 900 a tile is 400 wide and the columns start at 450 - 10 - 400 = 40
    // and 450 + 10 = 460.
    if (!promotion) {
        const bool leftColumn = m_packagesPlaced % 2 == 0;
        if (leftColumn)
            m_rowTop = m_lowest + kGap;
        y = m_rowTop;
        x = leftColumn ? width / 2 - kGap / 2 - tileWidth : width / 2 + kGap / 2;
        ++m_packagesPlaced;
    }
    auto* picture = m_scroll->content().add<ImageObject>(path, tileWidth, tileHeight, BaseDir::Temporary);
    picture->setAnchor(0, 0);
    picture->setPosition(x, y);
    picture->setAlpha(0);
    TweenSpec fade;
    fade.alpha = 1.0;
    fade.time = 200;
    Tweens::to(picture, std::move(fade));

    // The almost transparent button over the picture takes the touches.
    PressableSpec press;
    press.id = "paket-" + textOf(offer, "creditPackageID");
    press.scroller = m_scroll;
    press.onRelease = [this, offer](const TouchEvent&) { offerTapped(offer); };
    auto* button = m_scroll->content().add<Pressable>(std::move(press));
    button->setPosition(x, y);
    // The offer is drawn in its picture; a screen reader reads it from the offer itself.
    const std::string name = textOf(offer, "name");
    button->setAccessibleName(!name.empty() ? name
                                            : std::to_string(wholeNumberOf(offer, "credit").value_or(0)) + " Kredi");
    auto* face = button->add<RectShape>(tileWidth, tileHeight);
    face->setAnchor(0, 0);
    face->setFill(kWhite);
    face->setAlpha(0.01);
    // The maximum lets the taller tile of a row decide: from a row top of 520, a left tile of 340
    // and a right one of 300 leave m_lowest at 860, and the next row starts at 880.
    m_lowest = std::max(m_lowest, y + tileHeight);
    extendScroll();
}

void KrediSayfa::extendScroll()
{
    m_scroll->setScrollHeight(m_lowest + kScrollMargin);
}

void KrediSayfa::offerTapped(const nlohmann::json& offer)
{
    if (!isActive())
        return;
    addAction("krediPaketGit");
    platform().analytics->logEvent({"userAction", "KrediPaket", textOf(offer, "credit") + " Kredi"});
    // The id is passed on as the JSON value it came as, and as "" when the offer has none. The
    // payment screen is given image2, not the tile's own image.
    const nlohmann::json* id = field(offer, "creditPackageID");
    nlohmann::json params{{"gorsel", textOf(offer, "image2")}, {"creditPackageID", id ? *id : nlohmann::json("")}};
    platform().screens->gotoScreen("odemeSayfa", {Effect::SlideFromRight, 400, std::move(params)});
}

void KrediSayfa::promosyonBanner()
{
    if (!isActive())
        return;
    addAction("promosyonBanner");
    platform().analytics->logEvent({"userAction", "Promosyon", ""});
    platform().screens->gotoScreen("promosyonSayfa", {Effect::None, 0, nlohmann::json::object()});
}

void KrediSayfa::onWillHide()
{
    // The flag falls before the queue is dropped, so a picture callback that still comes places
    // nothing.
    m_loading = false;
    m_queue.reset();
}

} // namespace kv
