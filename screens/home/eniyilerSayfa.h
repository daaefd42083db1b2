#pragma once
// eniyilerSayfa: this month's ranking of teachers, one card per teacher with the place, the name and the
// score, the signed-in teacher's own card in teal. When the service names pictures (the competition's
// and its awards'), a banner above the cards shows them one at a time in a slide view; the pictures are
// downloaded one after another into the temporary directory, which keeps them for later visits. The list
// reloads when pulled down; the banner stays.
//
// A failed picture download ends the loading: the cards are then drawn without a banner, and the
// activity indicator goes off (the next reload tries the pictures again).

#include "ui/appScreen.h"

#include "platform/widget/scrollView.h"
#include "ui/pullToReload.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace kv {

struct ServiceAnswer;
class SlideView;

class EniyilerSayfa : public AppScreen {
public:
    static constexpr double kRowHeight = 170;
    static constexpr double kRowGap = 20;
    static constexpr double kBannerGap = 125;

    EniyilerSayfa();
    ~EniyilerSayfa() override;

    void sahneGeriGit() override;

protected:
    void onCreate(Group& view, const nlohmann::json& params) override;
    void onDidShow(const nlohmann::json& params) override;
    void onWillHide() override;

private:
    void requestRanking();
    void onRanking(const ServiceAnswer& answer);
    void loadNextPicture();
    void endPictureLoading();
    void buildBanner();
    void drawRows();
    void addRow(const nlohmann::json& entry);
    void reload();

    ScrollView* m_list = nullptr;
    std::unique_ptr<PullToReload> m_pull;
    SlideView* m_banner = nullptr;
    std::deque<std::string> m_imageQueue;    // picture URLs still to be handled
    std::vector<std::string> m_loadedImages; // their local names, in order
    std::string m_competitionImage;          // the URL of the competition's own picture, first in the queue
    std::string m_competitionLoaded;         // its local name once loaded
    bool m_loadingPictures = false;
    nlohmann::json m_entries = nlohmann::json::array(); // the ranking of the last answer
    std::vector<Group*> m_rows;
    double m_nextRowY = kRowGap;
    double m_rowsTop = kRowGap; // under the banner once it exists
    bool m_shown = false;
};

} // namespace kv
