#pragma once
// homePage: the signed-in student's dashboard (greeting, credit balance, waiting and answered counts),
// the hub of every student screen. Built anew at every visit; it also routes a pending push of kind
// "question" to the question's detail through question/get/.

#include "screens/home/homeScreen.h"

namespace kv {

class HomePage : public HomeScreen {
public:
    HomePage();

protected:
    void onCreate(Group& view, const nlohmann::json& params) override;
    void onMetaAnswer(const ServiceAnswer& answer) override;

private:
    // The new-question rule: a balance of "0" asks to buy credits instead.
    void newQuestion();
    void routeQuestionPush();
    void openQuestionDetail(const nlohmann::json& question);
    std::vector<SideMenuEntry> menuEntries();
    nlohmann::json m_userFile = nlohmann::json::object(); // this screen's own copy of userData.json
    DashboardCard* m_creditCard = nullptr;
    DashboardCard* m_waitingCard = nullptr;
    DashboardCard* m_answeredCard = nullptr;
};

} // namespace kv
