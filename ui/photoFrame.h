#pragma once
// The photo frame of the question and answering screens: the frame image images/resimCerceve.png (as
// wide as the actual content width / 1.23), a prompt image over it, and a clipping area 25 units
// narrower and lower, centred, that holds the photo. The frame "holds a photo" while that area has
// content. Its touch handler is fotoCekYukleEvent: a touch that ends with less than 10 units of sideways
// travel calls onTap (the caller shows the source choice or goes to the preview by hasPhoto()); one that
// moves more than 10 units up or down is handed to the screen's scroll view.
//
//     PhotoFrameSpec setup;
//     setup.promptImage = "images/fotografCekVeyaYukleBtn.png";
//     setup.scrollView = m_scroll;
//     setup.onTap = [this] { m_frame->hasPhoto() ? gotoPreview() : showPhotoSourceChoice(...); };
//     m_frame = card.add<PhotoFrame>(setup);
//     m_frame->showPhoto(path);   // frame fit, decoded at the size it is drawn

#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "platform/display/touch.h"

#include <functional>
#include <string>

namespace kv {

class ScrollView;

struct PhotoFrameSpec {
    std::string promptImage = "images/fotografCekVeyaYukleBtn.png";
    double width = 0;                 // 0: the actual content width / 1.23
    ScrollView* scrollView = nullptr; // takes over a touch that moves vertically
    std::function<void()> onTap{};
};

class PhotoFrame : public Group {
public:
    static constexpr const char* kId = "fotoCerceve";
    static constexpr double kClipInset = 25;

    explicit PhotoFrame(PhotoFrameSpec setup);

    // Puts the photo into the clipping area with the frame fit, replacing what was there; false (and
    // the frame left empty) when the file is not a usable photo.
    bool showPhoto(const std::string& path);
    // Empties the clipping area and shows the prompt again.
    void clearPhoto();
    [[nodiscard]] bool hasPhoto() const;
    [[nodiscard]] const std::string& photoPath() const { return m_photoPath; }

    void setPromptVisible(bool on);
    [[nodiscard]] Group& clipArea() { return *m_clip; }
    [[nodiscard]] Size frameSize() const { return m_frameSize; }

private:
    bool fotoCekYukleEvent(const TouchEvent& e);
    PhotoFrameSpec m_spec;
    Size m_frameSize;
    ImageObject* m_frame = nullptr;
    Group* m_clip = nullptr;
    ImageObject* m_prompt = nullptr;
    std::string m_photoPath;
    double m_travel = 0;
};

} // namespace kv
