#pragma once
// questionImageShowcase: the full-screen photo preview of the question and answering screens. It shows
// the current photo (soruResmi<cacheResimID>.jpg, or in the answering screen's edit mode the file
// dosyaAdi of cevapResimBilgi in dosyaYolu) scaled to the content width, and lets the user replace it
// ("Yeni Fotoğraf Yükle"), delete it or go back. The outcome goes back through sayfa of globalVars:
// "questionImageShowcase" (kept or replaced) or "questionImageShowcaseResimSil" (deleted); the screen it
// returns to is chosen by statu ("ogrenci": newQuestionPage, "ogretmen": soruCevaplaSayfa).
//
// Before it goes, the photo can be turned and cut: "Döndür" (dondurBtn) turns it 90° clockwise; "Kırp"
// (kirpBtn) lays a frame (kirpCerceve) with four corner handles (kirpKose1 to kirpKose4, clockwise from
// the top left) over the picture, dragged with a finger or moved with the arrow keys (the corner with the
// focus ring, else the one touched last); "Tamam" (kirpTamamBtn) keeps what is inside, "Vazgeç"
// (kirpVazgecBtn) leaves the photo as it was. Each change is written as the next numbered photo (as a
// new capture from here would be), so the photo the caller sends, scaled by the usual rule, is the edited
// one, and the teacher's answer photo in edit mode never overwrites the service's file in the cache.
//
// Parameters: questionEdit (true in the answering screen's edit mode). The edit mode's record is the
// shared globalVars().cevapResimBilgi.

#include "platform/display/geometry.h"
#include "ui/appScreen.h"

#include <array>
#include <vector>

namespace kv {

class QuestionImageShowcase : public AppScreen {
public:
    static constexpr const char* kName = "questionImageShowcase";

    QuestionImageShowcase();

    void sahneGeriGit() override;

protected:
    void onCreate(Group& view, const nlohmann::json& params) override;

private:
    void buildPicture(Group& view, const std::string& path);
    void buildControls(Group& view);
    void buildEditButtons(Group& view);
    void turn();
    void startCrop();
    void endCrop(bool keep);
    void moveCorner(int corner, double x, double y);
    void placeCropFrame();
    bool onKey(const KeyEvent& e);
    // Writes the edited photo as the next number and shows it; false (nothing changed) when it failed.
    bool applyEdit(int quarterTurns, Rect crop);
    void yeniFotografBtnEvent();
    void secimYapildi(int button);
    void resimSilBtnEvent();
    void returnToCaller();

    bool m_questionEdit = false;
    bool m_capturing = false;
    Group* m_view = nullptr;
    DisplayObject* m_backdrop = nullptr;
    DisplayObject* m_picture = nullptr;
    Rect m_pictureRect;                  // where the picture lies, content units
    std::vector<DisplayObject*> m_plain; // the controls of the plain preview, hidden while cropping
    Group* m_crop = nullptr;             // the crop frame, its handles and buttons, while cropping
    DisplayObject* m_frame = nullptr;
    std::array<DisplayObject*, 4> m_corners{};
    Rect m_cropRect; // the frame, content units
    int m_lastCorner = 0;
};

} // namespace kv
