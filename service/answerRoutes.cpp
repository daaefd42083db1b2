// Answers: one photo or one sound per answer, edits that replace the medium only when a file is sent, ratings.
#include "api.h"
#include "photoMetadata.h"
#include "requestKeys.h"

namespace kv {

using nlohmann::json;

namespace {
// Carries what will be stored rather than what was uploaded: for a photo, bytes is the result of
// withoutPhotoMetadata. The extension goes to MediaStore::store, while type ends up in the
// fileType column.
struct Medium {
    std::string bytes;
    std::string extension;
    std::string type; // "image" or "sound"
};

// The one file part of an answer upload; nothing when none was sent.
std::optional<Medium> answerMedium(const Call& call)
{
    bool photo = call.hasFile("answerPhoto");
    bool sound = call.hasFile("answerSound");
    // An answer row has one filePath and one fileType, so two files are refused rather than one
    // being dropped silently.
    if (photo && sound)
        throw Refusal{"Bir cevaba yalnızca bir fotoğraf ya da bir ses kaydı eklenebilir."};
    // Not an error at this level: the post route turns it into a refusal, the edit route takes it
    // as "keep the stored file".
    if (!photo && !sound)
        return std::nullopt;
    const auto& content = call.fileContent(photo ? "answerPhoto" : "answerSound");
    // Checked before the content is parsed or copied, so oversized bytes get no further work.
    if (content.size() > MediaStore::kMaxUploadBytes)
        throw Refusal{"Dosya 10 MB'tan büyük olamaz."};
    if (photo) {
        // The field name only says which kind is expected; the format is judged from the bytes
        // themselves.
        if (!MediaStore::looksLikeJpeg(content))
            throw Refusal{"Yalnızca JPEG fotoğraf gönderilebilir."};
        auto clean = withoutPhotoMetadata(content);
        if (!clean)
            throw Refusal{"Fotoğraf okunamadı, lütfen tekrar çekin."};
        return Medium{std::move(*clean), "jpg", "image"};
    }
    // The extension also comes from the content, so the stored name follows the detected format
    // and not the client's file name.
    auto extension = MediaStore::soundExtension(content);
    if (!extension)
        throw Refusal{"Yalnızca WAV veya MP3 ses kaydı gönderilebilir."};
    return Medium{content, *extension, "sound"};
}

// One joined row proves that the category exists, that the question exists and that both belong to
// the same classLectureID. If any of these fails, the same refusal is thrown. Both routes call
// this before storing a file, so a wrong category leaves nothing to remove.
void requireCategoryOf(Database& db, std::int64_t catID, std::int64_t questionID)
{
    if (!db.queryInt("SELECT 1 FROM categories c JOIN questions q ON q.classLectureID = c.classLectureID "
                     "WHERE c.id = ? AND q.id = ?",
                     {catID, questionID}))
        throw Refusal{"Lütfen bu derse ait bir konu seçin."};
}
} // namespace

void Api::mountAnswers(httplib::Server& server)
{
    route(server, "POST", "question/answer/post", Access::Teacher, [this](Call& call) {
        if (!call.req.is_multipart_form_data())
            throw Refusal{"Cevap dosyası eksik."};
        // Access::Teacher makes route refuse callers without a user, so the optional is set here.
        std::int64_t teacher = *call.caller.userID;
        // A repeat of an answer that was stored gets the first answer: the hold it checks is gone by now.
        const std::string key = requiredRequestKey(call);
        if (auto kept = keptAnswerOf(teacher, "question/answer/post", key))
            return answerRepeat(call, "question/answer/post", *kept);
        std::int64_t questionID = requireId(call.form.get("questionID"), "soru numarası");
        std::int64_t catID = requireId(call.form.get("catID"), "konu");
        auto medium = answerMedium(call);
        if (!medium)
            throw Refusal{"Lütfen cevabınıza bir fotoğraf ya da ses kaydı ekleyin."};
        requireCategoryOf(m_db, catID, questionID);
        // The SELECT in the transaction tests status and holder but not the time, so holds that
        // have run out must be turned back to 'waiting' first.
        releaseExpiredHolds();
        // Stored before the row that names it, so a committed answer never points to a file still
        // to be written. In return, each way out that inserts no row has to remove this file.
        std::string file = m_media.store("answer", medium->extension, medium->bytes);
        std::int64_t student = 0;
        std::optional<json> repeat;
        // Built once because the same JSON is kept under the key and sent to the client; a repeat
        // therefore gets an identical body.
        const json answer = okBody("Cevabınız gönderildi. Teşekkürler!");
        try {
            student = m_db.transaction([&]() -> std::int64_t {
                // Two requests with one key can both pass the check above before either has stored
                // anything. Looking again inside the transaction lets the later one find the first
                // one's answer instead of inserting a second.
                if ((repeat = requestKeys::keptAnswer(m_db, teacher, "question/answer/post", key)))
                    return 0; // the same answer, stored meanwhile
                // Only the teacher who holds the question may answer it, and only while the hold lasts.
                auto st = m_db.prepare(
                    "SELECT studentID FROM questions WHERE id = ? AND status = 'solving' AND holderID = ?");
                st.bindAll({questionID, teacher});
                if (!st.step())
                    throw Refusal{"Bu soru sizin için ayrılmış değil ya da ayırma süresi doldu."};
                std::int64_t owner = st.integer(0);
                m_db.exec("INSERT INTO answers (questionID, teacherID, catID, content, filePath, fileType, createdAt) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?)",
                          {questionID, teacher, catID, call.form.get("content"), file, medium->type, now()});
                // Once the status is no longer 'solving', the SELECT above finds no row, so a
                // further post to this question is refused.
                m_db.exec("UPDATE questions SET status = 'answered', holderID = NULL, holdUntil = 0 WHERE id = ?",
                          {questionID});
                // Kept in the same transaction as the answer, so there is no key without an answer
                // and no answer without its key.
                requestKeys::keep(m_db, teacher, "question/answer/post", key, answer, now());
                return owner;
            });
        } catch (...) {
            // Reached by the refusal above as well as by database errors; rethrowing leaves the
            // reply to route.
            m_media.remove(file);
            throw;
        }
        // The lambda returned 0 instead of a student here, so this must leave before notify.
        if (repeat) {
            m_media.remove(file);
            return answerRepeat(call, "question/answer/post", *repeat);
        }
        // Waits until the transaction has ended, because notify must not run under the database
        // lock.
        notify(student, "Sorunuz cevaplandı", "Sorunuz cevaplandı, hemen bakın!", "question", questionID);
        sendJson(call.res, answer);
    });

    route(server, "POST", "question/answer/edit", Access::Teacher, [this](Call& call) {
        std::int64_t teacher = *call.caller.userID;
        std::int64_t questionID = requireId(call.form.get("questionID"), "soru numarası");
        std::int64_t answerID = requireId(call.form.get("answerID"), "cevap numarası");
        std::int64_t catID = requireId(call.form.get("catID"), "konu");
        // An edit may also come as a plain form, which carries no files and so leaves the medium
        // alone.
        auto medium = call.req.is_multipart_form_data() ? answerMedium(call) : std::nullopt;
        requireCategoryOf(m_db, catID, questionID);
        std::string newFile = medium ? m_media.store("answer", medium->extension, medium->bytes) : "";
        std::string oldFile;
        try {
            m_db.transaction([&] {
                auto st =
                    m_db.prepare("SELECT filePath FROM answers WHERE id = ? AND questionID = ? AND teacherID = ?");
                st.bindAll({answerID, questionID, teacher});
                // Answer, question and teacher must all match, so teachers can change only their
                // own answers.
                if (!st.step())
                    throw Refusal{"Bu cevap bulunamadı."};
                oldFile = st.text(0);
                // The note stays as it was when the client sends none.
                if (call.form.has("content"))
                    m_db.exec("UPDATE answers SET content = ? WHERE id = ?", {call.form.get("content"), answerID});
                m_db.exec("UPDATE answers SET catID = ? WHERE id = ?", {catID, answerID});
                if (medium)
                    m_db.exec("UPDATE answers SET filePath = ?, fileType = ? WHERE id = ?",
                              {newFile, medium->type, answerID});
            });
        } catch (...) {
            m_media.remove(newFile);
            throw;
        }
        // The old file goes only after the commit; if the transaction fails, the row still names
        // it and the new file is removed instead.
        if (medium)
            m_media.remove(oldFile);
        ok(call.res, "Cevabınız güncellendi.");
    });

    route(server, "POST", "question/answer/like", Access::Student, [this](Call& call) {
        std::int64_t answerID = requireId(call.form.get("answerID"), "cevap numarası");
        std::int64_t smile = requireId(call.form.get("smileID"), "puan");
        // requireId lets only digits through, so the accepted ratings are 0 to 5. The value counts
        // in rankOf, where a 4 makes an answer worth 14 points.
        if (smile > 5)
            throw Refusal{"Geçersiz puan."};
        // Ownership is part of the WHERE clause, so an unknown answer and one to another student's
        // question both update no row and get the same refusal. Rating again overwrites the
        // earlier value.
        if (m_db.update("UPDATE answers SET smileID = ? WHERE id = ? AND questionID IN (SELECT id FROM questions WHERE "
                        "studentID = ?)",
                        {smile, answerID, *call.caller.userID}) == 0)
            throw Refusal{"Bu cevap bulunamadı."};
        ok(call.res, "Puanınız kaydedildi.");
    });
}

} // namespace kv
