#pragma once
// homePageOgretmen: the signed-in teacher's dashboard (greeting, this month's ranking position, the pool
// and the teacher's answered counts). Shares the page, menu, refresh and sign-out of HomeScreen; every
// departure also stops the refresh. A pending push of kind "teacherPoll" opens the pool at once.

#include "screens/home/homeScreen.h"

namespace kv {

// The classLectureID values of meta's classLecture, in order, joined by "," ("" for none).
[[nodiscard]] std::string joinClassLectureIDs(const nlohmann::json& meta);

class HomePageOgretmen : public HomeScreen {
public:
    HomePageOgretmen();

protected:
    void onCreate(Group& view, const nlohmann::json& params) override;
    void onMetaAnswer(const ServiceAnswer& answer) override;
    void onLeaving() override { stopMetaRefresh(); }

private:
    std::vector<SideMenuEntry> menuEntries();
    void openPool(const std::string& sayfaTipi);
    DashboardCard* m_rankingCard = nullptr;
    DashboardCard* m_poolCard = nullptr;
    DashboardCard* m_solvedCard = nullptr;
};

} // namespace kv
