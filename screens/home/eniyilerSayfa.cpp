/*
 * Loads the ranking, then its pictures one by one, and draws the cards below the banner made of
 * them. onRanking either draws at once or starts loadNextPicture, which calls itself after each
 * picture until the queue is empty and buildBanner takes over. m_loadingPictures is true while
 * that chain runs, and the chain stops once it is cleared. drawRows works from the stored
 * m_entries and m_rowsTop, so it can run whenever the chain ends.
 */
#include "screens/home/eniyilerSayfa.h"

#include "app/imageDownload.h"
#include "app/jsonRead.h"
#include "app/serviceAccess.h"
#include "app/serviceRequest.h"
#include "platform/display/shapes.h"
#include "platform/display/textFit.h"
#include "platform/platform.h"
#include "ui/headerBar.h"
#include "ui/palette.h"
#include "ui/slideView.h"

#include <cmath>

namespace kv {

namespace {

constexpr double kIconAbove = 95;
// Compared with the sideways distance from where the touch began, not with the last step.
constexpr double kPagingSideways = 30;
constexpr double kScrollTail = 60;

} // namespace

EniyilerSayfa::EniyilerSayfa() : AppScreen("/enİyiler") {}

EniyilerSayfa::~EniyilerSayfa() = default;

void EniyilerSayfa::onCreate(Group& view, const nlohmann::json& /*params*/)
{
    platform().natives->setActivityIndicator(true);
    HeaderBarOptions header;
    header.withCard = false;
    header.onBack = [this] {
        if (isActive())
            geriBtnReleased();
    };
    const HeaderBarParts parts = buildHeaderBar(view, std::move(header));

    const auto& stage = *platform().stage;
    const Rect area = stage.actualContentArea();
    const double top = area.y + parts.height;
    ScrollViewSpec setup;
    setup.width = stage.contentWidth();
    // The list fills what the header leaves: its lower edge is that of the visible area.
    setup.height = area.y + area.height - top;
    // The list has to exist before m_pull, which takes a reference to it, so the handler checks
    // for the time in between.
    setup.onScroll = [this](const TouchEvent& e) {
        if (m_pull)
            m_pull->onScroll(e);
    };
    m_list = view.add<ScrollView>(setup);
    m_list->setId("siralamaList");
    m_list->setAnchor(0, 0);
    m_list->setPosition(0, top);
    m_pull = std::make_unique<PullToReload>(*m_list, kIconAbove, [this] { reload(); });

    requestRanking();
}

void EniyilerSayfa::onDidShow(const nlohmann::json& /*params*/)
{
    // Read by the banner's drag handler, which does nothing with a touch before the screen is
    // shown or once it starts to hide.
    m_shown = true;
}

void EniyilerSayfa::onWillHide()
{
    m_shown = false;
    if (m_banner)
        m_banner->cleanUp();
    // Pictures are loaded only while this screen is current; the indicator they hold goes with it.
    if (m_loadingPictures) {
        // Clearing the flag also stops the chain: when a download still under way succeeds,
        // loadNextPicture returns at its first check.
        m_loadingPictures = false;
        platform().natives->setActivityIndicator(false);
    }
}

void EniyilerSayfa::sahneGeriGit()
{
    platform().screens->gotoScreen("homePageOgretmen", {Effect::SlideFromLeft, 400, nlohmann::json::object()});
}

void EniyilerSayfa::requestRanking()
{
    ServiceRequest::get("competition/teacher/monthly")
        .guardedBy(life())
        .onAnswer([this](const ServiceAnswer& answer) { onRanking(answer); })
        .send();
}

void EniyilerSayfa::onRanking(const ServiceAnswer& answer)
{
    // Nothing is changed on a 404: m_entries and the banner stay as they were.
    if (answer.is404)
        return;
    const nlohmann::json& record = answer.record();
    if (!answer.json || !record.is_object() || record.empty()) {
        consoleLine("eniyilerSayfa: competition/teacher/monthly okunamadı");
        return;
    }
    // Stored before the branches below, so a picture chain still running from an earlier answer
    // draws the newest ranking when it ends.
    m_entries = arrayOf(record, "list");

    // The queue is filled only when there is no banner and no chain, so a reload neither repeats
    // the banner nor disturbs a running download. The competition's picture goes first, then the
    // awards' in their order; empty addresses are left out.
    if (!m_banner && !m_loadingPictures) {
        m_imageQueue.clear();
        m_competitionImage = textOf(record, "image");
        if (!m_competitionImage.empty())
            m_imageQueue.push_back(m_competitionImage);
        for (const auto& award : arrayOf(record, "awards"))
            if (const std::string image = textOf(award, "image"); !image.empty())
                m_imageQueue.push_back(image);
    }

    if (m_banner || m_loadingPictures) {
        // A reload: the banner stays and the new cards go under it (or under the one being built).
        if (m_banner)
            drawRows();
    } else if (m_imageQueue.empty()) {
        drawRows();
    } else {
        // Must be set before loadNextPicture, which returns at once while it is false.
        m_loadingPictures = true;
        platform().natives->setActivityIndicator(true); // held until the banner is built
        loadNextPicture();
        return;
    }
    // addRow sets this too, but an empty ranking adds no row, so the height is set here as well.
    m_list->setScrollHeight(m_nextRowY + kScrollTail);
}

// One step of the chain: it takes the front address and starts at most one download, whose handler
// calls it again. The chain ends when the screen is no longer current, the queue is empty or a
// download fails.
void EniyilerSayfa::loadNextPicture()
{
    if (!m_loadingPictures)
        return;
    if (!isCurrent()) {
        endPictureLoading();
        return;
    }
    if (m_imageQueue.empty()) {
        endPictureLoading();
        buildBanner();
        return;
    }
    const std::string url = m_imageQueue.front();
    m_imageQueue.pop_front();
    // An address that gives no local name is only skipped: with three pictures and an unusable
    // second one, the banner gets two pages. A failed download, in contrast, ends the whole
    // loading.
    const auto name = localImageName(url, kMarkerCompetition);
    if (!name) {
        consoleLine("eniyilerSayfa: resim adresi kullanılamıyor, atlandı");
        loadNextPicture();
        return;
    }
    // Whether this is the competition's picture is decided now, by its address, and kept with the
    // local name for the handler. An award with the same address counts as the competition's
    // picture too.
    downloadImage(url, kMarkerCompetition,
                  life().whileAlive([this, local = *name,
                                     competition = url == m_competitionImage](const std::optional<std::string>& path) {
                      if (!path) {
                          consoleLine("eniyilerSayfa: resim indirilemedi, yükleme bitti");
                          // The remaining addresses are dropped and no banner is built, even if
                          // earlier pictures arrived; the cards start at the current m_rowsTop.
                          m_imageQueue.clear();
                          endPictureLoading();
                          drawRows();
                          m_list->setScrollHeight(m_nextRowY + kScrollTail);
                          return;
                      }
                      // The order of this list is the order of the banner's pages.
                      m_loadedImages.push_back(local);
                      if (competition)
                          m_competitionLoaded = local;
                      loadNextPicture();
                  }));
}

// Does nothing unless a load is running, so the indicator is switched off once for the load that
// switched it on.
void EniyilerSayfa::endPictureLoading()
{
    if (!m_loadingPictures)
        return;
    m_loadingPictures = false;
    platform().natives->setActivityIndicator(false);
}

void EniyilerSayfa::buildBanner()
{
    // Reached when every address in the queue was skipped; m_rowsTop keeps its value and the cards
    // go where they would without pictures.
    if (m_loadedImages.empty()) {
        drawRows();
        m_list->setScrollHeight(m_nextRowY + kScrollTail);
        return;
    }
    const double width = platform().stage->contentWidth();
    // Half the width is the fallback. If the first picture's size can be read, its proportions set
    // the height for the whole banner: 1500 x 600 at a width of 750 gives 300. The check for
    // positive sizes also keeps the division from meeting zero.
    double height = width / 2;
    if (const auto px = platform().images->sizeOf(platform().files->path(m_loadedImages.front(), BaseDir::Temporary));
        px && px->width > 0 && px->height > 0)
        height = width * px->height / px->width;

    m_banner = m_list->content().add<SlideView>(m_loadedImages, BaseDir::Temporary, width, height);
    m_banner->setId("siralamaBanner");
    // Each page is read as the picture it shows, and where that picture is in the row of them.
    const int pages = m_banner->pageCount();
    for (int n = 1; n <= pages; ++n) {
        // Pages count from 1 and the list of names from 0, hence n - 1.
        const bool competition = m_loadedImages[static_cast<std::size_t>(n - 1)] == m_competitionLoaded;
        m_banner->page(n).setAccessibleName(std::string(competition ? "Yarışma resmi" : "Ödül resmi") + ", " +
                                            std::to_string(n) + " / " + std::to_string(pages));
    }
    m_banner->setPosition(0, 0);
    // A touch that has gone more than 30 units sideways pages the banner; otherwise, once it has gone
    // more than 10 units up or down, the list takes it and the banner snaps back.
    m_banner->setOnDrag([this](const TouchEvent& e) {
        if (!m_shown)
            return true;
        // Sideways is tested first, so a slanting move of 40 across and 50 down stays with the
        // banner, while 5 across and 12 down goes to the list.
        if (std::abs(e.x - e.xStart) > kPagingSideways)
            return false;
        if (std::abs(e.y - e.yStart) > ScrollView::kHandOverDistance) {
            m_list->takeFocus(e);
            m_banner->cancelMove();
            return true;
        }
        return false;
    });
    // Has to precede drawRows, which starts the cards here: a banner 300 high puts the first one
    // at 425.
    m_rowsTop = height + kBannerGap;
    drawRows();
    m_list->setScrollHeight(m_nextRowY + kScrollTail);
}

// Rebuilds all cards from m_entries instead of updating them. m_rows is emptied along with the
// removal, so no pointer to a removed card is used again.
void EniyilerSayfa::drawRows()
{
    for (Group* row : m_rows)
        row->removeSelf();
    m_rows.clear();
    m_nextRowY = m_rowsTop;
    for (const auto& entry : m_entries)
        addRow(entry);
}

void EniyilerSayfa::addRow(const nlohmann::json& entry)
{
    const double screenWidth = platform().stage->contentWidth();
    const double cardWidth = screenWidth / 1.1;
    const bool own = flagOf(entry, "isSelfStat");
    const Color ink = own ? palette::kWhite : palette::kBlack;

    auto* row = m_list->content().add<Group>();
    // The row joins m_rows only at the end of this method, so size() + 1 is its number, counted
    // from 1.
    row->setId("siralama-" + std::to_string(m_rows.size() + 1));
    row->setPosition((screenWidth - cardWidth) / 2, m_nextRowY);
    auto* card = row->add<RectShape>(cardWidth, kRowHeight);
    card->setAnchor(0, 0);
    card->setCornerRadius(12);
    card->setFill(own ? palette::kValueTeal : palette::kWhite);
    if (own)
        card->setId("kendiSiralama");

    // An order that is not a whole number leaves place empty. That never equals 1, so such a row
    // gets no medal and shows the field's own text.
    const auto place = wholeNumberOf(entry, "listOrder");
    if (place == 1) {
        auto* medal = row->add<ImageObject>("images/siralamaSayfa/birinciIcon.png", 80, 80);
        medal->setPosition(70, kRowHeight / 2);
    } else {
        TextStyle placeStyle{"fonts/Roboto-Regular.ttf", 40, palette::kBlack, TextAlign::Center};
        auto* number = row->add<TextObject>(place ? std::to_string(*place) : textOf(entry, "listOrder"), placeStyle);
        number->setPosition(70, kRowHeight / 2);
    }

    TextStyle nameStyle{"fonts/Roboto-Regular.ttf", 68, ink, TextAlign::Left};
    auto* name = row->add<TextObject>(textOf(entry, "nameSurname"), nameStyle, screenWidth / 2);
    fitText(*name, {.maxWidth = screenWidth / 2, .maxLines = 2}); // two lines fill the row
    name->setAnchor(0, 0.5);
    name->setPosition(130, kRowHeight / 2);

    TextStyle scoreStyle{"fonts/Roboto-Regular.ttf", 42, ink, TextAlign::Right};
    auto* score = row->add<TextObject>(textOf(entry, "score"), scoreStyle, 180);
    fitText(*score, {.maxWidth = 180});
    score->setAnchor(1, 0.5);
    // Score and "Puan" lie evenly about the card's middle at 85: the one at 52.5, the other at
    // 117.5.
    score->setPosition(cardWidth - 30, kRowHeight / 4 + 10);
    auto* puan = row->add<TextObject>("Puan", scoreStyle, 180);
    puan->setAnchor(1, 0.5);
    puan->setPosition(cardWidth - 30, kRowHeight * 3 / 4 - 10);

    m_rows.push_back(row);
    // Each card moves the next one down by 170 + 20 = 190, so without a banner the cards start at
    // 20, 210, 400.
    m_nextRowY += kRowHeight + kRowGap;
    m_list->setScrollHeight(m_nextRowY + kScrollTail);
}

// Takes the old cards away before the answer comes, while the banner and m_entries stay. onRanking
// then draws the new cards from m_rowsTop.
void EniyilerSayfa::reload()
{
    platform().natives->setActivityIndicator(true);
    for (Group* row : m_rows)
        row->removeSelf();
    m_rows.clear();
    m_nextRowY = m_rowsTop;
    requestRanking();
}

} // namespace kv
