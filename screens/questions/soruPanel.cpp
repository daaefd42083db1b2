/*
 * Fills a scroll view with a question's photo card and turns a tap on the photo into a zoom
 * request. The constructor puts up an empty card with a loading picture; once soruResmiYukle has a
 * local path, showPhoto resizes that card and places everything else from the photo's height. The
 * path it keeps is what photoTouch later passes to onZoom. Without a usable photo the loading
 * picture simply stays.
 */
#include "screens/questions/soruPanel.h"

#include "app/imageDownload.h"
#include "app/userActions.h"
#include "platform/display/shapes.h"
#include "platform/display/stage.h"
#include "platform/display/textFit.h"
#include "platform/display/tween.h"
#include "platform/platform.h"
#include "platform/widget/scrollView.h"
#include "ui/typography.h"

#include <cmath>

namespace kv {

namespace {

constexpr double kCardTop = 30;
constexpr double kPhotoTop = 20;
// Includes the 20 units above the photo, so 150 remain under it for the student's row.
constexpr double kCardBelowPhoto = 170;
constexpr double kTallPhoto = 700;
const Color kBlack{0, 0, 0, 1};

} // namespace

SoruPanel::SoruPanel(ScrollView& scroll, SoruPanelSpec setup) : m_scroll(scroll), m_spec(std::move(setup))
{
    const Rect area = platform().stage->actualContentArea();
    // An area 594 wide gives a card of 540, and showPhoto then makes the photo 540 / 1.08 = 500
    // wide.
    m_cardWidth = area.width / 1.1;
    const double centre = m_scroll.contentSize().width / 2;
    m_card = m_scroll.content().add<RectShape>(m_cardWidth, 300);
    m_card->setAnchor(0.5, 0);
    m_card->setPosition(centre, kCardTop);
    m_loading = m_scroll.content().add<ImageObject>("images/soruDetaySayfa/questionLoadingPicture.png");
    m_loading->setPosition(centre, kCardTop + 150);
}

SoruPanel::~SoruPanel() = default;

void SoruPanel::soruResmiYukle()
{
    // The answer can come after the panel is gone, hence the m_life wrapper around a callback that
    // uses this.
    downloadImage(m_spec.file, kMarkerQuestion, m_life.whileAlive([this](const std::optional<std::string>& path) {
        if (!path)
            return; // the loading picture stays; the console has the reason
        // Asked when the photo arrives, not when it is requested, as the screen may have changed
        // meanwhile. An unset function counts as yes.
        if (m_spec.mayShowDownload && !m_spec.mayShowDownload())
            return;
        showPhoto(*path);
    }));
}

// Adds new objects on each call and removes none from an earlier one, so it suits one successful
// run per panel.
void SoruPanel::showPhoto(const std::string& path)
{
    Group& content = m_scroll.content();
    const double centre = m_scroll.contentSize().width / 2;
    auto* photo = content.add<ImageObject>(path, BaseDir::Temporary);
    const Size pixels = photo->contentSize();
    // Guards the division below; returning before m_photoPath is set keeps hasPhoto() false.
    if (pixels.width <= 0 || pixels.height <= 0) {
        photo->removeSelf();
        return;
    }
    m_photoPath = path;
    const double w = m_cardWidth / 1.08;
    // Keeps the proportions: 1000 x 1200 pixels at width 500 become 500 x 600, the card 770 high
    // and its bottom edge 800.
    const double h = w * pixels.height / pixels.width;
    photo->setSize(w, h);
    photo->setAnchor(0.5, 0);
    photo->setPosition(centre, kCardTop + kPhotoTop);
    photo->setAlpha(0);
    TweenSpec fadeIn;
    fadeIn.alpha = 1.0;
    fadeIn.time = 500;
    Tweens::to(photo, fadeIn);

    const double cardHeight = h + kCardBelowPhoto;
    m_card->setSize(m_cardWidth, cardHeight);
    const double left = centre - m_cardWidth / 2;
    const double bottom = kCardTop + cardHeight;

    auto* profil = content.add<ImageObject>("images/soruDetaySayfa/profilIcon.png");
    profil->setAnchor(0, 0.5);
    profil->setPosition(left + 25, bottom - 75);
    const TextStyle style{typography::kRegular, 23, kBlack, TextAlign::Left};
    // Each on one line between the icon and the card's right edge.
    const TextFit line{.maxWidth = m_cardWidth - 120 - 25};
    auto* name = content.add<TextObject>(m_spec.studentName, style);
    fitText(*name, line);
    name->setAnchor(0, 1);
    name->setPosition(left + 120, bottom - 78);
    auto* ago = content.add<TextObject>(m_spec.createdDateAgo, style);
    fitText(*ago, line);
    ago->setAnchor(0, 0);
    ago->setPosition(left + 120, bottom - 70);

    auto* hint = content.add<ImageObject>("images/soruDetaySayfa/touchicon.png");
    hint->setPosition(centre + w / 2 - 50, kCardTop + kPhotoTop + h - 50);

    // A very tall photo keeps the area clear of the texts under it and of the tabs above.
    const double areaHeight = h > kTallPhoto ? cardHeight - 160 : h;
    // Both cases end at the photo's lower edge. With h = 800 the card is 970 high, the area 810
    // and its centre 445, so it spans 40 to 850.
    const double areaCentre = h > kTallPhoto ? kCardTop + cardHeight / 2 - 70 : kCardTop + kPhotoTop + h / 2;
    auto* area = content.add<RectShape>(w, areaHeight);
    area->setId("zoomSayfaGit");
    area->setAccessibleName("Fotoğrafı büyüt"); // as on the question detail: it opens the photo viewer
    area->setFill(Color{1, 1, 1, 0});
    area->setHitTestable(true);
    area->setPosition(centre, areaCentre);
    area->setOnTouch([this](const TouchEvent& e) { return photoTouch(e); });

    // Card top 30 plus 70 free units below the card; a note box adds its own height and the 5 unit
    // gap, which keeps those 70.
    double scrollHeight = cardHeight + 100;
    if (!m_spec.content.empty()) {
        const double noteWidth = platform().stage->actualContentArea().width / 1.2;
        auto* box = content.add<RectShape>(m_cardWidth, 100);
        box->setAnchor(0.5, 0);
        const double boxTop = bottom + 5;
        box->setPosition(centre, boxTop);
        auto* icon = content.add<ImageObject>("images/soruDetaySayfa/contentIcon.png");
        icon->setAnchor(0, 0);
        icon->setPosition(left + 15, boxTop + 20);
        auto* note = content.add<TextObject>(
            m_spec.content, TextStyle{typography::kRegular, typography::kSmall, kBlack, TextAlign::Left},
            noteWidth - 90);
        fitText(*note, {.maxWidth = noteWidth - 90, .maxLines = kAnyLines}); // its box grows with it
        note->setAnchor(0, 0);
        note->setPosition(left + 90, boxTop + 30);
        // 30 units above and below the text, and at least 100: a note 100 high gives 160. Only
        // known once the note has been fitted.
        const double boxHeight = std::max(100.0, note->height() + 60);
        box->setSize(m_cardWidth, boxHeight);
        scrollHeight += boxHeight + 5;
    }
    m_loading->setVisible(false);
    m_scroll.setScrollHeight(scrollHeight);
}

bool SoruPanel::photoTouch(const TouchEvent& e)
{
    Stage* stage = Stage::current();
    switch (e.phase) {
    case TouchPhase::Began:
        m_touchOnPhoto = true;
        // Focus keeps this finger's later events coming here even when it slides off the photo.
        if (stage)
            stage->setFocus(e.target, e.finger);
        break;
    case TouchPhase::Moved:
        // Once the scroll view has taken the touch over, its release must not zoom.
        if (handOverIfMoved(m_scroll, e))
            m_touchOnPhoto = false;
        break;
    case TouchPhase::Ended: {
        // Focus is released only if still held here, since the scroll view may have it by now.
        if (stage && stage->focus(e.finger) == e.target)
            stage->setFocus(nullptr, e.finger);
        const bool tapped = m_touchOnPhoto && e.target && e.target->contentBounds().contains({e.x, e.y});
        m_touchOnPhoto = false;
        if (tapped && m_photoPath && m_spec.onZoom)
            m_spec.onZoom(*m_photoPath);
        break;
    }
    case TouchPhase::Cancelled:
        m_touchOnPhoto = false;
        break;
    }
    return true;
}

} // namespace kv
