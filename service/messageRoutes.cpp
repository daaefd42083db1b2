// Contact messages, error reports, the notification list and the monthly teacher ranking.
#include "api.h"

namespace kv {

using nlohmann::json;

void Api::mountMessages(httplib::Server& server)
{
    // Open to guests as well, so the checks come before the insert: each one throws a Refusal,
    // which ends the handler with nothing stored.
    route(server, "POST", "contact", Access::Anyone, [this](Call& call) {
        const auto& f = call.form;
        // find_first_not_of returns npos for an empty string as well as for one made only of
        // spaces, so both are refused here.
        if (f.get("nameSurname").find_first_not_of(' ') == std::string::npos)
            throw Refusal{"Lütfen adınızı ve soyadınızı girin."};
        if (f.get("message").find_first_not_of(" \r\n\t") == std::string::npos)
            throw Refusal{"Lütfen mesajınızı yazın."};
        std::string email = f.get("email");
        auto at = email.find('@');
        if (at == std::string::npos || at == 0 || email.find('.', at) == std::string::npos ||
            email.find(' ') != std::string::npos)
            throw Refusal{"Lütfen geçerli bir e-posta adresi girin."};
        // A guest has no userID; the column allows NULL for that case.
        m_db.exec("INSERT INTO contacts (userID, nameSurname, email, mobilePhone, message, createdAt) VALUES (?, ?, ?, "
                  "?, ?, ?)",
                  {call.caller.userID ? SqlValue(*call.caller.userID) : SqlValue(nullptr), f.get("nameSurname"), email,
                   f.get("mobilePhone"), f.get("message"), now()});
        ok(call.res, "Mesajınız bize ulaştı. En kısa sürede size dönüş yapacağız.");
    });

    route(server, "POST", "error/app", Access::Anyone, [this](Call& call) {
        m_db.exec("INSERT INTO error_reports (userID, errorMessage, errorTrace, createdAt) VALUES (?, ?, ?, ?)",
                  {call.caller.userID ? SqlValue(*call.caller.userID) : SqlValue(nullptr),
                   call.form.get("errorMessage"), call.form.get("errorTrace"), now()});
        ok(call.res, "Hata raporu alındı.");
    });

    route(server, "GET", "user/notification/list", Access::SignedIn, [this](Call& call) {
        json rows = json::array();
        std::int64_t user = *call.caller.userID;
        {
            // The guard spans both the read and the update. The rows are copied out before the
            // flags are cleared, so this answer still shows "1" for what was new.
            auto guard = m_db.lock();
            auto st = m_db.prepare("SELECT title, content, createdAt, unread, gotoPage, questionID FROM notifications "
                                   "WHERE userID = ? ORDER BY id DESC LIMIT 100");
            st.bind(1, user);
            while (st.step()) {
                json row{{"title", st.text(0)},
                         {"content", st.text(1)},
                         {"createdDateAgo", agoText(st.integer(2))},
                         {"unread", st.integer(3) ? "1" : "0"},
                         {"dataContent", nullptr}};
                // dataContent stays null for a notification without a gotoPage, so there is
                // nothing to open from it.
                if (!st.isNull(4))
                    row["dataContent"] = {{"gotoPage", st.text(4)}, {"questionID", std::to_string(st.integer(5))}};
                rows.push_back(row);
            }
            // The list has been seen: the badges go out with the next metadata answer.
            m_db.exec("UPDATE notifications SET unread = 0 WHERE userID = ? AND unread = 1", {user});
        }
        if (rows.empty())
            return notFound(call.res);
        ok(call.res, "", {{"data", rows}});
    });

    route(server, "GET", "competition/teacher/monthly", Access::SignedIn, [this](Call& call) {
        json list = json::array(), awards = json::array();
        std::string mainPicture;
        {
            auto guard = m_db.lock();
            // The start of the month is tested in the join and not in WHERE, which keeps a row for
            // a teacher without an answer this month. u.id settles equal scores, so their order
            // does not change between requests.
            auto st = m_db.prepare(
                "SELECT u.id, u.nameSurname, COALESCE(SUM(10 + COALESCE(a.smileID, 0)), 0) AS score FROM users u "
                "LEFT JOIN answers a ON a.teacherID = u.id AND a.createdAt >= ? WHERE u.groupID = '2' "
                "GROUP BY u.id ORDER BY score DESC, u.id");
            st.bind(1, monthStart());
            // Places are counted row by row: two teachers with equal scores get 1 and 2, not a
            // shared 1.
            int place = 0;
            while (st.step())
                list.push_back({{"listOrder", ++place},
                                {"nameSurname", st.text(1)},
                                {"score", st.integer(2)},
                                {"isSelfStat", st.integer(0) == *call.caller.userID}});
            auto pictures = m_db.prepare("SELECT path, kind FROM competition_pictures ORDER BY id");
            while (pictures.step()) {
                // If several rows are 'main', the one with the highest id wins, since the rows
                // come in id order. The others are awards.
                if (pictures.text(1) == "main")
                    mainPicture = pictures.text(0);
                else
                    awards.push_back({{"image", m_media.url(pictures.text(0))}});
            }
        }
        if (list.empty())
            return notFound(call.res);
        json extra{{"list", list}, {"awards", awards}};
        // Without a 'main' picture the image key is left out, not sent empty.
        if (!mainPicture.empty())
            extra["image"] = m_media.url(mainPicture);
        ok(call.res, "", extra);
    });
}

} // namespace kv
