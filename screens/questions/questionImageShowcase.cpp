/*
 * Shows the chosen photo across the content width and lets the user turn, crop, replace or delete
 * it. Turning and cropping both end in applyEdit, which writes a new numbered file, makes it the
 * current one and rebuilds the picture. With questionEdit set, the shared cevapResimBilgi record
 * is kept in step, because previewedPhoto then reads the path from there. Every way out sets sayfa
 * first and then calls returnToCaller, which picks the target screen from statu.
 */
#include "screens/questions/questionImageShowcase.h"

#include "app/globals.h"
#include "app/jsonRead.h"
#include "platform/access/keyboardFocus.h"
#include "platform/core/console.h"
#include "platform/display/shapes.h"
#include "platform/display/stage.h"
#include "platform/platform.h"
#include "platform/widget/imageButton.h"
#include "platform/widget/pressable.h"
#include "ui/palette.h"
#include "ui/photoPipeline.h"
#include "ui/typography.h"

#include <filesystem>

namespace kv {

namespace {
const Color kAccentPressed = Color::rgb255(104, 204, 199);
const Color kBackdrop = Color::rgb255(20, 21, 23);
constexpr double kWideButtonHeight = 116;
constexpr double kEditButtonWidth = 150, kEditButtonHeight = 80;
constexpr double kHandle = 56;          // a corner handle, big enough for a finger
constexpr double kMinCropSide = 80;     // the frame never closes up
constexpr double kArrowStep = 10;       // one arrow key press
constexpr double kEditedQuality = 0.95; // the edit is not the upload: the upload's own rule scales it later

// A teal button with a white label, as the preview's wide button.
Pressable* textButton(Group& parent, const std::string& id, const std::string& text, double width, double height,
                      std::function<void()> onRelease)
{
    PressableSpec press;
    press.id = id;
    press.onRelease = [onRelease = std::move(onRelease)](const TouchEvent&) { onRelease(); };
    auto* button = parent.add<Pressable>(std::move(press));
    auto* fill = button->add<RectShape>(width, height);
    fill->setAnchor(0, 0);
    fill->setFill(palette::kValueTeal);
    fill->setCornerRadius(10);
    auto* label =
        button->add<TextObject>(text, TextStyle{typography::kMedium, 28, Color{1, 1, 1, 1}, TextAlign::Center});
    label->setPosition(width / 2, height / 2);
    return button;
}

// The picture the preview was opened for: the answering screen's edited answer, else the current photo.
std::string previewedPhoto(bool questionEdit)
{
    // Edit mode alone is not enough: without a record there is no stored path, and the numbered
    // photo is shown instead.
    const auto& record = globalVars().cevapResimBilgi;
    if (questionEdit && record) {
        const std::string dir = textOf(*record, "dosyaYolu");
        return (std::filesystem::path(dir) / textOf(*record, "dosyaAdi")).string();
    }
    return photoPath(globalVars().cacheResimID);
}
} // namespace

QuestionImageShowcase::QuestionImageShowcase() : AppScreen("") {}

void QuestionImageShowcase::onCreate(Group& view, const nlohmann::json& params)
{
    const nlohmann::json* edit = field(params, "questionEdit");
    // Only a boolean true switches edit mode on; a missing parameter or a number such as 1 leaves
    // it off.
    m_questionEdit = edit && *edit == true;

    const Rect area = platform().stage->actualContentArea();
    auto* backdrop = view.add<RectShape>(area.width, area.height);
    backdrop->setAnchor(0, 0);
    backdrop->setPosition(area.x, area.y);
    backdrop->setFill(kBackdrop);
    m_backdrop = backdrop;

    m_view = &view;
    // The order of these three calls matters. The picture comes first, so the controls lie over it
    // and buildEditButtons can tell whether there is one. buildControls assigns m_plain as a
    // whole, and buildEditButtons appends to it, so swapping them would lose the edit buttons from
    // the list.
    buildPicture(view, previewedPhoto(m_questionEdit));
    buildControls(view);
    buildEditButtons(view);
    addKeyListener([this](const KeyEvent& e) { return onKey(e); });
}

void QuestionImageShowcase::buildPicture(Group& view, const std::string& path)
{
    // Leaves m_picture as it is, which is null at every call, so without a usable photo there are
    // no edit buttons and cropping does not start.
    if (!isUsablePhoto(path))
        return;
    const auto size = platform().images->sizeOf(path);
    const auto& stage = *platform().stage;
    const Rect area = stage.actualContentArea();
    // Whatever its orientation the picture spans the content width; a tall one runs past the edges.
    const double scale = area.width / size->width;
    auto* picture = view.add<ImageObject>(std::filesystem::absolute(path).string(), size->width * scale,
                                          size->height * scale, BaseDir::Temporary);
    picture->setId("onizlemeResim");
    picture->setPosition(area.x + area.width / 2, area.y + area.height / 2);
    // Under the controls, which were built after the first picture, and over the backdrop.
    if (!m_plain.empty()) {
        // The picture goes back first and the backdrop after it, which leaves the backdrop lowest;
        // the other way round it would cover the picture.
        picture->toBack();
        m_backdrop->toBack();
    }
    m_picture = picture;
    // The picture's top left and size on the stage, needed for cropping. In an area of 640 by 800
    // at 0,0, a photo of 1280 by 1920 is scaled by 0.5 to 640 by 960, and its top lies at 400 -
    // 480 = -80, above the visible part.
    m_pictureRect = {area.x + area.width / 2 - size->width * scale / 2,
                     area.y + area.height / 2 - size->height * scale / 2, size->width * scale, size->height * scale};
}

void QuestionImageShowcase::buildEditButtons(Group& view)
{
    if (!m_picture)
        return; // nothing to turn or cut
    const Rect area = platform().stage->actualContentArea();
    auto* crop = textButton(view, "kirpBtn", "Kırp", kEditButtonWidth, kEditButtonHeight, [this] { startCrop(); });
    crop->setPosition(area.x + 24, area.y + 34);
    auto* rotate = textButton(view, "dondurBtn", "Döndür", kEditButtonWidth, kEditButtonHeight, [this] { turn(); });
    rotate->setPosition(area.x + 24 + kEditButtonWidth + 16, area.y + 34);
    // Listed with the other plain controls so that startCrop hides these two as well and endCrop
    // shows them again.
    m_plain.push_back(crop);
    m_plain.push_back(rotate);
}

// Takes the crop as fractions of the picture, from 0 to 1, so it does not depend on the scale on
// screen. The result goes to a new file and the source is kept; when the edit fails, the photo
// number, the record and the shown picture stay unchanged.
bool QuestionImageShowcase::applyEdit(int quarterTurns, Rect crop)
{
    const std::string from = previewedPhoto(m_questionEdit);
    auto& vars = globalVars();
    // The new name comes from the counter even when the source path came from the record: with
    // cacheResimID at 4 the edit is written as photo 5.
    const std::string to = photoPath(vars.cacheResimID + 1);
    if (!platform().images->editToJpeg(from, to, quarterTurns, crop, kEditedQuality)) {
        consoleLine("questionImageShowcase: fotoğraf düzenlenemedi");
        return false;
    }
    // Advanced only after the file was written, so the counter does not point to an edit that
    // failed.
    vars.cacheResimID += 1;
    auto& record = vars.cevapResimBilgi;
    if (m_questionEdit && record) {
        // The next edit in this mode starts from the path in the record, so turning twice builds
        // on the first turn. yeniResimDurum marks the medium as replaced.
        record->update(nlohmann::json{{"dosyaAdi", std::filesystem::path(to).filename().string()},
                                      {"dosyaYolu", platform().files->dir(BaseDir::Temporary)},
                                      {"yeniResimDurum", true}});
    }
    if (m_picture)
        m_picture->removeSelf();
    // Nulled before rebuilding, because buildPicture returns early for an unusable file and would
    // otherwise leave a pointer to the removed object.
    m_picture = nullptr;
    buildPicture(*m_view, to);
    return true;
}

void QuestionImageShowcase::turn()
{
    // One quarter turn of the whole picture. It is refused while the crop layer is open, whose
    // frame was measured on the picture as it stands.
    if (!m_crop)
        applyEdit(1, {0, 0, 1, 1});
}

void QuestionImageShowcase::startCrop()
{
    if (m_crop || !m_picture)
        return;
    for (auto* control : m_plain)
        control->setVisible(false);
    const Rect area = platform().stage->actualContentArea();
    m_crop = m_view->add<Group>();
    m_crop->setId("kirpKatman");
    // The part of the picture on screen, a little inside it, so every handle can be reached.
    const Rect shown = m_pictureRect.intersected(area);
    // A visible part of 640 by 800 gives an inset of 51.2, so the frame starts at 51.2, 51.2 and
    // measures 537.6 by 697.6.
    const double inset = std::min(shown.width, shown.height) * 0.08;
    m_cropRect = {shown.x + inset, shown.y + inset, shown.width - 2 * inset, shown.height - 2 * inset};
    auto* frame = m_crop->add<RectShape>(m_cropRect.width, m_cropRect.height);
    frame->setId("kirpCerceve");
    frame->setAnchor(0, 0);
    frame->setFill(Color{1, 1, 1, 0});
    frame->setStroke(palette::kWhite, 4);
    m_frame = frame;
    for (int i = 0; i < 4; ++i) {
        PressableSpec press;
        press.id = "kirpKose" + std::to_string(i + 1);
        // Taking the focus for this finger at the start keeps the moves coming to the handle even
        // when the finger runs ahead of it. It is given up on Ended or Cancelled, and only if this
        // handle still holds it. The last touched corner is remembered for the arrow keys.
        press.onEvent = [this, i](const TouchEvent& e) {
            Stage* stage = Stage::current();
            m_lastCorner = i;
            if (e.phase == TouchPhase::Began && stage)
                stage->setFocus(m_corners[static_cast<std::size_t>(i)], e.finger);
            else if (e.phase == TouchPhase::Moved)
                moveCorner(i, e.x, e.y);
            else if ((e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled) && stage &&
                     stage->focus(e.finger) == m_corners[static_cast<std::size_t>(i)])
                stage->setFocus(nullptr, e.finger);
            return true;
        };
        auto* handle = m_crop->add<Pressable>(std::move(press));
        auto* knob = handle->add<RectShape>(kHandle, kHandle);
        knob->setAnchor(0, 0); // the handle is placed with its centre on the corner
        knob->setFill(palette::kWhite);
        knob->setStroke(palette::kValueTeal, 4);
        knob->setCornerRadius(kHandle / 2);
        m_corners[static_cast<std::size_t>(i)] = handle;
    }
    // The two buttons and the gap of 16 between them are together as wide as the wide button of
    // the plain view.
    const double half = (area.width / 1.19 - 16) / 2;
    auto* cancel = textButton(*m_crop, "kirpVazgecBtn", "Vazgeç", half, kWideButtonHeight, [this] { endCrop(false); });
    cancel->setPosition(area.x + 24, area.y + area.height - kWideButtonHeight - 30);
    auto* keep = textButton(*m_crop, "kirpTamamBtn", "Tamam", half, kWideButtonHeight, [this] { endCrop(true); });
    keep->setPosition(area.x + 24 + half + 16, area.y + area.height - kWideButtonHeight - 30);
    // Must follow the loop, since it positions all four handles through m_corners.
    placeCropFrame();
}

void QuestionImageShowcase::placeCropFrame()
{
    const Rect& r = m_cropRect;
    m_frame->setPosition(r.x, r.y);
    m_frame->setSize(r.width, r.height);
    // Clockwise from the top left, indices 0 to 3; moveCorner relies on this order. Each handle is
    // shifted by half its size to centre it, so a corner at 100, 200 puts its handle at 72, 172.
    const Point corners[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    for (std::size_t i = 0; i < 4; ++i)
        m_corners[i]->setPosition(corners[i].x - kHandle / 2, corners[i].y - kHandle / 2);
}

void QuestionImageShowcase::moveCorner(int corner, double x, double y)
{
    // The corner follows the finger within the picture's part on screen; the opposite sides stay.
    const Rect bounds = m_pictureRect.intersected(platform().stage->actualContentArea());
    double left = m_cropRect.x, top = m_cropRect.y, right = left + m_cropRect.width, bottom = top + m_cropRect.height;
    // Corners 0 and 3 lie on the left side, 0 and 1 on the top. Each corner moves one vertical and
    // one horizontal side.
    const bool movesLeft = corner == 0 || corner == 3, movesTop = corner == 0 || corner == 1;
    if (movesLeft)
        left = std::clamp(x, bounds.x, right - kMinCropSide);
    else
        right = std::clamp(x, left + kMinCropSide, bounds.x + bounds.width);
    if (movesTop)
        top = std::clamp(y, bounds.y, bottom - kMinCropSide);
    else
        bottom = std::clamp(y, top + kMinCropSide, bounds.y + bounds.height);
    m_cropRect = {left, top, right - left, bottom - top};
    placeCropFrame();
}

bool QuestionImageShowcase::onKey(const KeyEvent& e)
{
    if (!m_crop || e.phase != KeyPhase::Down)
        return false;
    const double dx = e.keyName == "left" ? -kArrowStep : e.keyName == "right" ? kArrowStep : 0;
    const double dy = e.keyName == "up" ? -kArrowStep : e.keyName == "down" ? kArrowStep : 0;
    if (dx == 0 && dy == 0)
        return false;
    // The arrows move the handle that has the keyboard focus, or else the one used last, so a
    // corner dragged by finger can be adjusted by key afterwards.
    int corner = m_lastCorner;
    for (int i = 0; i < 4; ++i)
        if (KeyboardFocus::focusedIdentity() == m_corners[static_cast<std::size_t>(i)])
            corner = i;
    m_lastCorner = corner;
    const DisplayObject& handle = *m_corners[static_cast<std::size_t>(corner)];
    // Adding half the handle's size gives back the corner itself, and the step is added to that.
    // Going through moveCorner applies the same limits as dragging.
    moveCorner(corner, handle.x() + kHandle / 2 + dx, handle.y() + kHandle / 2 + dy);
    return true;
}

void QuestionImageShowcase::endCrop(bool keep)
{
    if (!m_crop)
        return;
    // Both rectangles are copied before the layer is taken down. The pointers into it are then
    // cleared, because the frame and handles belong to the removed group and onKey takes a null
    // m_crop as "not cropping".
    const Rect r = m_cropRect;
    const Rect p = m_pictureRect;
    m_crop->removeSelf();
    m_crop = nullptr;
    m_frame = nullptr;
    m_corners = {};
    for (auto* control : m_plain)
        control->setVisible(true);
    // Turns stage coordinates into fractions of the picture, part of which may lie off screen. For
    // the 640 by 960 picture at y -80 and a frame at 51.2, 51.2, the left is 51.2 / 640 = 0.08 and
    // the top 131.2 / 960, about 0.137. The size check avoids dividing by zero.
    if (keep && p.width > 0 && p.height > 0)
        applyEdit(0, {(r.x - p.x) / p.width, (r.y - p.y) / p.height, r.width / p.width, r.height / p.height});
}

void QuestionImageShowcase::buildControls(Group& view)
{
    const Rect area = platform().stage->actualContentArea();

    const double wide = area.width / 1.19;
    PressableSpec press;
    press.id = "yeniFotografBtn";
    press.onRelease = [this](const TouchEvent&) { yeniFotografBtnEvent(); };
    auto* button = view.add<Pressable>(std::move(press));
    auto* fill = button->add<RectShape>(wide, kWideButtonHeight);
    fill->setAnchor(0, 0);
    fill->setFill(palette::kValueTeal);
    button->setPressLook(fillLook(*fill, palette::kValueTeal, kAccentPressed));
    TextStyle labelStyle{typography::kMedium, typography::kBody, Color{1, 1, 1, 1}, TextAlign::Center};
    auto* label = button->add<TextObject>("Yeni Fotoğraf Yükle", labelStyle);
    label->setPosition(wide / 2, kWideButtonHeight / 2);
    button->setPosition(area.x + (area.width - wide) / 2, area.y + area.height - kWideButtonHeight - 30);

    ImageButtonSpec back;
    back.defaultImage = "images/geriBtn.png";
    back.overImage = "images/geriBtnHover.png";
    back.width = 100;
    back.height = 100;
    back.id = "onizlemeGeriBtn";
    back.onRelease = [this](const TouchEvent&) { sahneGeriGit(); };
    auto* backBtn = view.add<ImageButton>(back);
    // Above the wide button, which takes most of the bottom edge.
    backBtn->setPosition(area.x + area.width - 124, area.y + area.height - kWideButtonHeight - 30 - 120);

    ImageButtonSpec remove;
    remove.defaultImage = "images/removeBtnHoverOff.png";
    remove.overImage = "images/removeBtnHoverOn.png";
    remove.width = 100;
    remove.height = 100;
    remove.id = "resimSilBtn";
    remove.onRelease = [this](const TouchEvent&) { resimSilBtnEvent(); };
    auto* removeBtn = view.add<ImageButton>(remove);
    removeBtn->setPosition(area.x + area.width - 124, area.y + 24);
    // These controls make way for the crop layer; the assignment starts the list anew.
    m_plain = {button, backBtn, removeBtn};
}

void QuestionImageShowcase::yeniFotografBtnEvent()
{
    showPhotoSourceChoice(life().whileAlive([this](int button) { secimYapildi(button); }));
}

void QuestionImageShowcase::secimYapildi(int button)
{
    const auto source = photoSourceFor(button);
    // While one capture is pending, another choice is ignored, so the number is not advanced twice
    // for one photo.
    if (!source || m_capturing)
        return;
    // A capture from the preview takes the next number; the old photo stays for the fallback rule.
    auto& vars = globalVars();
    vars.cacheResimID += 1;
    m_capturing = true;
    capturePhoto(*source, vars.cacheResimID, life().whileAlive([this](const std::optional<std::string>& path) {
        // Reset before the path is checked, so that a capture without a result can be tried again
        // from the preview.
        m_capturing = false;
        if (!path)
            return;
        auto& record = globalVars().cevapResimBilgi;
        if (m_questionEdit && record) {
            // The record is brought up to date before the screen changes, so the caller finds the
            // new photo in it.
            record->update(nlohmann::json{{"dosyaAdi", std::filesystem::path(*path).filename().string()},
                                          {"dosyaYolu", platform().files->dir(BaseDir::Temporary)},
                                          {"yeniResimDurum", true}});
        }
        globalVars().sayfa = "questionImageShowcase";
        returnToCaller();
    }));
}

void QuestionImageShowcase::resimSilBtnEvent()
{
    platform().natives->showAlert("Uyarı!", "Cevap fotoğrafını silmek istediğinize emin misiniz ?", {"Tamam", "İptal"},
                                  life().whileAlive([this](int button) {
                                      if (button != 1)
                                          return;
                                      // No file is removed here; the distinct sayfa value is what
                                      // reports the deletion to the caller.
                                      globalVars().sayfa = "questionImageShowcaseResimSil";
                                      returnToCaller();
                                  }));
}

// Going back does not undo anything: turns and crops were written when they were made, and the
// caller gets the current photo.
void QuestionImageShowcase::sahneGeriGit()
{
    globalVars().sayfa = "questionImageShowcase";
    returnToCaller();
}

void QuestionImageShowcase::returnToCaller()
{
    // A teacher goes back to the answering screen and a student to the question form. With any
    // other statu there is no target, and the preview stays open.
    const std::string& statu = globalVars().statu;
    const char* target = statu == "ogretmen" ? "soruCevaplaSayfa" : statu == "ogrenci" ? "newQuestionPage" : nullptr;
    if (!target)
        return;
    platform().screens->gotoScreen(target, {Effect::CrossFade, 250, nlohmann::json::object()});
}

} // namespace kv
