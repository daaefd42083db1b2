/*
 * Builds a framed photo slot as a group: the frame image at the bottom, a clipped area for the
 * photo above it, and a prompt picture on top. Touches land on the frame image, which tells a tap
 * from a drag and passes vertical movement to the scroll view if one was given. The clipped area's
 * content is the only record of whether a photo is held, so showing and clearing work by filling
 * and emptying it.
 */
#include "ui/photoFrame.h"

#include "app/globals.h"
#include "platform/platform.h"
#include "platform/widget/scrollView.h"
#include "ui/photoPipeline.h"

#include <cmath>
#include <filesystem>

namespace kv {

namespace {
constexpr Size kFrameImage{585, 440};
constexpr double kTapTravel = 10;
constexpr const char* kPhotoName = "Sorunun fotoğrafı";
} // namespace

PhotoFrame::PhotoFrame(PhotoFrameSpec setup) : m_spec(std::move(setup))
{
    setId(kId);
    const double width = m_spec.width > 0 ? m_spec.width : platform().stage->actualContentArea().width / 1.23;
    // Height follows the frame image's proportions: a width of 585 gives 440, and the clip below
    // is then 560 by 415 with a 12.5 margin on each side.
    m_frameSize = {width, width * kFrameImage.height / kFrameImage.width};

    m_frame = add<ImageObject>("images/resimCerceve.png", m_frameSize.width, m_frameSize.height);
    m_frame->setAnchor(0, 0);

    m_clip = add<Group>();
    m_clip->setClip(m_frameSize.width - kClipInset, m_frameSize.height - kClipInset);
    m_clip->setPosition(kClipInset / 2, kClipInset / 2);

    // The prompt keeps its drawn proportions inside the frame.
    m_prompt = add<ImageObject>(m_spec.promptImage);
    // Only ever shrinks: in a 585 wide frame the limit is 409.5, so a prompt 819 wide gets 0.5.
    // The inner max keeps a zero width from dividing.
    const double promptScale = std::min(1.0, (m_frameSize.width * 0.7) / std::max(1.0, m_prompt->width()));
    m_prompt->setScale(promptScale);
    m_prompt->setPosition(m_frameSize.width / 2, m_frameSize.height / 2);

    m_frame->setOnTouch([this](const TouchEvent& e) { return fotoCekYukleEvent(e); });
}

bool PhotoFrame::fotoCekYukleEvent(const TouchEvent& e)
{
    Stage* stage = Stage::current();
    switch (e.phase) {
    case TouchPhase::Began:
        // A still finger may send no move, so the previous touch's distance must not linger.
        m_travel = 0;
        if (stage)
            stage->setFocus(m_frame, e.finger);
        break;
    case TouchPhase::Moved:
        m_travel = std::abs(e.x - e.xStart);
        if (m_spec.scrollView && handOverIfMoved(*m_spec.scrollView, e, kTapTravel))
            return true;
        break;
    case TouchPhase::Ended:
        // Focus is released only if the frame still holds this finger.
        if (stage && stage->focus(e.finger) == m_frame)
            stage->setFocus(nullptr, e.finger);
        addAction("fotoCerceve");
        // A sideways distance of exactly 10 is no longer a tap.
        if (m_travel < kTapTravel && m_spec.onTap)
            m_spec.onTap();
        break;
    case TouchPhase::Cancelled:
        if (stage && stage->focus(e.finger) == m_frame)
            stage->setFocus(nullptr, e.finger);
        break;
    }
    return true;
}

bool PhotoFrame::showPhoto(const std::string& path)
{
    // Clearing comes first, so an unusable file leaves the prompt showing, not the previous photo.
    clearPhoto();
    if (!isUsablePhoto(path))
        return false;
    const auto size = platform().images->sizeOf(path);
    const double scale = frameFitScale(*size, m_frameSize);
    // Sized at the drawn size, so the renderer decodes a 12 MP photo straight to what the frame shows.
    // An absolute path: a relative one would be taken as relative to the temporary directory again.
    auto* photo = m_clip->add<ImageObject>(std::filesystem::absolute(path).string(), size->width * scale,
                                           size->height * scale, BaseDir::Temporary);
    photo->setId("fotoCerceveResim");
    const auto clip = *m_clip->clip();
    photo->setPosition(clip.width / 2, clip.height / 2);
    m_photoPath = path;
    m_prompt->setVisible(false);
    setAccessibleName(kPhotoName); // the prompt's picture names the frame only while it shows
    return true;
}

void PhotoFrame::clearPhoto()
{
    m_clip->removeAll();
    m_photoPath.clear();
    m_prompt->setVisible(true);
    setAccessibleName({});
}

bool PhotoFrame::hasPhoto() const
{
    // Anything a caller adds through clipArea() counts as a photo too.
    return m_clip->numChildren() > 0;
}

void PhotoFrame::setPromptVisible(bool on)
{
    m_prompt->setVisible(on);
}

} // namespace kv
