/*
 * Serves an HTML page with recent SMS messages and the newest questions, each with a form for
 * setting its status. The form posts to a second handler, which checks the key, the origin and the
 * fields before it updates the row, then redirects back to the page. Both handlers compare the key
 * before doing anything else, and both work on the database under its write lock.
 */
#include "devPage.h"

#include "api.h"
#include "secrets.h"

#include <memory>

namespace kv {

namespace {
std::string escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// Fills the select boxes and also decides which posted values are accepted, so a status missing
// here can be neither chosen nor set.
const char* const kStatuses[] = {"waiting", "solving", "answered", "deleted", "declined"};
} // namespace

// The handlers run after this function has returned. They share ownership of the key but hold api
// by reference, so api must outlive them.
void mountDevPage(httplib::Server& server, Api& api, const std::string& key)
{
    // The page shows live SMS codes and reset links: it opens only with the key of the link printed at
    // start, which another user of this machine cannot read. Its forms carry the key as well.
    auto token = std::make_shared<const std::string>(key);
    auto refused = [](httplib::Response& res) {
        res.status = 403;
        res.set_content("Bu sayfa yalnızca kovalen-service'in başlarken yazdığı bağlantıyla açılır.",
                        "text/plain; charset=utf-8");
    };
    server.Get("/dev/", [&api, token, refused](const httplib::Request& req, httplib::Response& res) {
        if (!secrets::equalConstantTime(req.get_param_value("key"), *token))
            return refused(res);
        std::string html =
            "<!DOCTYPE html><html lang=\"tr\"><head><meta charset=\"utf-8\"><title>kovalen-service</title>"
            "<style>body{font-family:sans-serif;margin:24px}td,th{padding:4px 10px;border-bottom:1px solid "
            "#ddd}</style>"
            "</head><body><h1>kovalen-service</h1><h2>Son SMS mesajları</h2><ul>";
        for (const auto& line : api.recentDevMessages())
            html += "<li><code>" + escape(line) + "</code></li>";
        html +=
            "</ul><h2>Son sorular</h2><table><tr><th>#</th><th>Ders</th><th>Öğrenci</th><th>Durum</th><th></th></tr>";
        {
            // Held for the whole listing, so the rows come from the write connection and other
            // writers wait until the table is built.
            auto guard = api.db().lock();
            // The joins are inner ones: a question whose lecture or student row is missing is not
            // listed.
            auto st = api.db().prepare("SELECT q.id, l.lectureName, u.nameSurname, q.status FROM questions q JOIN "
                                       "class_lectures cl ON cl.id = q.classLectureID "
                                       "JOIN lectures l ON l.id = cl.lectureID JOIN users u ON u.id = q.studentID "
                                       "ORDER BY q.id DESC LIMIT 50");
            while (st.step()) {
                std::string id = std::to_string(st.integer(0));
                html += "<tr><td>" + id + "</td><td>" + escape(st.text(1)) + "</td><td>" + escape(st.text(2)) +
                        "</td><td>" + escape(st.text(3)) +
                        "</td><td><form method=\"post\" action=\"/dev/question/status\">"
                        "<input type=\"hidden\" name=\"key\" value=\"" +
                        *token +
                        "\">"
                        "<input type=\"hidden\" name=\"questionID\" value=\"" +
                        id + "\"><select name=\"status\">";
                for (const char* s : kStatuses)
                    html += std::string("<option") + (st.text(3) == s ? " selected" : "") + ">" + s + "</option>";
                html += "</select> <button>Kaydet</button></form></td></tr>";
            }
        }
        html += "</table></body></html>";
        res.set_content(html, "text/html; charset=utf-8");
    });

    server.Post("/dev/question/status", [&api, token, refused](const httplib::Request& req, httplib::Response& res) {
        // The key must come along; and a page of another site must not change data through the browser of
        // whoever runs the service, so a foreign Origin is refused too.
        auto form = FormBody::parse(req.body);
        if (!form || !secrets::equalConstantTime(form->get("key"), *token))
            return refused(res);
        std::string origin = req.get_header_value("Origin");
        std::string port = ":" + std::to_string(api.config().port);
        // Scheme, host and port must all match, as the strings are compared whole. A request
        // without an Origin header is judged by its key alone.
        bool ownOrigin = origin == api.config().baseUrl() || origin == "http://localhost" + port;
        if (!origin.empty() && !ownOrigin) {
            res.status = 403;
            res.set_content("İstek bu sayfadan gelmiyor.", "text/plain; charset=utf-8");
            return;
        }
        std::string status = form ? form->get("status") : "";
        bool known = false;
        for (const char* s : kStatuses)
            known = known || status == s;
        std::string id = form ? form->get("questionID") : "";
        // Twelve digits at the most keep std::stoll below well within range, and the digit test
        // keeps it from throwing on other text.
        if (!known || id.empty() || id.find_first_not_of("0123456789") != std::string::npos || id.size() > 12) {
            res.status = 400;
            res.set_content("Geçersiz istek", "text/plain; charset=utf-8");
            return;
        }
        // Leaving "solving" frees the hold; entering it from here gives nobody the question.
        std::int64_t until = status == "solving" ? Api::now() + 15 * 60 : 0;
        // The handler keeps the lock to its end, so the update and holdSet happen without another
        // writer in between; exec locks again on the same thread.
        auto guard = api.db().lock();
        api.db().exec("UPDATE questions SET status = ?, holderID = NULL, holdUntil = ? WHERE id = ?",
                      {status, until, std::stoll(id)});
        // Zero for every status but "solving", so only a real deadline is passed on: at second
        // 1000 it is 1000 + 900 = 1900.
        if (until)
            api.holdSet(until);
        // The redirect carries the key because the page refuses to open without it; with 303 a
        // reload repeats the GET, not the change.
        res.set_redirect("/dev/?key=" + *token, 303);
    });
}

} // namespace kv
