// Questions: asking (one credit each), the lists of both roles, the pool's status check and the hold.
#include "api.h"
#include "photoMetadata.h"
#include "requestKeys.h"

namespace kv {

using nlohmann::json;

namespace {
// 900 seconds, used both for taking a question and for extending the hold. The reply of the take
// route names 15 minutes in its text, so the two must change together.
constexpr std::int64_t kHoldSeconds = 15 * 60;

// The lecture filter: "0" (or empty) means all, otherwise one id or the teacher's ids joined by commas.
std::vector<std::int64_t> lectureFilter(const std::string& text)
{
    // An empty result means no filter, and the caller then leaves out the IN clause altogether.
    if (text.empty() || text == "0")
        return {};
    return idList(text);
}
} // namespace

// Registers the question routes. Handlers refuse by throwing Refusal with the text for the user,
// and the checks on input come before the writes. Ownership is tested inside the SQL itself, so a
// question outside the caller's reach looks the same as one that does not exist.
void Api::mountQuestions(httplib::Server& server)
{
    route(server, "POST", "question/my/list", Access::SignedIn, [this](Call& call) {
        const auto& f = call.form;
        std::int64_t start = f.has("start") ? requireId(f.get("start"), "sayfa") : 0;
        std::int64_t length = f.has("length") ? requireId(f.get("length"), "sayfa uzunluğu") : 20;
        // The upper bound keeps one request from reading the whole table; start and length default
        // to 0 and 20 when absent.
        if (length < 1 || length > 100)
            throw Refusal{"Geçersiz sayfa uzunluğu."};
        std::string kind = f.get("dataRequest");
        std::int64_t user = *call.caller.userID;
        // Group "3" is the student role; any other signed-in group is treated as a teacher in this
        // handler.
        bool student = call.caller.group == "3";
        std::string where;
        std::vector<SqlValue> values;
        // Each branch sets a fixed condition with one placeholder and pushes the value for it.
        // Later conditions must append text and values in the same order, because binding goes by
        // position.
        if (student && (kind == "waiting" || kind == "answered")) {
            where = kind == "waiting" ? "q.studentID = ? AND q.status IN ('waiting','solving')"
                                      : "q.studentID = ? AND q.status = 'answered'";
            values.push_back(user);
        } else if (!student && kind == "poll") {
            where = "q.classLectureID IN (SELECT classLectureID FROM teacher_lectures WHERE teacherID = ?) "
                    "AND q.status IN ('waiting','solving')";
            values.push_back(user);
        } else if (!student && kind == "solved") {
            where = "a.teacherID = ? AND q.status = 'answered'";
            values.push_back(user);
        } else {
            // Also reached when a known list type is asked for by the wrong role, such as a
            // student sending "poll".
            throw Refusal{"Geçersiz liste türü."};
        }
        // The filters apply to the answered lists alone. The topic filter mentions a.catID, and
        // that "a." in the text is what makes the query below join the answers; a lecture filter
        // on a student's list needs no join.
        if (kind == "answered" || kind == "solved") {
            auto lectures = lectureFilter(f.get("classLectureID"));
            if (!lectures.empty()) {
                where += " AND q.classLectureID IN (" + placeholders(lectures.size()) + ")";
                for (auto id : lectures)
                    values.push_back(id);
            }
            std::string cat = f.get("catID");
            if (!cat.empty() && cat != "0") {
                where += " AND a.catID = ?";
                values.push_back(requireId(cat, "konu"));
            }
        }
        // Runs before the count, so that questions whose hold has run out are listed with their
        // current status.
        releaseExpiredHolds();
        json rows = json::array();
        std::int64_t total = 0;
        {
            // One hold of the lock spans the count and the page, since the offset from the oldest
            // end is worked out from total and would be off if rows came in between.
            auto guard = m_db.lock();
            // Only the answer filters need the join; the waiting lists count the questions alone.
            std::string from = where.find("a.") == std::string::npos
                                   ? "FROM questions q WHERE "
                                   : "FROM questions q LEFT JOIN answers a ON a.questionID = q.id WHERE ";
            auto count = m_db.prepare("SELECT COUNT(*) " + from + where);
            count.bindAll(values);
            if (count.step())
                total = count.integer(0);
            // The page is chosen on the bare questions first, so the joins run for its 20 rows only. An
            // offset walks the index up to the page, so a page in the older half is counted from the
            // oldest end: the last page costs what the first does.
            const bool fromOldest = total > 0 && start >= total / 2 && start < total;
            std::int64_t limit = length, offset = start;
            if (fromOldest) {
                // With total 95, start 80 and length 20, end is 95, offset 0 and limit 15: the 15
                // oldest rows, read ascending. With total 100 and start 60, end is 80, so offset
                // 20 and limit 20. The outer ORDER BY puts the page back to newest first.
                const std::int64_t end =
                    std::min(total, start + length); // one past the page's oldest row, newest first
                offset = total - end;
                limit = end - start;
            }
            auto st = m_db.prepare(questionSelect() + "WHERE q.id IN (SELECT q.id " + from + where + " ORDER BY q.id " +
                                   (fromOldest ? "ASC" : "DESC") + " LIMIT ? OFFSET ?) ORDER BY q.id DESC");
            // Added only now because the count above was bound with the same list and has no LIMIT
            // or OFFSET placeholders.
            values.push_back(limit);
            values.push_back(offset);
            st.bindAll(values);
            while (st.step())
                rows.push_back(questionRecord(st));
        }
        // recordsFiltered is the size of the whole filtered list, not of this page, and goes out
        // as a string.
        sendJson(call.res, json{{"status", 1}, {"data", rows}, {"recordsFiltered", std::to_string(total)}});
    });

    // Returns the current status of the questions the teacher names. Ids outside the teacher's
    // lectures are missing from the reply rather than refused, and an empty list gives an empty
    // reply without touching the database.
    route(server, "POST", "question/list/check", Access::Teacher, [this](Call& call) {
        std::string text = call.form.get("questions");
        json rows = json::array();
        if (!text.empty()) {
            auto ids = idList(text);
            releaseExpiredHolds();
            // The teacher's id comes first because the subquery's placeholder stands before the
            // list of question ids.
            std::vector<SqlValue> values{*call.caller.userID};
            for (auto id : ids)
                values.push_back(id);
            auto guard = m_db.lock();
            auto st = m_db.prepare("SELECT q.id, q.status FROM questions q WHERE q.classLectureID IN "
                                   "(SELECT classLectureID FROM teacher_lectures WHERE teacherID = ?) AND q.id IN (" +
                                   placeholders(ids.size()) + ")");
            st.bindAll(values);
            while (st.step())
                rows.push_back({{"questionID", std::to_string(st.integer(0))},
                                {"status", st.text(1)},
                                {"statusText", statusText(st.text(1))}});
        }
        sendJson(call.res, json{{"status", 1}, {"data", rows}, {"recordsFiltered", std::to_string(rows.size())}});
    });

    route(server, "GET", R"(question/get/([^/]+))", Access::SignedIn, [this](Call& call) {
        std::int64_t id = requireId(call.pathId(), "soru numarası");
        // A student sees their own questions; a teacher those of the lectures they answer.
        std::string who = call.caller.group == "3" ? "q.studentID = ?"
                                                   : "(a.teacherID = ? OR q.classLectureID IN (SELECT classLectureID "
                                                     "FROM teacher_lectures WHERE teacherID = ?))";
        // The id fills the first placeholder. The teacher's condition has two more for the same
        // user, hence the extra push below; a student's has one. The test on a.teacherID keeps a
        // question visible to whoever answered it, even without the lecture.
        std::vector<SqlValue> values{id, *call.caller.userID};
        if (call.caller.group != "3")
            values.push_back(*call.caller.userID);
        // Stays null unless a row is found, which is what the check after the block relies on.
        json record;
        {
            auto guard = m_db.lock();
            auto st = m_db.prepare(questionSelect() + "WHERE q.id = ? AND " + who);
            st.bindAll(values);
            if (st.step())
                record = questionRecord(st);
        }
        if (record.is_null())
            return notFound(call.res);
        sendJson(call.res, json{{"status", 1}, {"message", ""}, {"errors", json::array()}, {"data", record}});
    });

    // Works from cheap checks to costly ones: form, repeat key, photo, lecture and balance, then
    // the files, then the transaction that charges the credit and inserts the question. Teachers
    // are told last.
    route(server, "POST", "question/post", Access::Student, [this](Call& call) {
        if (!call.req.is_multipart_form_data())
            throw Refusal{"Soru fotoğrafı eksik."};
        if (!call.hasFile("questionPhoto"))
            throw Refusal{"Soru fotoğrafı eksik."};
        std::int64_t user = *call.caller.userID;
        // A repeat of a question that was posted gets the first answer, before anything is checked again
        // (the first may have spent the last credit).
        const std::string key = requiredRequestKey(call);
        if (auto kept = keptAnswerOf(user, "question/post", key))
            return answerRepeat(call, "question/post", *kept);
        const auto& photo = call.fileContent("questionPhoto");
        if (photo.size() > MediaStore::kMaxUploadBytes)
            throw Refusal{"Dosya 10 MB'tan büyük olamaz."};
        if (!MediaStore::looksLikeJpeg(photo))
            throw Refusal{"Yalnızca JPEG fotoğraf gönderilebilir."};
        // The lecture must belong to the class of the asking student; the join through users tests
        // both at once.
        std::int64_t lecture = requireId(call.form.get("classLectureID"), "ders");
        if (!m_db.queryInt(
                "SELECT 1 FROM class_lectures cl JOIN users u ON u.classID = cl.classID WHERE cl.id = ? AND u.id = ?",
                {lecture, user}))
            throw Refusal{"Lütfen sınıfınıza ait bir ders seçin."};
        // An early look that spares the image work when there is no credit left. It reserves
        // nothing; the conditional update in the transaction decides.
        if (m_db.queryInt("SELECT credits FROM users WHERE id = ?", {user}).value_or(0) <= 0)
            throw Refusal{"Soru sorabilmek için krediniz kalmadı. Lütfen kredi yükleyin."};
        // Only the stripped copy is stored, and the thumbnail is made from that copy, so neither
        // is built from the camera's own metadata.
        auto clean = withoutPhotoMetadata(photo);
        if (!clean)
            throw Refusal{"Fotoğraf okunamadı, lütfen tekrar çekin."};
        // The files are written before the transaction because the row needs their paths. A
        // rollback does not undo them, so the paths below that end without a new question remove
        // them.
        std::string file = m_media.store("question", "jpg", *clean);
        std::string thumb = m_media.storeThumbnail(file, 240);
        // The header segments can be in order while the picture itself cannot be decoded; the
        // empty thumbnail path shows this, and the stored photo is taken away again.
        if (thumb.empty()) {
            m_media.remove(file);
            throw Refusal{"Fotoğraf okunamadı, lütfen tekrar çekin."};
        }
        std::int64_t questionID = 0;
        std::optional<json> repeat;
        json answer;
        try {
            questionID = m_db.transaction([&]() -> std::int64_t {
                // Looked up a second time because a request with the same key may have finished
                // during the upload and image work. Returning here leaves the credit untouched and
                // inserts nothing.
                if ((repeat = requestKeys::keptAnswer(m_db, user, "question/post", key)))
                    return 0; // the same question, posted meanwhile
                // The balance is checked again inside the transaction: two uploads at once cannot both spend the last credit.
                if (m_db.update("UPDATE users SET credits = credits - 1 WHERE id = ? AND credits > 0", {user}) == 0)
                    throw Refusal{"Soru sorabilmek için krediniz kalmadı. Lütfen kredi yükleyin."};
                m_db.exec("INSERT INTO questions (studentID, classLectureID, content, filePath, thumbPath, status, "
                          "createdAt) "
                          "VALUES (?, ?, ?, ?, ?, 'waiting', ?)",
                          {user, lecture, call.form.get("content"), file, thumb, now()});
                const std::int64_t id = m_db.lastInsertId();
                answer = okBody("Sorunuz gönderildi. Cevaplandığında size haber vereceğiz.",
                                {{"questionID", std::to_string(id)}});
                // Kept in the same transaction as the charge and the question, so a stored answer
                // stands for a question that was really posted, and a failed attempt leaves the
                // key free for another try.
                requestKeys::keep(m_db, user, "question/post", key, answer, now());
                return id;
            });
        } catch (...) {
            // Covers a refusal for lack of credit as well as database errors; the exception then
            // goes on to the caller unchanged.
            m_media.remove(file);
            m_media.remove(thumb);
            throw;
        }
        // The earlier request stored its own files, so the ones from this upload belong to no
        // question.
        if (repeat) {
            m_media.remove(file);
            m_media.remove(thumb);
            return answerRepeat(call, "question/post", *repeat);
        }
        // Reached after the transaction for a new question only, so a repeated post does not
        // notify the teachers twice. The ids are collected first and the lock is released before
        // notify is called.
        std::vector<std::int64_t> teachers;
        {
            auto guard = m_db.lock();
            auto st = m_db.prepare("SELECT teacherID FROM teacher_lectures WHERE classLectureID = ?");
            st.bind(1, lecture);
            while (st.step())
                teachers.push_back(st.integer(0));
        }
        for (auto teacher : teachers)
            notify(teacher, "Yeni Soru", "Derslerinizden birine yeni bir soru geldi.", "teacherPoll", questionID);
        // The same body that was kept under the request key, so a later repeat can be given what
        // the first caller got.
        sendJson(call.res, answer);
    });

    // Reserves a question for one teacher. Reading the status and writing the hold share a
    // transaction, so that two teachers cannot both find it free and take it.
    route(server, "POST", R"(question/([^/]+)/take)", Access::Teacher, [this](Call& call) {
        std::int64_t id = requireId(call.pathId(), "soru numarası");
        std::int64_t teacher = *call.caller.userID;
        // Puts questions with a lapsed hold back first; otherwise one would still read as
        // 'solving' and be refused to the next teacher.
        releaseExpiredHolds();
        m_db.transaction([&] {
            // The join yields no row when the question is not in one of the teacher's lectures,
            // which gives the same refusal as an unknown id.
            auto st = m_db.prepare("SELECT q.status, q.holderID FROM questions q JOIN teacher_lectures t ON "
                                   "t.classLectureID = q.classLectureID "
                                   "AND t.teacherID = ? WHERE q.id = ?");
            st.bindAll({teacher, id});
            if (!st.step())
                throw Refusal{"Bu soru bulunamadı."};
            std::string status = st.text(0);
            // holderID may be NULL, so that is tested before the value is compared. A teacher who
            // already holds the question passes the checks and gets a fresh 15 minutes.
            bool mine = !st.isNull(1) && st.integer(1) == teacher;
            if (status == "solving" && !mine)
                throw Refusal{"Bu soru şu anda başka bir öğretmen tarafından cevaplanıyor."};
            if (status == "answered")
                throw Refusal{"Bu soru cevaplanmış."};
            // Turns away any status other than the two that can be taken, so a status added later
            // is not takeable by default.
            if (status != "waiting" && status != "solving")
                throw Refusal{"Bu soru artık cevaplanamaz."};
            std::int64_t until = now() + kHoldSeconds;
            m_db.exec("UPDATE questions SET status = 'solving', holderID = ?, holdUntil = ? WHERE id = ?",
                      {teacher, until, id});
            holdSet(until);
        });
        ok(call.res, "Soru 15 dakika boyunca sizin için ayrıldı.");
    });

    route(server, "POST", R"(question/([^/]+)/take/update)", Access::Teacher, [this](Call& call) {
        std::int64_t id = requireId(call.pathId(), "soru numarası");
        // The WHERE clause is the permission check: no changed row means the question is not held
        // by this teacher. The new end counts from now, so with 5 minutes left the hold becomes 15
        // minutes, not 20.
        if (m_db.update("UPDATE questions SET holdUntil = ? WHERE id = ? AND status = 'solving' AND holderID = ?",
                        {now() + kHoldSeconds, id, *call.caller.userID}) == 0)
            throw Refusal{"Bu soru sizin için ayrılmış değil."};
        ok(call.res, "Süre uzatıldı.");
    });

    route(server, "POST", R"(question/([^/]+)/take/update/cancel)", Access::Teacher, [this](Call& call) {
        std::int64_t id = requireId(call.pathId(), "soru numarası");
        // Clears the holder and the end time together with the status, so no trace of the old hold
        // remains on a waiting question. Here too, zero changed rows means the caller does not
        // hold it.
        if (m_db.update("UPDATE questions SET status = 'waiting', holderID = NULL, holdUntil = 0 "
                        "WHERE id = ? AND status = 'solving' AND holderID = ?",
                        {id, *call.caller.userID}) == 0)
            throw Refusal{"Bu soru sizin için ayrılmış değil."};
        ok(call.res, "Soru havuza geri bırakıldı.");
    });

    route(server, "POST", "question/report", Access::SignedIn, [this](Call& call) {
        std::int64_t id = requireId(call.form.get("questionID"), "soru numarası");
        std::string content = call.form.get("content");
        // Finds no character other than blanks, tabs and line breaks, so an empty text and one of
        // spaces are both refused.
        if (content.find_first_not_of(" \t\r\n") == std::string::npos)
            throw Refusal{"Lütfen sorunu kısaca yazın."};
        std::int64_t user = *call.caller.userID;
        // The asking student or the teacher who answered may report. The LEFT JOIN lets a student
        // report a question without an answer; a teacher qualifies only through an answer of their
        // own, not by merely holding the question.
        if (!m_db.queryInt("SELECT 1 FROM questions q LEFT JOIN answers a ON a.questionID = q.id "
                           "WHERE q.id = ? AND (q.studentID = ? OR a.teacherID = ?)",
                           {id, user, user}))
            throw Refusal{"Bu soru bulunamadı."};
        m_db.exec("INSERT INTO reports (questionID, userID, content, createdAt) VALUES (?, ?, ?, ?)",
                  {id, user, content, now()});
        ok(call.res, "Bildiriminiz alındı. En kısa sürede incelenecek.");
    });
}

} // namespace kv
