/*
 * Fills a new database with a connected set of demo rows and draws the pictures they point to.
 * seed() runs four steps in a fixed order: accounts look up the classes and lectures of the
 * catalogue, and questions look up both the accounts and the catalogue. Pictures go through
 * PictureMaker into the media store, and the returned path is what the rows keep. addQuestions
 * later multiplies the first question without drawing anything, and unusedPrepaidCodes reads back
 * the codes that the last step made.
 */
#include "seeder.h"

#include "pictureMaker.h"
#include "secrets.h"

#include <chrono>

namespace kv {

namespace {
// In the order of the Turkish province codes rather than the alphabet: Adana is 1, İstanbul 34,
// Düzce 81. Insertion follows this order.
const char* const kCities[] = {
    "Adana",     "Adıyaman",  "Afyonkarahisar", "Ağrı",    "Amasya",     "Ankara",        "Antalya",    "Artvin",
    "Aydın",     "Balıkesir", "Bilecik",        "Bingöl",  "Bitlis",     "Bolu",          "Burdur",     "Bursa",
    "Çanakkale", "Çankırı",   "Çorum",          "Denizli", "Diyarbakır", "Edirne",        "Elazığ",     "Erzincan",
    "Erzurum",   "Eskişehir", "Gaziantep",      "Giresun", "Gümüşhane",  "Hakkari",       "Hatay",      "Isparta",
    "Mersin",    "İstanbul",  "İzmir",          "Kars",    "Kastamonu",  "Kayseri",       "Kırklareli", "Kırşehir",
    "Kocaeli",   "Konya",     "Kütahya",        "Malatya", "Manisa",     "Kahramanmaraş", "Mardin",     "Muğla",
    "Muş",       "Nevşehir",  "Niğde",          "Ordu",    "Rize",       "Sakarya",       "Samsun",     "Siirt",
    "Sinop",     "Sivas",     "Tekirdağ",       "Tokat",   "Trabzon",    "Tunceli",       "Şanlıurfa",  "Uşak",
    "Van",       "Yozgat",    "Zonguldak",      "Aksaray", "Bayburt",    "Karaman",       "Kırıkkale",  "Batman",
    "Şırnak",    "Bartın",    "Ardahan",        "Iğdır",   "Yalova",     "Karabük",       "Kilis",      "Osmaniye",
    "Düzce"};

// One lecture with its colour, kept as "r,g,b" text and stored unchanged, and the topics that
// become categories in each class.
struct LectureSeed {
    const char* name;
    const char* colors;
    std::vector<const char*> topics;
};

// The order matters: seedCatalogue derives lecture ids by counting through this list. The names
// are also lookup keys in seedAccounts and seedQuestions, so renaming one means changing it there
// too.
const std::vector<LectureSeed>& lectures()
{
    static const std::vector<LectureSeed> list = {
        {"Matematik", "40,183,175", {"Sayılar", "Denklemler", "Geometri", "Olasılık"}},
        {"Fen Bilimleri", "95,160,60", {"Kuvvet ve Hareket", "Madde", "Canlılar", "Enerji"}},
        {"Türkçe", "230,120,40", {"Paragraf", "Dil Bilgisi", "Yazım Kuralları"}},
        {"İngilizce", "70,110,200", {"Grammar", "Vocabulary", "Reading"}},
        {"Sosyal Bilgiler", "190,70,90", {"Tarih", "Coğrafya", "Vatandaşlık"}},
    };
    return list;
}

// The position becomes sortOrder, starting at 1, so "7. Sınıf" gets 3. The teacher assignment
// filters on that number, and other steps look up "8. Sınıf" by name.
const char* const kClasses[] = {"5. Sınıf", "6. Sınıf",  "7. Sınıf",  "8. Sınıf",
                                "9. Sınıf", "10. Sınıf", "11. Sınıf", "12. Sınıf"};

std::int64_t nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
} // namespace

// Draws either a homework sheet or a banner from the same specification, stores it as a jpg under
// folder and returns what the media store gives back, which callers write into path columns.
std::string Seeder::picture(const std::string& folder, const std::string& title, const std::string& subtitle, int w,
                            int h, int r, int g, int b, bool homework)
{
    PictureSpec setup{w, h, title, subtitle, r, g, b};
    return m_media.store(folder, "jpg", homework ? PictureMaker::homework(setup) : PictureMaker::banner(setup));
}

bool Seeder::seed()
{
    // Classes serve as the marker for a seeded database: a single row there skips all four steps,
    // whatever the other tables hold.
    if (m_db.queryInt("SELECT COUNT(*) FROM classes").value_or(0) > 0)
        return false;
    // The steps depend on each other in this order, and one transaction spans them because the
    // classes written first are also the marker tested above.
    m_db.transaction([&] {
        seedCatalogue();
        seedAccounts();
        seedQuestions();
        seedOffers();
    });
    return true;
}

void Seeder::seedCatalogue()
{
    int order = 0;
    for (const char* name : kClasses)
        m_db.exec("INSERT INTO classes (className, sortOrder) VALUES (?, ?)", {name, ++order});
    for (const char* city : kCities)
        m_db.exec("INSERT INTO counties (name) VALUES (?)", {city});
    for (const auto& lecture : lectures())
        m_db.exec("INSERT INTO lectures (lectureName, colors) VALUES (?, ?)", {lecture.name, lecture.colors});
    // The class ids are read to the end before the inserts below begin, so no row is written while
    // this query is still being stepped for them.
    auto classIDs = m_db.prepare("SELECT id FROM classes ORDER BY id");
    std::vector<std::int64_t> ids;
    while (classIDs.step())
        ids.push_back(classIDs.integer(0));
    for (auto classID : ids) {
        // Counts along with lectures() instead of querying, which relies on the lectures inserted
        // above having ids 1 to 5 in list order.
        std::int64_t lectureID = 0;
        for (const auto& lecture : lectures()) {
            ++lectureID;
            m_db.exec("INSERT INTO class_lectures (classID, lectureID) VALUES (?, ?)", {classID, lectureID});
            // Must be read before the topics are inserted, since each of those inserts changes the
            // last id. With 5 lectures and 17 topics, a class gets 5 class_lectures rows and 17
            // categories.
            std::int64_t classLecture = m_db.lastInsertId();
            for (const char* topic : lecture.topics)
                m_db.exec("INSERT INTO categories (classLectureID, name) VALUES (?, ?)", {classLecture, topic});
        }
    }
}

void Seeder::seedAccounts()
{
    // Dereferenced without a check, so seedCatalogue must have inserted this class first.
    auto eighth = *m_db.queryInt("SELECT id FROM classes WHERE className = '8. Sınıf'");
    // Inserts an account that is already confirmed and returns its id. Each password is hashed
    // with its own salt, so the two teachers' stored hashes differ although their passwords are
    // equal. Teachers pass nullptr as class.
    auto add = [&](const char* phone, const char* name, const char* password, const char* group, SqlValue classID,
                   int credits) {
        m_db.exec("INSERT INTO users (mobilePhone, nameSurname, passwordHash, groupID, classID, credits, confirmed, "
                  "createdAt) "
                  "VALUES (?, ?, ?, ?, ?, ?, 1, ?)",
                  {phone, name, secrets::hashPassword(password), group, classID, credits, nowSeconds()});
        return m_db.lastInsertId();
    };
    add("5550000001", "Elif Yıldız", "ogrenci123", "3", eighth, 20);
    auto first = add("5550000002", "Ahmet Kaya", "ogretmen123", "2", nullptr, 0);
    auto second = add("5550000003", "Zeynep Demir", "ogretmen123", "2", nullptr, 0);
    // The first teacher answers mathematics and science, the second Turkish and English, in classes 7 to 12.
    auto lectureOf = [&](std::int64_t teacher, const char* lecture) {
        // One insert covers all matching classes: sortOrder 3 is "7. Sınıf", so a lecture yields
        // six rows, for classes 7 to 12.
        m_db.exec("INSERT INTO teacher_lectures (teacherID, classLectureID) SELECT ?, cl.id FROM class_lectures cl "
                  "JOIN lectures l ON l.id = cl.lectureID JOIN classes c ON c.id = cl.classID "
                  "WHERE l.lectureName = ? AND c.sortOrder >= 3",
                  {teacher, lecture});
    };
    lectureOf(first, "Matematik");
    lectureOf(first, "Fen Bilimleri");
    lectureOf(second, "Türkçe");
    lectureOf(second, "İngilizce");
    // Mathematics now belongs to both teachers, giving two teacher_lectures rows for each of its
    // classes from 7 to 12.
    lectureOf(second, "Matematik");
}

// Creates three answered and three waiting questions for the demo student, all in "8. Sınıf". The
// phone numbers and lecture names are looked up without a check, so they must match what the
// earlier steps inserted.
void Seeder::seedQuestions()
{
    struct Demo {
        const char* lecture;
        const char* title;
        const char* text;
        const char* note;
        const char* teacher; // answered by, or nullptr for a waiting question
        // For an answered question, a negative value means not rated and is stored as NULL;
        // waiting questions do not use it.
        int smile;
    };
    const Demo demos[] = {
        {"Matematik", "Soru 1", "2x + 5 = 17 ise x kaçtır?", "Denklemi çözemedim.", "5550000002", 5},
        {"Fen Bilimleri", "Soru 2", "10 N kuvvet 2 kg kütleye kaç m/s² ivme verir?", "", "5550000002", 4},
        {"Türkçe", "Soru 3", "Paragrafın ana düşüncesi nedir?", "Son cümleye takıldım.", "5550000003", -1},
        {"Matematik", "Soru 4", "Bir üçgenin iç açıları toplamı kaç derecedir? Kanıtlayın.", "", nullptr, 0},
        {"İngilizce", "Soru 5", "Fill in the blank: She ___ to school every day.", "Hangi zaman?", nullptr, 0},
        {"Fen Bilimleri", "Soru 6", "Suyun kaynama noktası deniz seviyesinde kaçtır?", "", nullptr, 0},
    };
    auto student = *m_db.queryInt("SELECT id FROM users WHERE mobilePhone = '5550000001'");
    // Starting six hours back keeps all times in the past: questions are 30 minutes apart, so the
    // sixth is dated 3.5 hours ago.
    std::int64_t when = nowSeconds() - 6 * 3600;
    for (const auto& demo : demos) {
        auto lecture =
            *m_db.queryInt("SELECT cl.id FROM class_lectures cl JOIN lectures l ON l.id = cl.lectureID "
                           "JOIN classes c ON c.id = cl.classID WHERE l.lectureName = ? AND c.className = '8. Sınıf'",
                           {demo.lecture});
        // The question text exists only in the picture; the content column gets the student's
        // note, which may be empty.
        std::string photo = picture("question", demo.title, demo.text, 900, 675, 40, 183, 175, true);
        std::string thumb = m_media.storeThumbnail(photo, 240);
        m_db.exec("INSERT INTO questions (studentID, classLectureID, content, filePath, thumbPath, status, createdAt) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?)",
                  {student, lecture, demo.note, photo, thumb, demo.teacher ? "answered" : "waiting", when});
        auto question = m_db.lastInsertId();
        if (demo.teacher) {
            auto teacher = *m_db.queryInt("SELECT id FROM users WHERE mobilePhone = ?", {demo.teacher});
            // The lowest id is the first topic inserted for this class and lecture, for example
            // "Sayılar" for Matematik.
            auto category = *m_db.queryInt("SELECT MIN(id) FROM categories WHERE classLectureID = ?", {lecture});
            std::string answer =
                picture("answer", "Çözüm", std::string("Adım adım çözüm: ") + demo.text, 900, 675, 1, 170, 173, true);
            m_db.exec(
                "INSERT INTO answers (questionID, teacherID, catID, content, filePath, fileType, smileID, createdAt) "
                "VALUES (?, ?, ?, ?, ?, 'image', ?, ?)",
                {question, teacher, category, "Çözümü fotoğrafta bulabilirsin.", answer,
                 demo.smile >= 0 ? SqlValue(std::int64_t{demo.smile}) : SqlValue(nullptr), when + 1800});
            // Dated like the answer, 30 minutes after the question, and stored with unread 0, so
            // the demo student starts without unread notices from these rows.
            m_db.exec("INSERT INTO notifications (userID, title, content, gotoPage, questionID, unread, createdAt) "
                      "VALUES (?, 'Sorunuz cevaplandı', 'Sorunuz cevaplandı, hemen bakın!', 'question', ?, 0, ?)",
                      {student, question, when + 1800});
        }
        when += 1800;
    }
}

// Needs no rows from the earlier steps. Besides the credit offers it adds one main and three award
// pictures for the competition, and the prepaid codes.
void Seeder::seedOffers()
{
    struct Offer {
        const char* name;
        int credit;
        const char* price;
        bool promotion;
    };
    const Offer offers[] = {{"Yaz Kampanyası: 30 Kredi", 30, "49,90 TL", true},
                            {"10 Kredi", 10, "24,90 TL", false},
                            {"25 Kredi", 25, "54,90 TL", false},
                            {"50 Kredi", 50, "99,90 TL", false}};
    int order = 0;
    for (const auto& offer : offers) {
        // The tile shows the bare amount, "30 Kredi", even for the promotion; its full name
        // appears only in the subtitle of the large picture.
        std::string title = std::to_string(offer.credit) + " Kredi";
        // Both sizes share the colour choice: orange (230,120,40) marks the promotion, teal
        // (40,183,175) the ordinary packages.
        std::string tile = picture("creditpackages", title, offer.price, 600, 300, offer.promotion ? 230 : 40,
                                   offer.promotion ? 120 : 183, offer.promotion ? 40 : 175);
        std::string large =
            picture("creditpackages", title, std::string(offer.name) + " · " + offer.price, 900, 450,
                    offer.promotion ? 230 : 40, offer.promotion ? 120 : 183, offer.promotion ? 40 : 175);
        m_db.exec("INSERT INTO credit_packages (name, credit, price, imagePath, image2Path, isPromotion, sortOrder) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?)",
                  {offer.name, offer.credit, offer.price, tile, large, offer.promotion ? 1 : 0, ++order});
    }
    m_db.exec("INSERT INTO competition_pictures (path, kind) VALUES (?, 'main')",
              {picture("competition", "Ayın En İyileri", "En çok cevap veren öğretmenler", 900, 400, 1, 170, 173)});
    const char* awards[][2] = {{"1. Ödül", "Tablet"}, {"2. Ödül", "Kitap Seti"}, {"3. Ödül", "Hediye Çeki"}};
    for (const auto& award : awards)
        m_db.exec("INSERT INTO competition_pictures (path, kind) VALUES (?, 'award')",
                  {picture("competition", award[0], award[1], 900, 400, 230, 120, 40)});
    for (int i = 0; i < 5; ++i) {
        // Sixteen digits are cut into four groups, as in 1234-5678-9012-3456. The dashes are part
        // of the stored code.
        std::string digits = secrets::randomDigits(16);
        std::string code =
            digits.substr(0, 4) + "-" + digits.substr(4, 4) + "-" + digits.substr(8, 4) + "-" + digits.substr(12, 4);
        // The first three codes are worth 5 credits, the last two 10.
        m_db.exec("INSERT INTO prepaid_codes (code, credit) VALUES (?, ?)", {code, i < 3 ? 5 : 10});
    }
}

// Adds count further rows at each call, all waiting. Without the demo student or a first question
// to copy it returns without writing; a count of zero or less inserts nothing.
void Seeder::addQuestions(int count)
{
    auto student = m_db.queryInt("SELECT id FROM users WHERE mobilePhone = '5550000001'");
    auto sample = m_db.prepare("SELECT classLectureID, filePath, thumbPath FROM questions ORDER BY id LIMIT 1");
    if (!student || !sample.step())
        return;
    std::int64_t lecture = sample.integer(0);
    // All new rows share the picture and thumbnail of the oldest question, so large counts cost
    // database inserts only and no drawing or files.
    std::string file = sample.text(1), thumb = sample.text(2);
    m_db.transaction([&] {
        auto insert = m_db.prepare(
            "INSERT INTO questions (studentID, classLectureID, content, filePath, thumbPath, status, createdAt) "
            "VALUES (?, ?, ?, ?, ?, 'waiting', ?)");
        for (int i = 0; i < count; ++i) {
            // Times rise by one second and end just before now: a count of 3 gives now - 3, now -
            // 2 and now - 1. The number in the text restarts at 1 with each call.
            insert.bindAll(
                {*student, lecture, "Deneme sorusu " + std::to_string(i + 1), file, thumb, nowSeconds() - count + i});
            insert.run();
            // The statement is prepared once for the whole loop, so it has to be reset before the
            // next round binds new values.
            insert.reset();
        }
    });
}

// Returns lines for display, such as "1234-5678-9012-3456 (5 kredi)", not bare codes; rowid keeps
// them in the order they were made.
std::vector<std::string> Seeder::unusedPrepaidCodes()
{
    std::vector<std::string> codes;
    // Held until the function returns, so it covers both preparing the query and stepping through
    // its rows.
    auto guard = m_db.lock();
    auto st = m_db.prepare("SELECT code, credit FROM prepaid_codes WHERE usedBy IS NULL ORDER BY rowid");
    while (st.step())
        codes.push_back(st.text(0) + " (" + std::to_string(st.integer(1)) + " kredi)");
    return codes;
}

} // namespace kv
