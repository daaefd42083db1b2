#pragma once
// questionImageShowcase: the full-screen photo preview of the question and answering screens. It shows
// the current photo (soruResmi<cacheResimID>.jpg, or in the answering screen's edit mode the file
// dosyaAdi of cevapResimBilgi in dosyaYolu) scaled to the content width, and lets the user replace it
// ("Yeni Fotoğraf Yükle"), delete it or go back. The outcome goes back through sayfa of globalVars:
// "questionImageShowcase" (kept or replaced) or "questionImageShowcaseResimSil" (deleted); the screen it
// returns to is chosen by statu ("ogrenci": newQuestionPage, "ogretmen": soruCevaplaSayfa).
//
// Parameters: questionEdit (true in the answering screen's edit mode). The edit mode's record is the
// shared globalVars().cevapResimBilgi.

#include "ui/appScreen.h"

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
    void yeniFotografBtnEvent();
    void secimYapildi(int button);
    void resimSilBtnEvent();
    void returnToCaller();

    bool m_questionEdit = false;
    bool m_capturing = false;
};

} // namespace kv
