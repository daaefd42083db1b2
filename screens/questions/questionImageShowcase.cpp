#include "screens/questions/questionImageShowcase.h"

#include "app/globals.h"
#include "app/jsonRead.h"
#include "platform/display/shapes.h"
#include "platform/display/stage.h"
#include "platform/platform.h"
#include "platform/widget/imageButton.h"
#include "ui/palette.h"
#include "ui/photoPipeline.h"

#include <filesystem>

namespace kv {

namespace {
const Color kAccentPressed = Color::rgb255(104, 204, 199);
const Color kBackdrop = Color::rgb255(20, 21, 23);
constexpr double kWideButtonHeight = 116;

// The picture the preview was opened for: the answering screen's edited answer, else the current photo.
std::string previewedPhoto(bool questionEdit)
{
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
    m_questionEdit = edit && *edit == true;

    const Rect area = platform().stage->actualContentArea();
    auto* backdrop = view.add<RectShape>(area.width, area.height);
    backdrop->setAnchor(0, 0);
    backdrop->setPosition(area.x, area.y);
    backdrop->setFill(kBackdrop);

    buildPicture(view, previewedPhoto(m_questionEdit));
    buildControls(view);
}

void QuestionImageShowcase::buildPicture(Group& view, const std::string& path)
{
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
}

void QuestionImageShowcase::buildControls(Group& view)
{
    const Rect area = platform().stage->actualContentArea();

    const double wide = area.width / 1.19;
    auto* button = view.add<Group>();
    button->setId("yeniFotografBtn");
    auto* fill = button->add<RectShape>(wide, kWideButtonHeight);
    fill->setAnchor(0, 0);
    fill->setFill(palette::kValueTeal);
    TextStyle labelStyle{"fonts/Roboto-Medium.ttf", 30, Color{1, 1, 1, 1}, TextAlign::Center};
    auto* label = button->add<TextObject>("Yeni Fotoğraf Yükle", labelStyle);
    label->setPosition(wide / 2, kWideButtonHeight / 2);
    button->setPosition(area.x + (area.width - wide) / 2, area.y + area.height - kWideButtonHeight - 30);
    fill->setOnTouch([this, fill](const TouchEvent& e) {
        Stage* stage = Stage::current();
        if (e.phase == TouchPhase::Began) {
            if (stage)
                stage->setFocus(fill, e.finger);
            fill->setFill(kAccentPressed);
        } else if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled) {
            if (stage && stage->focus(e.finger) == fill)
                stage->setFocus(nullptr, e.finger);
            fill->setFill(palette::kValueTeal);
            if (e.phase == TouchPhase::Ended && fill->contentBounds().contains({e.x, e.y}))
                yeniFotografBtnEvent();
        }
        return true;
    });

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
}

void QuestionImageShowcase::yeniFotografBtnEvent()
{
    showPhotoSourceChoice(life().whileAlive([this](int button) { secimYapildi(button); }));
}

void QuestionImageShowcase::secimYapildi(int button)
{
    const auto source = photoSourceFor(button);
    if (!source || m_capturing)
        return;
    // A capture from the preview takes the next number; the old photo stays for the fallback rule.
    auto& vars = globalVars();
    vars.cacheResimID += 1;
    m_capturing = true;
    capturePhoto(*source, vars.cacheResimID, life().whileAlive([this](const std::optional<std::string>& path) {
        m_capturing = false;
        if (!path)
            return;
        auto& record = globalVars().cevapResimBilgi;
        if (m_questionEdit && record) {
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
                                      globalVars().sayfa = "questionImageShowcaseResimSil";
                                      returnToCaller();
                                  }));
}

void QuestionImageShowcase::sahneGeriGit()
{
    globalVars().sayfa = "questionImageShowcase";
    returnToCaller();
}

void QuestionImageShowcase::returnToCaller()
{
    const std::string& statu = globalVars().statu;
    const char* target = statu == "ogretmen" ? "soruCevaplaSayfa" : statu == "ogrenci" ? "newQuestionPage" : nullptr;
    if (!target)
        return;
    platform().screens->gotoScreen(target, {Effect::CrossFade, 250, nlohmann::json::object()});
}

} // namespace kv
