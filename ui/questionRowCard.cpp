/*
 * Builds one list row as a stack of display objects, where the order of adding is the order of
 * drawing. The constructor lays out everything but the picture, for which it reserves m_thumbSlot
 * at the right depth. showThumbnail fills that slot later, and placeText can be called again to
 * move and refit the text.
 */
#include "ui/questionRowCard.h"

#include "app/jsonRead.h"
#include "app/textFunctions.h"
#include "platform/display/stage.h"
#include "platform/display/textFit.h"
#include "platform/display/tween.h"
#include "platform/platform.h"
#include "platform/widget/pressable.h"
#include "platform/widget/scrollView.h"
#include "ui/palette.h"
#include "ui/typography.h"

#include <charconv>
#include <filesystem>

namespace kv {

namespace {
const Color kWhite{1, 1, 1, 1};
const Color kText = Color::rgb255(60, 62, 66);
const Color kAgo = Color::rgb255(150, 152, 156);
const Color kNoLecture = Color::rgb255(190, 192, 195);
} // namespace

Color QuestionRowCard::lectureColor(const std::string& colors)
{
    const auto parts = split(colors, ",");
    if (parts.size() != 3)
        return kNoLecture;
    int rgb[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        std::string_view piece = parts[static_cast<std::size_t>(i)];
        // from_chars does not skip leading spaces, so "255, 128, 0" needs this trimming to parse.
        while (!piece.empty() && piece.front() == ' ')
            piece.remove_prefix(1);
        while (!piece.empty() && piece.back() == ' ')
            piece.remove_suffix(1);
        const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), rgb[i]);
        // The end check refuses trailing characters such as "12a", which from_chars alone would
        // read as 12. One bad part makes the whole colour grey.
        if (ec != std::errc() || end != piece.data() + piece.size() || rgb[i] < 0 || rgb[i] > 255)
            return kNoLecture;
    }
    return Color::rgb255(rgb[0], rgb[1], rgb[2]);
}

QuestionRowCard::QuestionRowCard(QuestionRowSpec setup) : m_spec(std::move(setup))
{
    m_width = m_spec.width > 0 ? m_spec.width : platform().stage->contentWidth() / 1.1;

    // The card itself takes the touches (the band and the texts drawn over it have none of their own).
    PressableSpec press;
    press.scroller = m_spec.scrollView;
    press.onRelease = [this](const TouchEvent&) {
        if (m_spec.onOpen)
            m_spec.onOpen();
    };
    auto* pressable = add<Pressable>(std::move(press));
    m_card = pressable->add<RectShape>(m_width, kHeight);
    m_card->setAnchor(0, 0);
    m_card->setFill(kWhite);
    pressable->setPressLook(fillLook(*m_card, kWhite, palette::kRowPressed));

    auto* placeholder = add<ImageObject>("images/sorularimSayfa/questionLoadingPicture.png", kThumbWidth, kThumbHeight);
    placeholder->setAnchor(0, 0);
    placeholder->setPosition(kBandWidth, 0);

    // The thumbnail goes over the placeholder and under the band and the texts.
    m_thumbSlot = add<Group>();

    // The band is laid out lying down and turned a quarter turn counter-clockwise, so its text reads
    // upwards along the card's left edge.
    auto* band = add<Group>();
    auto* bandFill = band->add<RectShape>(kBandLength, kBandWidth);
    bandFill->setFill(lectureColor(textOf(m_spec.lecture, "colors")));
    TextStyle bandStyle{typography::kMedium, 20, kWhite, TextAlign::Center};
    auto* lectureName = band->add<TextObject>(textOf(m_spec.lecture, "lectureName"), bandStyle, kBandLength - 10);
    fitText(*lectureName, {.maxWidth = kBandLength - 10}); // the band holds one line
    lectureName->setPosition(0, 0);
    band->setRotation(-90);
    // The band turns about its centre. Lying it is 177 x 46, standing 46 x 177, so a centre at
    // (23, 88.5) puts its left and top edges at 0.
    band->setPosition(kBandWidth / 2, kBandLength / 2);

    // textLeft() is 46 + 284 + 20 = 350, so a card 650 wide leaves 240 for the text with the arrow
    // and 280 without.
    const double textWidth = m_width - textLeft() - (m_spec.withArrow ? 60 : 20);
    TextStyle textStyle{typography::kRegular, kTextSize, kText, TextAlign::Left};
    m_text = add<TextObject>(m_spec.text, textStyle, textWidth);
    m_text->setId("soruKonu");
    m_text->setAnchor(0, 0);
    m_text->setX(textLeft());

    if (!m_spec.agoText.empty()) {
        TextStyle agoStyle{typography::kLight, 18, kAgo, TextAlign::Right};
        auto* ago = add<TextObject>(m_spec.agoText, agoStyle);
        fitText(*ago, {.maxWidth = textWidth});
        ago->setId("soruZaman");
        ago->setAnchor(1, 1);
        ago->setPosition(m_width - 20, kHeight - 16);
        // The "ago" text is anchored at its bottom right, so y minus height is its top edge, where
        // the main text has to end. placeText reads this value and must run after it is set.
        m_textBottom = ago->y() - ago->height();
    }
    placeText(kTextTop);
    if (m_spec.withArrow) {
        auto* arrow = add<ImageObject>("images/sorularimSayfa/listokicon.png", 24, 40);
        arrow->setPosition(m_width - 30, kHeight / 2);
    }
}

void QuestionRowCard::placeText(double top)
{
    m_text->setY(top);
    // Without an "ago" text the bottom is 170 - 16 = 154, which leaves 124 units below a top of
    // 30.
    const int lines = linesWithin(m_text->style(), m_textBottom - top);
    // Fits from the original text and design size each time, so repeated calls do not shrink or
    // cut an already fitted text further.
    setFittedText(*m_text, m_spec.text, {.maxWidth = m_text->wrapWidth(), .maxLines = lines, .designSize = kTextSize});
}

bool QuestionRowCard::showThumbnail(const std::string& path)
{
    auto& images = *platform().images;
    const auto size = images.sizeOf(path);
    // Checked before anything is removed, so a failed call leaves an earlier thumbnail in place;
    // it also keeps zero out of the divisions below.
    if (!size || size->width < 1 || size->height < 1)
        return false;
    double scale = kThumbWidth / size->width;
    // The larger scale wins, so the slot is always filled. A 568 x 170 picture would be 85 high at
    // scale 0.5, so it takes scale 1 and the clip cuts its width to 284.
    if (size->height * scale < kThumbHeight)
        scale = kThumbHeight / size->height;
    // A second call replaces the earlier picture instead of stacking on it.
    m_thumbSlot->removeAll();
    m_thumb = m_thumbSlot->add<Group>();
    m_thumb->setId("soruResim");
    m_thumb->setClip(kThumbWidth, kThumbHeight);
    m_thumb->setMask("images/sorularimSayfa/soruMaske.png");
    m_thumb->setPosition(kBandWidth, 0);
    auto* picture = m_thumb->add<ImageObject>(std::filesystem::absolute(path).string(), size->width * scale,
                                              size->height * scale, BaseDir::Temporary);
    picture->setAnchor(0, 0);
    m_thumb->setAlpha(0);
    TweenSpec fade;
    fade.alpha = 1.0;
    fade.time = 200;
    Tweens::to(m_thumb, fade);
    return true;
}

} // namespace kv
