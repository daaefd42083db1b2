/*
 * Wraps each endpoint handler in the same sequence: check the consumer pair, find the caller by
 * device token, check the role, read the body, limit field lengths, run the handler. A Refusal or
 * exception thrown on the way becomes a JSON envelope, so handlers can throw instead of building
 * error replies. The rest is shared by those handlers: envelopes, user and question records,
 * ranking and notifications. Requests share the database, the earliest end of a question hold and
 * a short list of dev messages. Expired holds have to be released before a read snapshot is
 * opened, or the snapshot would still show them.
 */
#include "api.h"
#include "requestKeys.h"

#include <limits>

#include "guardedServer.h"
#include "secrets.h"

#include <chrono>
#include <iostream>
#include <limits>

namespace kv {

using nlohmann::json;

namespace {
// Longest accepted value per form key, in bytes; anything longer is refused as a whole.
std::size_t maxBytesFor(const std::string& key)
{
    // Two such values, tripled by percent-encoding, come to 384 KiB, which fits in kMaxFormBytes.
    // Raising this limit may mean raising that one.
    if (key == "errorMessage" || key == "errorTrace")
        return 64 * 1024;
    if (key == "questions")
        return 16 * 1024;
    if (key == "device") // kept in a row per device
        return 2 * 1024;
    if (key == "message" || key == "content")
        return 4000;
    // Bytes, not characters: a letter such as "ş" takes two in UTF-8, so 250 of them fill the
    // limit.
    return 500;
}

const char* const kJsonType = "application/json; charset=utf-8";
} // namespace

// Only references are kept, so all four objects must outlive this one. The handlers registered by
// mount capture this, so the Api in turn must outlive the server's use of them.
Api::Api(Database& db, MediaStore& media, PushHub& push, const ServiceConfig& config)
    : m_db(db), m_media(media), m_push(push), m_config(config)
{
}

void Api::mount(httplib::Server& server)
{
    mountAccount(server);
    mountLookups(server);
    mountQuestions(server);
    mountAnswers(server);
    mountCredits(server);
    mountMessages(server);
}

void Api::sendJson(httplib::Response& res, const json& body)
{
    // The arguments ask for compact output with Turkish letters left as UTF-8. The replace handler
    // puts U+FFFD in place of invalid UTF-8; the default one would throw and turn a single bad
    // stored text into a failed request.
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), kJsonType);
}

json Api::okBody(const std::string& message, json extra)
{
    json body{{"status", 1}, {"message", message}, {"errors", json::array()}};
    // Keys in extra win over the three standard ones, so an extra holding "message" replaces the
    // text given here.
    body.update(extra);
    return body;
}

void Api::ok(httplib::Response& res, const std::string& message, json extra)
{
    sendJson(res, okBody(message, std::move(extra)));
}

std::string Api::requiredRequestKey(const Call& call)
{
    auto key = requestKeys::of(call.req);
    if (!key)
        throw Refusal{"İstek anahtarı geçersiz."};
    return *key;
}

void Api::answerRepeat(Call& call, const std::string& path, const json& kept)
{
    if (m_config.dev)
        std::cout << "[dev] " << path << " sent again with its key: answered as the first time" << std::endl;
    sendJson(call.res, kept);
}

std::optional<json> Api::keptAnswerOf(std::int64_t user, const std::string& path, const std::string& key)
{
    // Without a key nothing can be recognised as a repeat, so the lock is not taken.
    if (key.empty())
        return std::nullopt;
    auto guard = m_db.lock();
    return requestKeys::keptAnswer(m_db, user, path, key);
}

void Api::refuse(httplib::Response& res, const std::string& error, json extra)
{
    // The HTTP status is left as it is; whoever wants 401, 408, 413 or 500 sets it before this
    // runs. Clients recognise other refusals by "status" 0 in the body.
    json body{{"status", 0}, {"message", ""}, {"errors", json::array({error})}};
    body.update(extra);
    sendJson(res, body);
}

std::int64_t Api::now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t Api::monthStart()
{
    std::time_t t = static_cast<std::time_t>(now());
    std::tm tm{};
    // Everything here is in UTC: gmtime_r splits the time and timegm, its inverse, joins it again.
    // 17 May 14:30 becomes 1 May 00:00:00, whatever the server's time zone.
    gmtime_r(&t, &tm);
    tm.tm_mday = 1;
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    return static_cast<std::int64_t>(timegm(&tm));
}

std::string Api::agoText(std::int64_t then)
{
    // A time in the future counts as 0 seconds ago, so it reads "az önce" and not as a negative
    // number. Each step below rounds down: 7199 seconds give 1 hour.
    std::int64_t s = std::max<std::int64_t>(0, now() - then);
    if (s < 60)
        return "az önce";
    if (s < 3600)
        return std::to_string(s / 60) + " dakika önce";
    if (s < 86400)
        return std::to_string(s / 3600) + " saat önce";
    if (s < 30 * 86400)
        return std::to_string(s / 86400) + " gün önce";
    // Months are taken as 30 days and years as 365, so 364 days read as 12 months and 365 days as
    // 1 year.
    if (s < 365 * 86400)
        return std::to_string(s / (30 * 86400)) + " ay önce";
    return std::to_string(s / (365 * 86400)) + " yıl önce";
}

std::int64_t Api::requireId(const std::string& text, const std::string& what)
{
    // Twelve digits always fit in 64 bits, so stoll cannot overflow, and signs, spaces and letters
    // never reach it. "0" passes and "007" becomes 7; whether such a row exists is for the
    // caller's query to find out.
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
        throw Refusal{"Geçersiz " + what + "."};
    return std::stoll(text);
}

std::string Api::statusText(const std::string& status)
{
    if (status == "waiting")
        return "Cevap Bekliyor";
    if (status == "solving")
        return "Çözülüyor";
    if (status == "answered")
        return "Cevaplandı";
    if (status == "deleted")
        return "Silindi";
    if (status == "declined")
        return "Reddedildi";
    // An unknown status is shown as stored.
    return status;
}

bool Api::consumerPairMatches(const httplib::Request& req) const
{
    // Both comparisons always run, so the time taken does not tell which one failed.
    bool key = secrets::equalConstantTime(req.get_header_value("CONSUMERKEY"), m_config.consumerKey);
    bool secret = secrets::equalConstantTime(req.get_header_value("CONSUMERSECRET"), m_config.consumerSecret);
    return key && secret;
}

// The result has three forms: empty for no known token, tokenHash alone for a known device without
// a user, and all fields for a signed-in device.
Caller Api::identify(const httplib::Request& req)
{
    Caller caller;
    std::string token = req.get_header_value("Auth");
    // The length limit keeps an oversized header from being hashed and looked up.
    if (token.empty() || token.size() > 200)
        return caller;
    // Devices are found by the hash of their token; the token itself is not part of the query.
    std::string hash = secrets::sha256Hex(token);
    auto view = m_db.read();
    auto st = m_db.prepare(
        "SELECT d.userID, u.groupID FROM devices d LEFT JOIN users u ON u.id = d.userID WHERE d.tokenHash = ?");
    st.bind(1, hash);
    if (!st.step())
        return caller;
    caller.tokenHash = hash;
    // The LEFT JOIN keeps the device row when it has no user, which is why userID can be NULL
    // here.
    if (!st.isNull(0)) {
        caller.userID = st.integer(0);
        caller.group = st.text(1);
    }
    return caller;
}

void Api::route(httplib::Server& server, const std::string& method, const std::string& path, Access access,
                Handler handler)
{
    auto serve = [this, access, handler, path](const httplib::Request& req, httplib::Response& res,
                                               const httplib::ContentReader* body) {
        // A GET comes without a reader and so has nothing left to read. For a POST this turns true
        // only after readBody returns, so a refusal before or during reading closes the
        // connection.
        bool bodyRead = body == nullptr;
        try {
            if (!consumerPairMatches(req)) {
                res.status = 401;
                throw Refusal{"Uygulama doğrulanamadı."};
            }
            // Who may not make this call is refused before a byte of the body is read.
            Caller caller = identify(req);
            bool signedIn = caller.userID.has_value();
            // This check is what lets handlers behind any other access level dereference
            // caller.userID without testing it.
            if (access != Access::Anyone && !signedIn)
                throw Refusal{"Bu işlem için giriş yapmalısınız."};
            if (access == Access::Student && caller.group != "3")
                throw Refusal{"Bu işlem yalnızca öğrenciler içindir."};
            if (access == Access::Teacher && caller.group != "2")
                throw Refusal{"Bu işlem yalnızca öğretmenler içindir."};
            Call call{req, res, FormBody(), std::move(caller), {}};
            if (body) {
                readBody(call, *body);
                bodyRead = true;
            }
            for (const auto& [key, value] : call.form.values())
                if (value.size() > maxBytesFor(key))
                    throw Refusal{"Gönderilen alan çok uzun: " + key};
            handler(call);
        } catch (const Refusal& refusal) {
            // Refusal does not derive from std::exception, so it needs its own catch; the one
            // below would miss it.
            refuse(res, refusal.error, refusal.extra);
        } catch (const std::exception& e) {
            // The reason goes to the console only; it never holds request values.
            std::cerr << "kovalen-service: " << req.method << " " << path << " failed: " << e.what() << "\n";
            res.status = 500;
            refuse(res, "Beklenmeyen bir hata oluştu, lütfen tekrar deneyin.");
        }
        // What is left of an unread body would be taken for the next request.
        if (!bodyRead)
            GuardedServer::closeAfterThisRequest();
    };
    // httplib matches this as a pattern; its groups are what Call::pathId returns.
    std::string full = "/api/" + path;
    if (method == "GET")
        server.Get(full, [serve](const httplib::Request& req, httplib::Response& res) { serve(req, res, nullptr); });
    else
        server.Post(full, [serve](const httplib::Request& req, httplib::Response& res,
                                  const httplib::ContentReader& body) { serve(req, res, &body); });
}

namespace {
// A body that stopped coming is not one the service failed to understand: the person on a bad link is told
// what happened and that sending again will do (the client keeps what it sent).
void refuseIfStalled(Call& call)
{
    // Returns when there was no stall, leaving the caller to throw its own, more general refusal.
    if (!GuardedServer::bodyOfThisRequestStalled())
        return;
    call.res.status = 408;
    throw Refusal{"Bağlantı yavaş ya da kesik olduğu için gönderim tamamlanamadı. Lütfen tekrar gönderin."};
}
} // namespace

void Api::readBody(Call& call, const httplib::ContentReader& body)
{
    // Read here rather than by httplib, which refuses a form above 8 kB (an error report with its trace)
    // as if it were a file above 10 MB.
    if (call.req.is_multipart_form_data()) {
        // Points to the part now being filled; end() means no part header has come yet, and
        // content arriving in that state stops the reading.
        auto current = call.parts.end();
        bool whole = body(
            [&](const httplib::MultipartFormData& part) {
                // The map allows equal names, so a repeated name adds an entry and does not
                // overwrite the earlier one.
                current = call.parts.emplace(part.name, part);
                return true;
            },
            [&](const char* data, std::size_t size) {
                if (current == call.parts.end())
                    return false;
                // Content arrives in pieces, so it is appended to the part that was opened last.
                current->second.content.append(data, size);
                return true;
            });
        if (!whole) { // httplib answers 413 for a body above the upload limit
            if (call.res.status == 413)
                throw Refusal{"Dosya 10 MB'tan büyük olamaz."};
            refuseIfStalled(call);
            throw Refusal{"İstek çözümlenemedi."};
        }
        // The first part of a name wins, as the first key of a form does.
        for (const auto& [name, part] : call.parts)
            if (part.filename.empty() && !call.form.has(name))
                call.form.set(name, part.content);
        // Only parts without a file name became form values, so the field limits in route do not
        // apply to files; handlers check the size of those.
        return;
    }
    std::string text;
    bool tooLarge = false;
    bool whole = body([&](const char* data, std::size_t size) {
        // Tested before appending, so text never grows beyond kMaxFormBytes. Returning false also
        // makes whole false, which is why tooLarge has to be looked at first below.
        tooLarge = text.size() + size > kMaxFormBytes;
        if (!tooLarge)
            text.append(data, size);
        return !tooLarge;
    });
    if (tooLarge) {
        call.res.status = 413;
        throw Refusal{"Gönderilen istek çok büyük."};
    }
    if (!whole)
        refuseIfStalled(call);
    // A body cut short is not parsed, since it could still look like a valid form with its last
    // value truncated.
    auto form = whole ? FormBody::parse(text) : std::nullopt;
    if (!form)
        throw Refusal{"İstek çözümlenemedi."};
    call.form = std::move(*form);
}

json Api::userRecord(std::int64_t userID)
{
    releaseExpiredHolds(); // before the snapshot, which would not see it (metaRecord's below is in it)
    auto view = m_db.read();
    auto st = m_db.prepare("SELECT u.groupID, u.nameSurname, u.mobilePhone, u.tcKimlik, c.id, c.name, u.gender "
                           "FROM users u LEFT JOIN counties c ON c.id = u.countyID WHERE u.id = ?");
    st.bind(1, userID);
    // An unknown user gives an empty object, not an error; metaRecord does the same.
    if (!st.step())
        return json::object();
    std::string gender = st.text(6);
    return json{{"userID", std::to_string(userID)},
                {"userGroupID", st.text(0)},
                {"nameSurname", st.text(1)},
                {"mobilePhone", st.text(2)},
                {"tcKimlik", st.text(3)},
                {"county", {{"name", st.text(5)}, {"countyID", st.isNull(4) ? "" : std::to_string(st.integer(4))}}},
                {"genderText", gender == "1"   ? "Bay"
                               : gender == "2" ? "Bayan"
                                               : ""},
                {"gender", gender},
                {"meta", metaRecord(userID)}};
}

json Api::metaRecord(std::int64_t userID)
{
    releaseExpiredHolds();
    auto view = m_db.read();
    auto st = m_db.prepare("SELECT groupID, credits, classID FROM users WHERE id = ?");
    st.bind(1, userID);
    if (!st.step())
        return json::object();
    std::string group = st.text(0);
    // The counters (schema.cpp); a user with nothing counted yet has no row.
    auto counted = m_db.prepare("SELECT openQuestions, answeredQuestions, answersGiven, unreadNotifications "
                                "FROM user_counters WHERE userID = ?");
    counted.bind(1, userID);
    bool any = counted.step();
    // Without a row the statement must not be read, so each counter is then 0.
    auto counter = [&](int column) { return any ? counted.integer(column) : std::int64_t{0}; };
    json meta{{"userID", std::to_string(userID)},
              {"creditBalance", std::to_string(st.integer(1))},
              {"notificationUnreadCount", counter(3)}};
    // Only group "3" gets the student form; every other group takes the teacher branch. Both send
    // the same three question counts, with 0 for the one that does not apply.
    if (group == "3") {
        meta["waitingQuestionCount"] = counter(0);
        meta["answeredQuestionCount"] = counter(1);
        meta["solvedQuestionCount"] = 0;
        // A student without a class gets classID "0" and, if no such class is found, an empty
        // name.
        std::int64_t classID = st.isNull(2) ? 0 : st.integer(2);
        meta["class"] = {
            {"classID", std::to_string(classID)},
            {"className", m_db.queryText("SELECT className FROM classes WHERE id = ?", {classID}).value_or("")}};
    } else {
        // An aggregate without GROUP BY returns one row even when nothing matches, and COALESCE
        // turns its NULL sum into 0. The optional can therefore be dereferenced for a teacher
        // without lectures.
        meta["waitingQuestionCount"] =
            *m_db.queryInt("SELECT COALESCE(SUM(c.waitingQuestions), 0) FROM teacher_lectures t "
                           "JOIN lecture_counters c ON c.classLectureID = t.classLectureID WHERE t.teacherID = ?",
                           {userID});
        meta["answeredQuestionCount"] = 0;
        meta["solvedQuestionCount"] = counter(2);
        meta["competitionData"] = {{"listOrder", rankOf(userID)}};
        json lectures = json::array();
        auto lt =
            m_db.prepare("SELECT cl.id, c.className, l.lectureName FROM teacher_lectures t "
                         "JOIN class_lectures cl ON cl.id = t.classLectureID JOIN classes c ON c.id = cl.classID "
                         "JOIN lectures l ON l.id = cl.lectureID WHERE t.teacherID = ? ORDER BY c.sortOrder, l.id");
        lt.bind(1, userID);
        while (lt.step())
            lectures.push_back({{"classLectureID", std::to_string(lt.integer(0))},
                                {"className", lt.text(1)},
                                {"lectureName", lt.text(2)}});
        meta["classLecture"] = lectures;
    }
    return meta;
}

std::string Api::questionSelect()
{
    // questionRecord reads these columns by position, 0 for q.id up to 19 for c.name, so a change
    // in their order must be made in both places. The text ends in a space so that callers can
    // append their own WHERE or ORDER BY. A question with several answers gives one row per
    // answer.
    return "SELECT q.id, q.status, q.createdAt, q.content, q.filePath, q.thumbPath, q.classLectureID, "
           "l.lectureName, l.colors, s.nameSurname, a.id, a.content, a.filePath, a.fileType, a.createdAt, "
           "a.teacherID, t.nameSurname, a.smileID, a.catID, c.name "
           "FROM questions q JOIN class_lectures cl ON cl.id = q.classLectureID "
           "JOIN lectures l ON l.id = cl.lectureID JOIN users s ON s.id = q.studentID "
           "LEFT JOIN answers a ON a.questionID = q.id LEFT JOIN users t ON t.id = a.teacherID "
           "LEFT JOIN categories c ON c.id = a.catID ";
}

json Api::questionRecord(const Statement& row)
{
    std::string status = row.text(1);
    json record{{"questionID", std::to_string(row.integer(0))},
                {"status", status},
                {"statusText", statusText(status)},
                {"createdDateAgo", agoText(row.integer(2))},
                {"content", row.text(3)},
                {"file", m_media.url(row.text(4))},
                {"fileSmall", m_media.url(row.text(5))},
                {"classLectureID", std::to_string(row.integer(6))},
                {"lecture", {{"lectureName", row.text(7)}, {"colors", row.text(8)}}},
                {"studentData", {{"name", row.text(9)}}},
                {"category", {{"catID", "0"}}}};
    // Column 10 is the answer's id, NULL from the LEFT JOIN when there is none. The record then
    // has no "answer" key and keeps category "0".
    if (!row.isNull(10)) {
        record["category"] = {{"catID", std::to_string(row.integer(18))}, {"name", row.text(19)}};
        // NULL means not rated yet, while 0 is a rating the like route accepts. A stored 0
        // therefore gives liked true with smileID 0, and only liked tells the two apart.
        bool liked = !row.isNull(17);
        record["answer"] = {
            {"answerID", std::to_string(row.integer(10))},
            {"content", row.text(11)},
            {"file", m_media.url(row.text(12))},
            {"fileType", row.text(13)},
            {"answeredDateAgo", agoText(row.integer(14))},
            {"teacherData", {{"teacherID", std::to_string(row.integer(15))}, {"nameSurname", row.text(16)}}},
            {"like", {{"liked", liked}, {"smileID", liked ? row.integer(17) : 0}}}};
    }
    return record;
}

void Api::releaseExpiredHolds()
{
    // A hold ending at second t is over once now() > t, as the UPDATE below reads it.
    if (now() <= m_earliestHoldEnd.load(std::memory_order_acquire))
        return;
    auto guard = m_db.lock();
    // Read again because waiting for the lock may have taken time.
    std::int64_t at = now();
    m_db.exec("UPDATE questions SET status = 'waiting', holderID = NULL WHERE status = 'solving' AND holdUntil < ?",
              {at});
    // Those left end at or after at; holdSet lowers this for a hold set later.
    std::optional<std::int64_t> earliest =
        m_db.queryInt("SELECT MIN(holdUntil) FROM questions WHERE status = 'solving'");
    // With at 1000 and holds ending at 995 and 1040, the first is released and 1040 is stored, so
    // calls up to second 1040 return early and one at 1041 runs the SQL again. With no hold left
    // the maximum is stored, and nothing is looked at until holdSet lowers it.
    m_earliestHoldEnd.store(earliest ? std::max(*earliest, at - 1) : std::numeric_limits<std::int64_t>::max(),
                            std::memory_order_release);
}

void Api::holdSet(std::int64_t until)
{
    // Only ever lowers the value: with 1040 stored, a hold until 1100 changes nothing. Compare and
    // store are two steps, so the database lock is what keeps releaseExpiredHolds from storing in
    // between. A hold set without this call could stay past its end, as the early return would
    // skip it.
    if (until < m_earliestHoldEnd.load(std::memory_order_acquire))
        m_earliestHoldEnd.store(until, std::memory_order_release);
}

int Api::rankOf(std::int64_t teacherID)
{
    auto view = m_db.read();
    // Only answers since the start of the month count, so the ranking begins anew each month.
    auto month = monthStart();
    // An answer counts 10 plus its rating: one rated 4 and one unrated make 24. The date test sits
    // in the join and not in WHERE, so teachers without answers this month still get a place.
    // Equal sums are ordered by the lower user id, which keeps places stable between calls.
    auto st = m_db.prepare(
        "SELECT u.id FROM users u LEFT JOIN answers a ON a.teacherID = u.id AND a.createdAt >= ? "
        "WHERE u.groupID = '2' GROUP BY u.id ORDER BY COALESCE(SUM(10 + COALESCE(a.smileID, 0)), 0) DESC, u.id");
    st.bind(1, month);
    int place = 0;
    while (st.step()) {
        ++place;
        if (st.integer(0) == teacherID)
            return place;
    }
    // Reached for a user who is not in group '2'.
    return 0;
}

void Api::notify(std::int64_t userID, const std::string& title, const std::string& content, const std::string& gotoPage,
                 std::int64_t questionID)
{
    m_db.exec(
        "INSERT INTO notifications (userID, title, content, gotoPage, questionID, createdAt) VALUES (?,?,?,?,?,?)",
        {userID, title, content, gotoPage, questionID, now()});
    if (m_config.dev)
        m_push.deliver(userID, content, json{{"gotoPage", gotoPage}, {"questionID", std::to_string(questionID)}});
}

void Api::devPrint(const std::string& line)
{
    // Outside dev mode nothing is printed or remembered, so the list stays empty.
    if (!m_config.dev)
        return;
    std::cout << "[dev] " << line << std::endl;
    std::lock_guard guard(m_devMutex);
    // Newest first; the 21st line pushes out the oldest.
    m_devMessages.push_front(line);
    if (m_devMessages.size() > 20)
        m_devMessages.pop_back();
}

std::deque<std::string> Api::recentDevMessages()
{
    // The copy is made under the lock, so the caller can walk through it while other requests add
    // lines.
    std::lock_guard guard(m_devMutex);
    return m_devMessages;
}

} // namespace kv
