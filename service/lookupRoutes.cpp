// Classes, cities, lectures and topics: the lists the pickers show.
#include "api.h"

#include <sstream>

namespace kv {

using nlohmann::json;

namespace {
// Runs a two-column query into a list of {nameKey, idKey}; the "404" body when it is empty.
void answerList(Api& api, httplib::Response& res, const std::string& sql, const std::vector<SqlValue>& values,
                const std::string& nameKey, const std::string& idKey)
{
    // The query must select the name first and the integer id second. Ids go out as JSON strings.
    json list = json::array();
    {
        // The inner block releases the database before the answer is sent. st is declared after
        // guard, so it is destroyed while the lock is still held.
        auto guard = api.db().lock();
        auto st = api.db().prepare(sql);
        st.bindAll(values);
        while (st.step())
            list.push_back({{nameKey, st.text(0)}, {idKey, std::to_string(st.integer(1))}});
    }
    if (list.empty())
        return Api::notFound(res);
    Api::sendJson(res, list);
}
} // namespace

// Turns "3,7" into {3, 7}, keeping order and repeats. Each piece goes through Api::requireId().
// Empty text yields no pieces and is refused, and the limit of 200 bounds the number of
// placeholders in the query built from the list.
std::vector<std::int64_t> idList(const std::string& text)
{
    std::vector<std::int64_t> ids;
    std::stringstream in(text);
    std::string piece;
    while (std::getline(in, piece, ','))
        ids.push_back(Api::requireId(piece, "ders"));
    if (ids.empty() || ids.size() > 200)
        throw Refusal{"Geçersiz ders."};
    return ids;
}

// Gives "?,?,?" for 3. A count of 0 gives an empty string, so callers rely on idList() refusing
// empty lists. Only question marks enter the SQL text; the ids themselves are bound.
std::string placeholders(std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += i ? ",?" : "?";
    return out;
}

// The handlers capture this, so the Api object must outlive the server's use of them.
void Api::mountLookups(httplib::Server& server)
{
    route(server, "GET", "class/list", Access::Anyone, [this](Call& call) {
        answerList(*this, call.res, "SELECT className, id FROM classes ORDER BY sortOrder, id", {}, "className",
                   "classID");
    });
    route(server, "GET", "county/list", Access::Anyone, [this](Call& call) {
        answerList(*this, call.res, "SELECT name, id FROM counties ORDER BY id", {}, "name", "countyID");
    });
    // The returned classLectureID is the id of the class_lectures row, not of the lecture. The
    // category route below expects that same id in its path.
    route(server, "GET", R"(class/([^/]+)/lecture/list)", Access::SignedIn, [this](Call& call) {
        std::int64_t classID = requireId(call.pathId(), "sınıf");
        answerList(*this, call.res,
                   "SELECT l.lectureName, cl.id FROM class_lectures cl JOIN lectures l ON l.id = cl.lectureID "
                   "WHERE cl.classID = ? ORDER BY l.id",
                   {classID}, "lectureName", "classLectureID");
    });
    route(server, "GET", R"(class/lecture/([^/]+)/category/list)", Access::SignedIn, [this](Call& call) {
        std::int64_t lecture = requireId(call.pathId(), "ders");
        answerList(*this, call.res, "SELECT name, id FROM categories WHERE classLectureID = ? ORDER BY id", {lecture},
                   "name", "catID");
    });
    route(server, "GET", "question/my/answered/class/lecture/list", Access::SignedIn, [this](Call& call) {
        std::int64_t user = *call.caller.userID;
        // Group "3" is matched as the student who asked, any other group as the teacher who
        // answered. Both texts hold exactly one placeholder, so the bound values stay the same.
        std::string who = call.caller.group == "3" ? "q.studentID = ?" : "a.teacherID = ?";
        // The join yields a row for each answer, and DISTINCT folds these into one entry per
        // lecture.
        answerList(*this, call.res,
                   "SELECT DISTINCT l.lectureName, cl.id FROM questions q JOIN answers a ON a.questionID = q.id "
                   "JOIN class_lectures cl ON cl.id = q.classLectureID JOIN lectures l ON l.id = cl.lectureID "
                   "WHERE q.status = 'answered' AND " +
                       who + " ORDER BY l.id",
                   {user}, "lectureName", "classLectureID");
    });
    route(server, "GET", R"(question/my/answered/class/lecture/([^/]+)/category/list)", Access::SignedIn,
          [this](Call& call) {
              // The user comes first because its placeholder precedes the IN list. For user 12 and
              // path ids "4,9" the values are {12, 4, 9}, matching one "?" and then "IN (?,?)".
              std::vector<SqlValue> values{*call.caller.userID};
              auto ids = idList(call.pathId());
              for (auto id : ids)
                  values.push_back(id);
              std::string who = call.caller.group == "3" ? "q.studentID = ?" : "a.teacherID = ?";
              answerList(*this, call.res,
                         "SELECT DISTINCT c.name, c.id FROM questions q JOIN answers a ON a.questionID = q.id "
                         "JOIN categories c ON c.id = a.catID WHERE q.status = 'answered' AND " +
                             who + " AND q.classLectureID IN (" + placeholders(ids.size()) + ") ORDER BY c.id",
                         values, "name", "catID");
          });
}

} // namespace kv
