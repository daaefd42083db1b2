#pragma once
// bildirimlerSayfa: the signed-in user's notifications in the order the service sends them. A row's tap
// shows its full text; "Git" hands the row's target to the home of the user's role, which routes it as
// an opened push notification.

#include "ui/appScreen.h"

#include "platform/widget/scrollView.h"

namespace kv {

struct ServiceAnswer;

class BildirimlerSayfa : public AppScreen {
public:
    BildirimlerSayfa();

    void sahneGeriGit() override;

protected:
    void onCreate(Group& view, const nlohmann::json& params) override;

private:
    void onList(const ServiceAnswer& answer);
    void addRow(int number, const nlohmann::json& record, bool last);
    void openRow(const nlohmann::json& record);
    ScrollView* m_list = nullptr;
    double m_panelWidth = 0;
    double m_rowsHeight = 0;
};

} // namespace kv
