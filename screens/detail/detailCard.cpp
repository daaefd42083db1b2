/*
 * Lays out one card in steps that arrive over time. The constructor shows a placeholder of fixed
 * height; once the medium is there the owner calls showPhoto or showDrawing, which sets
 * m_mediaHeight, and then showFooter, which measures everything below from that height. m_bottom
 * follows the lowest edge drawn so far, and fitScroll turns it into the page's scroll height.
 */
#include "screens/detail/detailCard.h"

#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "platform/display/textFit.h"
#include "platform/display/tween.h"
#include "platform/platform.h"
#include "platform/widget/pressable.h"
#include "platform/widget/scrollView.h"
#include "ui/palette.h"
#include "ui/typography.h"

namespace kv {

namespace {
constexpr double kLoadingHeight = 420;
constexpr double kFadeInMs = 500;
constexpr double kNoteGap = 24;
constexpr double kNotePadding = 26;
constexpr double kBottomMargin = 60;
constexpr double kFooterTextLeft = 120; // right of the footer's icon
constexpr double kFooterGap = 20;
} // namespace

DetailCard::DetailCard(ScrollView& page, const std::string& loadingId) : m_page(page)
{
    const double pageWidth = page.contentSize().width;
    // The card is centred with a margin of 1/22 of the page on each side: a page of 660 gives a
    // card of 600 at x = 30.
    m_width = pageWidth / 1.1;
    m_card = page.content().add<Group>();
    m_card->setPosition((pageWidth - m_width) / 2, kTop);
    m_box = m_card->add<RectShape>(m_width, kLoadingHeight);
    m_box->setAnchor(0, 0);
    m_box->setFill(palette::kWhite);
    m_loading = m_card->add<ImageObject>("images/soruDetaySayfa/questionLoadingPicture.png");
    m_loading->setId(loadingId);
    m_loading->setPosition(m_width / 2, kLoadingHeight / 2);
    // The placeholder counts as content too: 30 + 420 puts the bottom at 450, and the page scrolls
    // to 510 with the bottom margin.
    m_bottom = kTop + kLoadingHeight;
    fitScroll();
}

void DetailCard::showPhoto(const std::string& path, Size pixels, const std::string& id, std::function<void()> onTap)
{
    // Keeps the photo's proportions: 1200 x 900 pixels on a card of 600 become 450 high. The
    // caller must have ruled out a width of zero.
    const double height = m_width * pixels.height / pixels.width;
    PressableSpec setup;
    setup.id = id;
    setup.scroller = &m_page; // a finger that moves on the photo scrolls the page instead
    setup.onRelease = [onTap = std::move(onTap)](const TouchEvent&) { onTap(); };
    auto* photoButton = m_card->add<Pressable>(std::move(setup));
    photoButton->setAccessibleRole(AccessibleRole::Button);
    photoButton->setAccessibleName("Fotoğrafı büyüt");
    auto* photo = photoButton->add<ImageObject>(path, m_width, height, BaseDir::Temporary);
    photo->setAnchor(0, 0);
    photo->setAlpha(0);
    Tweens::to(photo, TweenSpec{.alpha = 1.0, .time = kFadeInMs});
    auto* hint = m_card->add<ImageObject>("images/soruDetaySayfa/touchicon.png");
    hint->setAccessibleRole(AccessibleRole::Ignored); // the photo's own name says it enlarges
    hint->setPosition(m_width - hint->width() / 2 - 16, height - hint->height() / 2 - 16);
    // From here on isLoaded() is true. The white box still has its old size until showFooter fits
    // it to this height.
    m_mediaHeight = height;
}

Group& DetailCard::showDrawing(double height)
{
    // The height has to be positive, or isLoaded() stays false. The group returned starts at the
    // card's upper left corner.
    m_mediaHeight = height;
    return *m_card->add<Group>();
}

void DetailCard::showFooter(const Footer& footer, const std::string& note)
{
    m_loading->setVisible(false);
    // Needs m_mediaHeight, so the medium has to be shown first: a photo 450 high gives a card of
    // 450 + 110 = 560, ending at 590 on the page.
    const double cardHeight = m_mediaHeight + kFooterHeight;
    m_box->setSize(m_width, cardHeight);

    auto* icon = m_card->add<ImageObject>(footer.icon);
    icon->setPosition(20 + icon->width() / 2, m_mediaHeight + kFooterHeight / 2);
    const TextStyle small{typography::kRegular, 23, palette::kBlack, TextAlign::Left};
    // The name and the time each take one line between the icon and the caller's buttons.
    const TextFit line{.maxWidth = m_width - kFooterTextLeft - footer.controlsWidth - kFooterGap};
    auto* name = m_card->add<TextObject>(footer.name, small);
    fitText(*name, line);
    name->setAnchor(0, 0.5);
    name->setPosition(kFooterTextLeft, m_mediaHeight + kFooterHeight / 2 - 16);
    auto* when = m_card->add<TextObject>(footer.when, small);
    fitText(*when, line);
    when->setAnchor(0, 0.5);
    when->setPosition(kFooterTextLeft, m_mediaHeight + kFooterHeight / 2 + 16);
    m_bottom = kTop + cardHeight;

    if (!note.empty()) {
        Group& content = m_page.content();
        const double pageWidth = m_page.contentSize().width;
        auto* noteIcon = content.add<ImageObject>("images/soruDetaySayfa/contentIcon.png");
        noteIcon->setPosition(pageWidth / 2, m_bottom + kNoteGap + noteIcon->height() / 2);
        const double boxTop = m_bottom + kNoteGap * 2 + noteIcon->height();
        // The text is made before its box because the wrapped height decides the box's height. The
        // box is therefore added later and would cover the text, which is why the text is brought
        // to the front afterwards.
        auto* text = content.add<TextObject>(
            note, TextStyle{typography::kRegular, typography::kSmall, palette::kBlack, TextAlign::Left},
            pageWidth * 5 / 6);
        fitText(*text, {.maxWidth = pageWidth * 5 / 6, .maxLines = kAnyLines}); // its box grows with it
        text->setAnchor(0, 0);
        const double boxHeight = text->height() + 2 * kNotePadding;
        auto* box = content.add<RectShape>(m_width, boxHeight);
        box->setAnchor(0, 0);
        box->setFill(palette::kWhite);
        box->setPosition((pageWidth - m_width) / 2, boxTop);
        text->toFront();
        text->setPosition((pageWidth - pageWidth * 5 / 6) / 2, boxTop + kNotePadding);
        m_bottom = boxTop + boxHeight;
    }
    fitScroll();
}

Point DetailCard::footerPoint(double fromRight) const
{
    // For a card of 600 with a medium of 450, 60 from the right gives the point (540, 505). Before
    // a medium is shown the height is still 0 and the point does not fit the later footer.
    return {m_width - fromRight, m_mediaHeight + kFooterHeight / 2};
}

void DetailCard::fitScroll()
{
    m_page.setScrollHeight(m_bottom + kBottomMargin);
}

} // namespace kv
