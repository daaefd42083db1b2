#pragma once
// krediSayfa: the student's credit shop. The balance, the banner that leads to the prepaid code screen,
// and the service's offers as picture tiles: the promotions full width, then the packages two to a row.
// The offer lists are asked once per run and kept in globalVars (jsonPromosyonlar, jsonPaketler); the
// pictures are downloaded one after another into the temporary directory, which keeps them. A failed
// picture ends the loading for this visit; a picture or a list that arrives after the screen was left
// places nothing (the list is still stored).

#include "ui/appScreen.h"

#include <memory>
#include <nlohmann/json.hpp>

namespace kv {

struct ServiceAnswer;
class DownloadQueue;
class ScrollView;

class KrediSayfa : public AppScreen {
public:
    static constexpr double kGap = 20;
    static constexpr double kScrollMargin = 35;

    KrediSayfa();
    ~KrediSayfa() override;

    void sahneGeriGit() override;

protected:
    void onCreate(Group& view, const nlohmann::json& params) override;
    void onWillHide() override;

private:
    void buildIntro(double width);
    void loadOffers();
    void placeOffer(const nlohmann::json& offer, const std::string& path, bool promotion);
    void offerTapped(const nlohmann::json& offer);
    void promosyonBanner();
    void extendScroll();

    ScrollView* m_scroll = nullptr;
    double m_lowest = 0; // bottom of the lowest element so far, in scroll content units
    int m_packagesPlaced = 0;
    double m_rowTop = 0; // top of the current package row
    std::unique_ptr<DownloadQueue> m_queue;
    bool m_loading = false;
};

} // namespace kv
