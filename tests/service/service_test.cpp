// Behaviour of kovalen-service as the client sees it: real process, real HTTP, real database file.
#include "serviceProcess.h"
#include "tests/support/temporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <atomic>
#include <filesystem>
#include <iostream>
#include <thread>

namespace kv::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Accounts the service already holds after its first start with seeding on, so tests sign in with
// them without registering. Both teachers share one password. Tests count on the seeded amounts as
// well: the student starts with 20 credits.
const char* const kStudent = "5550000001";
const char* const kTeacher = "5550000002";
const char* const kOtherTeacher = "5550000003";

// Gives the first error text of an answer, or "" when the errors list is empty, so a comparison
// with an expected text fails plainly. An answer without an "errors" key makes at() throw, which
// GoogleTest reports as a failure of the running test.
std::string firstError(const json& answer)
{
    return answer.at("errors").empty() ? "" : answer["errors"][0].get<std::string>();
}

// Gives every test its own folder and its own freshly seeded service process, so credits,
// questions and codes spent in one test don't show in the next. Tests reach the service over HTTP
// through Device objects and read printed codes, links and notes from its log.
class Service : public ::testing::Test {
protected:
    // The folder must exist before the process is made, because the database, its files and the
    // console log go there. Seeding is left at its default, on.
    void SetUp() override
    {
        service = std::make_unique<ServiceProcess>(m_dir.path().string());
        service->start();
    }
    // The process object goes here, before the folder it works in is destroyed together with the
    // fixture.
    void TearDown() override { service.reset(); }
    // Each call makes a new device, so two sign-ins of one user are two separate sessions to the
    // service. The port is read at the time of the call; a device made before a restart isn't
    // moved to the new process.
    Device signedIn(const std::string& phone, const std::string& password)
    {
        Device d(service->port());
        d.login(phone, password);
        return d;
    }
    // Posts a question with the sample JPEG and gives its ID, or "" if the answer has none. EXPECT
    // is used because ASSERT can't be used in a function that returns a value, so a refusal marks
    // the test failed but lets it run on. Each accepted question costs the student one credit.
    std::string askQuestion(Device& student, const std::string& lectureID, const std::string& note)
    {
        auto answer = student.upload("question/post", {{"questionPhoto", jpegBytes(), "question.jpg", "image/jpeg"},
                                                       {"classLectureID", lectureID, "", ""},
                                                       {"content", note, "", ""}});
        EXPECT_EQ(answer["status"], 1) << answer.dump();
        return answer.value("questionID", "");
    }
    // Lecture IDs belong to a class, so the student's class is read from the poll first and its
    // lecture list is then searched by name. Without a match the result is "", which the caller
    // would send on as the lecture ID.
    std::string mathLectureOfStudent(Device& student)
    {
        auto classID = student.get("user/meta/check")["class"]["classID"].get<std::string>();
        for (auto& lecture : student.get("class/" + classID + "/lecture/list"))
            if (lecture["lectureName"] == "Matematik")
                return lecture["classLectureID"];
        return "";
    }

    // Declared before the process on purpose: members are destroyed in reverse order, so the
    // folder outlives the service even where TearDown has not run.
    const test::TemporaryFolder m_dir{"kv-service"};
    std::unique_ptr<ServiceProcess> service;
};

TEST_F(Service, RefusesAWrongConsumerPairWith401Envelope)
{
    Device d(service->port());
    // The wrong secret differs from the right one in its last character only, so a comparison of
    // just the beginning would let it through and fail the test.
    struct Case {
        const char* name;
        httplib::Headers headers;
    } cases[] = {
        {"no pair", {}},
        {"wrong key", {{"CONSUMERKEY", "WrongkeyabcdefghijklM"}, {"CONSUMERSECRET", kSecret}}},
        {"wrong secret", {{"CONSUMERKEY", kKey}, {"CONSUMERSECRET", "AB12CD-EF34GH-IJ56KL-MN78OP-QR90S-TU12VX"}}},
    };
    for (const auto& c : cases) {
        // The body is an empty JSON object in form encoding: %7B%7D decodes to {}. It is the same
        // in all three cases, so only the headers can cause the refusal.
        auto res = d.raw("POST", "token", "device=%7B%7D", c.headers);
        // A Result without a response is false and must not be dereferenced, so the test stops
        // here if the service didn't answer at all.
        ASSERT_TRUE(res) << c.name;
        EXPECT_EQ(res->status, 401) << c.name;
        auto body = json::parse(res->body);
        EXPECT_EQ(body["status"], 0) << c.name;
        EXPECT_FALSE(body["errors"].empty()) << c.name;
    }
}

TEST_F(Service, EndpointsThatNeedAUserRefuseADeviceThatIsNotSignedIn)
{
    Device d(service->port());
    d.handshake();
    const std::pair<const char*, const char*> calls[] = {
        {"GET", "user/meta/check"},       {"GET", "user/notification/list"}, {"POST", "question/my/list"},
        {"POST", "question/1/take"},      {"POST", "question/answer/like"},  {"POST", "credit/useprepaidcard"},
        {"GET", "credit/package/list"},   {"POST", "user/profile/change"},   {"GET", "competition/teacher/monthly"},
        {"POST", "credit/package/buy/1"},
    };
    for (const auto& [method, path] : calls) {
        // The POST calls share one paging body that most of them have no use for. The sign-in
        // check has to come before the check of the fields, or the error would be about a missing
        // field instead.
        json answer = std::string(method) == "GET" ? d.get(path) : d.post(path, "start=0&length=20");
        EXPECT_EQ(answer["status"], 0) << path;
        EXPECT_EQ(firstError(answer), "Bu işlem için giriş yapmalısınız.") << path;
    }
    // Logout is the exception: it answers with the bare JSON string "404", not the number and not
    // an envelope with status and errors.
    EXPECT_EQ(d.get("user/logout"), json("404"));
}

TEST_F(Service, HandshakeKeepsTheTokenOfAReturningDevice)
{
    Device first(service->port());
    first.login(kStudent, "ogrenci123");
    // The next run sends the stored token as oldToken and no Auth yet.
    Device next(service->port());
    // Sent through raw() with hand-made headers, because this device has no token of its own yet
    // and the stored one has to travel as oldToken.
    httplib::Headers h{{"CONSUMERKEY", kKey}, {"CONSUMERSECRET", kSecret}, {"oldToken", first.token}};
    auto res = next.raw("POST", "token", "device=%7B%7D", h);
    auto answer = json::parse(res->body);
    // The returning device gets the very same token back and is still signed in, so the password
    // isn't needed again.
    EXPECT_EQ(answer["Authorization"], first.token);
    EXPECT_EQ(answer["loggedIn"], 1);
    EXPECT_EQ(answer["userInfo"]["userGroupID"], "3");
    // Balances in these answers are strings, so the comparison is with "20"; a number would not be
    // equal in JSON.
    EXPECT_EQ(answer["userInfo"]["meta"]["creditBalance"], "20");
    // Photos as a real deployment takes them: readable at the viewer's zoom.
    EXPECT_EQ(answer["image"]["size"], 1280);
    EXPECT_EQ(answer["image"]["quality"], 0.85);

    Device stranger(service->port());
    stranger.handshake();
    EXPECT_NE(stranger.token, first.token);
    // A handshake alone signs nobody in: the second token request of the unknown device still
    // reports loggedIn as 0.
    EXPECT_EQ(stranger.post("token", "device=%7B%7D")["loggedIn"], 0);
}

TEST_F(Service, RegistrationNeedsTheSmsCodeAndFiveWrongCodesEndIt)
{
    Device d(service->port());
    d.handshake();
    auto classes = d.get("class/list");
    std::string classID = classes[3]["classID"];
    std::string body =
        "mobilePhone=5551112233&classID=" + classID + "&nameSurname=Deniz+Ak&password=gizli12&password2=gizli12";
    ASSERT_EQ(d.post("user/register", body)["status"], 1);

    // The password is right but the phone is not confirmed yet. The refusal carries a flag besides
    // its error, which tells the client to ask for the SMS code.
    auto refused = d.post("user/login", "mobilePhone=5551112233&password=gizli12");
    EXPECT_EQ(refused["status"], 0);
    EXPECT_EQ(refused["showPhoneConfirmWindow"], 1);

    std::string code = service->lastCodeFor("5551112233");
    ASSERT_EQ(code.size(), 5u);
    // Picks a code that is certain to be wrong: "00000", unless that happens to be the real one,
    // then "11111".
    std::string wrong = code == "00000" ? "11111" : "00000";
    // All five wrong tries get the plain "wrong code" error. The limit shows only on the sixth
    // try, which is refused although it carries the right code.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(firstError(d.post("user/register/sms/confirm", "mobilePhone=5551112233&pin=" + wrong)),
                  "Girdiğiniz kod hatalı.");
    auto locked = d.post("user/register/sms/confirm", "mobilePhone=5551112233&pin=" + code);
    EXPECT_EQ(locked["status"], 0);
    EXPECT_EQ(firstError(locked), "Çok fazla hatalı deneme yapıldı. Lütfen yeni kod isteyin.");

    // A second registration with a new number goes through with its code.
    ASSERT_EQ(d.post("user/register", "mobilePhone=5551112244&classID=" + classID +
                                          "&nameSurname=Ece&password=gizli12&password2=gizli12")["status"],
              1);
    EXPECT_EQ(d.post("user/register/sms/confirm",
                     "mobilePhone=5551112244&pin=" + service->lastCodeFor("5551112244"))["status"],
              1);
    auto login = d.post("user/login", "mobilePhone=5551112244&password=gizli12");
    EXPECT_EQ(login["status"], 1);
    // A newly confirmed account starts with 3 credits; the test of spent credits below relies on
    // this number.
    EXPECT_EQ(login["userData"]["meta"]["creditBalance"], "3");
}

TEST_F(Service, PasswordResetLinkCarriesAPinThatChangesThePassword)
{
    Device d(service->port());
    d.handshake();
    ASSERT_EQ(d.post("user/password/reset", std::string("mobilePhone=") + kTeacher)["status"], 1);
    std::string log = service->log();
    auto at = log.rfind("kovalen://reset?");
    ASSERT_NE(at, std::string::npos);
    std::string pin = log.substr(at + 16, log.find(',', at) - at - 16);
    EXPECT_EQ(d.post("user/password/reset/change", std::string("mobilePhone=") + kTeacher + "&pin=" + pin +
                                                       "&password=yeni1234&password2=yeni1234")["status"],
              1);
    // Both directions are checked: the old password has stopped working and the new one signs in.
    EXPECT_EQ(d.post("user/login", std::string("mobilePhone=") + kTeacher + "&password=ogretmen123")["status"], 0);
    EXPECT_EQ(d.post("user/login", std::string("mobilePhone=") + kTeacher + "&password=yeni1234")["status"], 1);
}

TEST_F(Service, AQuestionGoesFromStudentToTeacherAndBack)
{
    Device student = signedIn(kStudent, "ogrenci123");
    Device teacher = signedIn(kTeacher, "ogretmen123");
    Device other = signedIn(kOtherTeacher, "ogretmen123");

    // The student's device listens on the push channel.
    std::string pushed;
    std::string playerID;
    std::thread listener([&] {
        httplib::Client push("127.0.0.1", service->port());
        // Limits the wait for data to 20 seconds, so a stream that falls silent ends the request
        // and the join further down can return.
        push.set_read_timeout(20);
        push.Get("/dev/push", {{"CONSUMERKEY", kKey}, {"CONSUMERSECRET", kSecret}},
                 [&](const char* data, std::size_t size) {
                     pushed.append(data, size);
                     if (playerID.empty() && pushed.find("event: ids") != std::string::npos) {
                         // The text searched for is 10 characters long, so start is the first
                         // character of the ID itself, and the ID ends at the next quote.
                         auto start = pushed.find("\"userId\":\"") + 10;
                         playerID = pushed.substr(start, pushed.find('"', start) - start);
                     }
                     // Returning false makes httplib end the request. The stream is therefore read
                     // until the first notification event has arrived and then closed from this
                     // side.
                     return pushed.find("event: notification") == std::string::npos;
                 });
    });
    for (int i = 0; i < 100 && playerID.empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(playerID.empty());
    EXPECT_EQ(student.post("user/setpushtoken", "pushUserID=" + playerID + "&pushToken=x")["status"], 1);

    // The poll's counters, read before and after each step of the question.
    auto counts = [](Device& d) {
        // The order of the four counters matters: waiting, answered, solved, unread. The expected
        // differences such as {1, 0, 0, 0} are written in it, and the unread count must stay last
        // because questionCounts drops the last one.
        json m = d.get("user/meta/check");
        return std::vector<long long>{
            m["waitingQuestionCount"].get<long long>(), m["answeredQuestionCount"].get<long long>(),
            m["solvedQuestionCount"].get<long long>(), m["notificationUnreadCount"].get<long long>()};
    };
    auto plus = [](std::vector<long long> v, std::vector<long long> d) {
        // Runs over the length of v, so d needs at least as many entries: four for the student's
        // counters, three for the teacher's.
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] += d[i];
        return v;
    };
    // A teacher is notified of new questions too; only the student's unread count is followed here.
    auto questionCounts = [&](Device& d) {
        auto c = counts(d);
        c.pop_back();
        return c;
    };
    // Seeded accounts already have questions of their own, so the steps below are checked as
    // differences from these values and not as fixed numbers.
    auto studentBefore = counts(student), teacherBefore = questionCounts(teacher);

    std::string lecture = mathLectureOfStudent(student);
    // The note holds +, &, = and %, which have a meaning in form encoding. As a multipart field it
    // must come back unchanged; decoding it as a form would turn the plus into a space.
    std::string id = askQuestion(student, lecture, "a+b & c=d 100%");
    EXPECT_EQ(student.get("user/meta/check")["creditBalance"], "19");
    EXPECT_EQ(counts(student), plus(studentBefore, {1, 0, 0, 0}));
    EXPECT_EQ(questionCounts(teacher), plus(teacherBefore, {1, 0, 0}));

    auto pool = teacher.post("question/my/list", "start=0&length=20&dataRequest=poll");
    ASSERT_FALSE(pool["data"].empty());
    EXPECT_EQ(pool["data"][0]["questionID"], id);
    EXPECT_EQ(pool["data"][0]["content"], "a+b & c=d 100%");
    EXPECT_NE(pool["data"][0]["fileSmall"].get<std::string>().find("/question/"), std::string::npos);

    EXPECT_EQ(teacher.post("question/" + id + "/take", "")["status"], 1);
    // While one teacher holds the question, another can neither take it nor extend the hold. The
    // holder can extend it.
    auto held = other.post("question/" + id + "/take", "");
    EXPECT_EQ(held["status"], 0);
    EXPECT_EQ(firstError(held), "Bu soru şu anda başka bir öğretmen tarafından cevaplanıyor.");
    EXPECT_EQ(other.post("question/" + id + "/take/update", "")["status"], 0);
    EXPECT_EQ(teacher.post("question/" + id + "/take/update", "")["status"], 1);
    EXPECT_EQ(teacher.post("question/list/check", "questions=" + id)["data"][0]["status"], "solving");
    // A held question still waits for its student; for the teachers it has left the pool.
    EXPECT_EQ(counts(student), plus(studentBefore, {1, 0, 0, 0}));
    EXPECT_EQ(questionCounts(teacher), teacherBefore);

    std::string catID = teacher.get("class/lecture/" + lecture + "/category/list")[0]["catID"];
    auto sent = teacher.upload("question/answer/post", {{"answerSound", wavBytes(), "cevapSesi.wav", "sound/wav"},
                                                        {"catID", catID, "", ""},
                                                        {"questionID", id, "", ""},
                                                        {"content", "Dinle", "", ""}});
    ASSERT_EQ(sent["status"], 1) << sent.dump();

    // The number of new notifications isn't fixed here. The difference is put into the expected
    // vector, so the next line pins only the first three counters, and the line after it asks that
    // the unread count has grown.
    auto unreadBefore = counts(student)[3];
    EXPECT_EQ(counts(student), plus(studentBefore, {0, 1, 0, unreadBefore - studentBefore[3]}));
    EXPECT_GT(unreadBefore, studentBefore[3]); // the answer's notification
    // For the teacher the waiting count is back at its starting value, since the question left the
    // pool when it was taken, and the solved count is one higher. For the student the same
    // question moved from waiting to answered.
    EXPECT_EQ(questionCounts(teacher), plus(teacherBefore, {0, 0, 1}));

    auto detail = student.get("question/get/" + id)["data"];
    EXPECT_EQ(detail["status"], "answered");
    EXPECT_EQ(detail["answer"]["fileType"], "sound");
    std::string soundUrl = detail["answer"]["file"];
    // Keeps only the path of the URL, so the file is fetched from this test's port whatever host
    // the service put in front.
    auto path = soundUrl.substr(soundUrl.find("/files/"));
    // A fresh client without consumer pair or token: stored files are served to a plain GET.
    auto file = httplib::Client("127.0.0.1", service->port()).Get(path.c_str());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->get_header_value("Content-Type"), "audio/wav");
    EXPECT_EQ(file->body, wavBytes());

    // An edit without a file part keeps the recording and changes the note.
    std::string answerID = detail["answer"]["answerID"];
    EXPECT_EQ(teacher.upload("question/answer/edit", {{"catID", catID, "", ""},
                                                      {"questionID", id, "", ""},
                                                      {"answerID", answerID, "", ""},
                                                      {"content", "Yeni not", "", ""}})["status"],
              1);
    auto edited = student.get("question/get/" + id)["data"]["answer"];
    EXPECT_EQ(edited["file"], soundUrl);
    EXPECT_EQ(edited["content"], "Yeni not");

    EXPECT_EQ(student.post("question/answer/like", "answerID=" + answerID + "&smileID=5")["status"], 1);
    // The smile is sent as form text and comes back as the number 5, unlike the IDs, which stay
    // strings.
    EXPECT_EQ(student.get("question/get/" + id)["data"]["answer"]["like"]["smileID"], 5);
    EXPECT_EQ(student.post("question/report", "questionID=" + id + "&content=Ses+bozuk")["status"], 1);

    // Reading the list also marks it as read. This answer still shows the entry as unread, "1",
    // and the poll right after it counts 0.
    auto notifications = student.get("user/notification/list")["data"];
    EXPECT_EQ(notifications[0]["unread"], "1");
    EXPECT_EQ(notifications[0]["dataContent"], (json{{"gotoPage", "question"}, {"questionID", id}}));
    EXPECT_EQ(student.get("user/meta/check")["notificationUnreadCount"], 0);

    // The join has to come before pushed is read below, since the listener thread appends to it
    // until the notification has arrived.
    listener.join();
    // Compares the raw text of the stream, so it depends on compact JSON with gotoPage before
    // questionID, and on the ID being a quoted string.
    EXPECT_NE(pushed.find(R"("additionalData":{"gotoPage":"question","questionID":")" + id + "\"}"), std::string::npos)
        << pushed;

    auto ranking = teacher.get("competition/teacher/monthly");
    EXPECT_EQ(ranking["list"][0]["isSelfStat"], true);
    EXPECT_NE(ranking["image"].get<std::string>().find("/competition/"), std::string::npos);
}

TEST_F(Service, ACreditIsSpentPerQuestionAndNoneLeftRefusesAsking)
{
    Device d(service->port());
    d.handshake();
    std::string classID = d.get("class/list")[3]["classID"];
    d.post("user/register",
           "mobilePhone=5552223344&classID=" + classID + "&nameSurname=Can&password=gizli12&password2=gizli12");
    d.post("user/register/sms/confirm", "mobilePhone=5552223344&pin=" + service->lastCodeFor("5552223344"));
    d.login("5552223344", "gizli12");
    std::string lecture = mathLectureOfStudent(d);
    // Uses up the 3 credits of a new account: 3, 2, 1, 0. The fourth question below is refused and
    // the balance stays at "0" instead of going negative.
    for (int i = 0; i < 3; ++i)
        askQuestion(d, lecture, "");
    auto refused = d.upload("question/post", {{"questionPhoto", jpegBytes(), "question.jpg", "image/jpeg"},
                                              {"classLectureID", lecture, "", ""}});
    EXPECT_EQ(refused["status"], 0);
    EXPECT_EQ(firstError(refused), "Soru sorabilmek için krediniz kalmadı. Lütfen kredi yükleyin.");
    EXPECT_EQ(d.get("user/meta/check")["creditBalance"], "0");
}

// A person presses "Gönder" again when the answer to the first press was lost on the way: the client sends
// the same Idempotency-Key, and the service, which took the first, answers as it did then and acts on
// nothing. Another key is another question; a key is the user's own.
TEST_F(Service, AQuestionOrAnswerSentAgainWithItsKeyIsTakenOnceAndAnsweredAsTheFirstTime)
{
    Device student = signedIn(kStudent, "ogrenci123");
    Device teacher = signedIn(kTeacher, "ogretmen123");
    const std::string lecture = mathLectureOfStudent(student);
    // Asks the service anew on each call, so the comparisons below see the current balance and not
    // a remembered one.
    const auto credits = [&] { return student.get("user/meta/check")["creditBalance"].get<std::string>(); };
    const std::string before = credits();
    const auto ask = [&](Device& d, const std::string& key) {
        return d.upload("question/post",
                        {{"questionPhoto", jpegBytes(), "question.jpg", "image/jpeg"},
                         {"classLectureID", lecture, "", ""},
                         {"content", "Bir kez", "", ""}},
                        {{"Idempotency-Key", key}});
    };
    const auto first = ask(student, "a1b2c3d4e5f60718a1b2c3d4e5f60718");
    ASSERT_EQ(first["status"], 1) << first.dump();
    const auto again = ask(student, "a1b2c3d4e5f60718a1b2c3d4e5f60718");
    // The whole answers are compared, including the question ID, so a second question made by the
    // repeat would show here. The balance below shows that it wasn't charged either.
    EXPECT_EQ(again, first);
    EXPECT_NE(service->log().find("question/post sent again with its key"), std::string::npos) << service->log();
    EXPECT_EQ(std::stoi(credits()), std::stoi(before) - 1) << "one credit spent";

    // Photo, lecture and note are the same as before. Only the key differs, and that alone makes
    // it a new question and a second credit spent.
    const auto other = ask(student, "ffffffffffffffffffffffffffffffff");
    ASSERT_EQ(other["status"], 1);
    EXPECT_NE(other["questionID"], first["questionID"]);
    EXPECT_EQ(std::stoi(credits()), std::stoi(before) - 2);
    EXPECT_EQ(firstError(ask(student, "not a key!")), "İstek anahtarı geçersiz.");

    // The answer: a repeat after the first took the question out of the hold is answered as the first was,
    // not refused for a hold that has gone; without the key it is.
    const std::string id = first["questionID"];
    ASSERT_EQ(teacher.post("question/" + id + "/take", "")["status"], 1);
    const std::string catID = teacher.get("class/lecture/" + lecture + "/category/list")[0]["catID"];
    const auto answer = [&](const std::string& key) {
        return teacher.upload("question/answer/post",
                              {{"answerSound", wavBytes(), "cevapSesi.wav", "sound/wav"},
                               {"catID", catID, "", ""},
                               {"questionID", id, "", ""}},
                              {{"Idempotency-Key", key}});
    };
    const auto answered = answer("a1b2c3d4e5f60718a1b2c3d4e5f60718"); // the student's key, another user's
    ASSERT_EQ(answered["status"], 1) << answered.dump();
    EXPECT_EQ(answer("a1b2c3d4e5f60718a1b2c3d4e5f60718"), answered);
    // A new key makes this a new request, and the first answer has ended the hold, so the usual
    // check of the hold refuses it.
    EXPECT_EQ(firstError(answer("0123456789abcdef0123456789abcdef")),
              "Bu soru sizin için ayrılmış değil ya da ayırma süresi doldu.");
    EXPECT_EQ(student.get("question/get/" + id)["data"]["status"], "answered");
}

TEST_F(Service, APrepaidCodeCreditsOnceAndTheBankPageCreditsOnConfirm)
{
    Device student = signedIn(kStudent, "ogrenci123");
    // The log needs a named variable: the match results point into this string, and code is copied
    // out of them later.
    std::string log = service->log();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, std::regex("([0-9]{4}-[0-9]{4}-[0-9]{4}-[0-9]{4}) \\(5 kredi\\)")));
    std::string code = m[1];
    EXPECT_EQ(student.post("credit/useprepaidcard", "cardNumber=" + code)["status"], 1);
    auto again = student.post("credit/useprepaidcard", "cardNumber=" + code);
    EXPECT_EQ(firstError(again), "Bu promosyon kodu daha önce kullanılmış.");
    // The card of 5 credits was booked once: 20 + 5 = 25, in spite of the second try.
    EXPECT_EQ(student.get("user/meta/check")["creditBalance"], "25");

    auto offers = student.get("credit/package/list");
    auto package = offers["packages"][0];
    EXPECT_NE(package["image"].get<std::string>().find("/creditpackages/"), std::string::npos);
    // This number passes the Luhn check: doubling every second digit gives 8 + 7 × 2, the other
    // eight ones add 8, and 30 is a multiple of 10. The number refused below ends in 2, which
    // makes the sum 31.
    std::string card = "cardHolder=Elif+Y&cardNumber=4111111111111111&cardMonth=12&cardYear=2099&cardCvc=123";
    EXPECT_EQ(
        firstError(student.post("credit/package/buy/" + package["creditPackageID"].get<std::string>(),
                                "cardHolder=Elif&cardNumber=4111111111111112&cardMonth=12&cardYear=2099&cardCvc=123")),
        "Kart numarası geçersiz.");
    auto bought = student.post("credit/package/buy/" + package["creditPackageID"].get<std::string>(), card);
    ASSERT_EQ(bought["status"], 1);
    EXPECT_EQ(bought["message"], "Hesabınıza " + std::to_string(package["credit"].get<int>()) + " kredi yüklendi.");
    std::string html = bought["htmlData"];
    EXPECT_NE(html.find("Onayla"), std::string::npos);
    EXPECT_NE(html.find("İptal"), std::string::npos);
    // Cuts the path of the bank page out of the HTML: 9 characters for "/bank/3d/" and 32 for the
    // ID that follows.
    auto action = html.substr(html.find("/bank/3d/"), 9 + 32);
    httplib::Client bank("127.0.0.1", service->port());
    // The same confirmation is sent twice, as by a double press. The first redirects to the
    // success address, the second only to the closing one.
    for (int i = 0; i < 2; ++i) {
        auto res = bank.Post(action.c_str(), "decision=confirm", "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        EXPECT_NE(res->get_header_value("Location").find(i == 0 ? "zorvex:success" : "zorvex:close"),
                  std::string::npos);
    }
    // Two confirmations add the package once: 25 plus its credit.
    EXPECT_EQ(student.get("user/meta/check")["creditBalance"], std::to_string(25 + package["credit"].get<int>()));
}

TEST_F(Service, MalformedInputIsRefusedInTheEnvelopeAndLeavesTheDataIntact)
{
    Device student = signedIn(kStudent, "ogrenci123");
    const std::string sql = "'; DROP TABLE users; --";
    struct Case {
        const char* name;
        std::string path;
        std::string body;
    } cases[] = {
        {"broken escape", "question/report", "questionID=1&content=%ZZ"},
        {"missing keys", "question/report", ""},
        {"non-numeric id", "question/answer/like", "answerID=abc&smileID=1"},
        {"sql in an id", "question/answer/like", "answerID=" + formEncode(sql) + "&smileID=1"},
        {"sql in a phone", "user/login", "mobilePhone=" + formEncode(sql) + "&password=x"},
        {"sql in a code", "credit/useprepaidcard", "cardNumber=" + formEncode(sql)},
        {"1 MB of text", "contact", "nameSurname=A&email=a%40b.c&mobilePhone=1&message=" + std::string(1 << 20, 'x')},
        {"sql in a list filter", "question/my/list",
         "start=0&length=20&classLectureID=" + formEncode("1) OR (1=1") + "&catID=0&dataRequest=answered"},
        {"non-numeric page", "question/my/list", "start=x&length=20&dataRequest=waiting"},
    };
    // These requests come from a signed-in student, so the refusals are about the input and not
    // about a missing sign-in. An answer that isn't JSON would also fail, as the envelope couldn't
    // be read.
    for (const auto& c : cases) {
        auto answer = student.post(c.path, c.body);
        EXPECT_EQ(answer["status"], 0) << c.name << ": " << answer.dump();
        EXPECT_FALSE(firstError(answer).empty()) << c.name;
    }
    auto res = student.raw("GET", "question/get/x'1", "", student.headers());
    EXPECT_EQ(json::parse(res->body)["status"], 0);

    // SQL metacharacters in a text field are kept as text.
    auto renamed = student.post("user/profile/change", "nameSurname=" + formEncode(sql));
    EXPECT_EQ(renamed["userData"]["nameSurname"], sql);

    httplib::Headers h = student.headers();
    h.emplace("Content-Type", "multipart/form-data; boundary=XyZ");
    // The body breaks off inside the headers of its first part: no blank line, no content, no
    // closing boundary.
    auto broken =
        student.http.Post("/api/question/post", h, "--XyZ\r\nContent-Disposition: form-data; name=\"questionPhoto\"",
                          "multipart/form-data; boundary=XyZ");
    ASSERT_TRUE(broken);
    EXPECT_EQ(json::parse(broken->body)["status"], 0);

    // Name and content type both claim a JPEG, but the bytes start with the PNG signature, so the
    // refusal has to come from the content.
    auto png =
        student.upload("question/post", {{"questionPhoto", "\x89PNG\r\n\x1a\nxxxx", "question.jpg", "image/jpeg"},
                                         {"classLectureID", mathLectureOfStudent(student), "", ""}});
    EXPECT_EQ(firstError(png), "Yalnızca JPEG fotoğraf gönderilebilir.");
    // Starts with the bytes of a JPEG so that the size is the reason for the refusal: 11 << 20 is
    // 11 MB, over the limit of 10.
    auto huge = student.http.Post(
        "/api/question/post", student.headers(),
        httplib::MultipartFormDataItems{
            {"questionPhoto", std::string("\xFF\xD8\xFF") + std::string(11 << 20, 'x'), "q.jpg", "image/jpeg"}});
    ASSERT_TRUE(huge);
    EXPECT_EQ(firstError(json::parse(huge->body)), "Dosya 10 MB'tan büyük olamaz.");

    // Nothing above was accepted as a question, so the student still has all 20 credits.
    EXPECT_EQ(student.get("user/meta/check")["creditBalance"], "20");
    EXPECT_EQ(student.get("class/list").size(), 8u);
    signedIn(kTeacher, "ogretmen123");
}

// A JPEG as a phone stores it: an EXIF segment (orientation 6 and a description holding a place) and a comment.
std::string jpegWithMetadata()
{
    const std::string place = "konum 41.0082N 28.9784E";
    // TIFF header: "II" for little-endian, the number 42 as '*' and a zero, then the offset 8 of
    // the first directory. The explicit length 4 is needed because a string built from the literal
    // alone would end at the first zero byte.
    std::string tiff = std::string("II*\0", 4) + std::string("\x08\0\0\0", 4);
    auto le16 = [&](std::uint16_t v) { tiff += static_cast<char>(v & 255), tiff += static_cast<char>(v >> 8); };
    auto le32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            tiff += static_cast<char>((v >> (8 * i)) & 255);
    };
    le16(2);
    // ImageDescription, type 2 (ASCII), its count including the closing zero. The text doesn't fit
    // the entry's four value bytes, so the entry holds its offset from the TIFF header: 8 for the
    // header, 2 for the entry count, 2 × 12 for the entries, 4 for the next-directory field, 38 in
    // all. Adding an entry changes this sum and the count above.
    le16(0x010E), le16(2), le32(static_cast<std::uint32_t>(place.size() + 1)), le32(8 + 2 + 2 * 12 + 4);
    // Orientation, type 3 (16-bit), one value. It fits into the entry itself: the 6, then two
    // bytes of padding to fill the four.
    le16(0x0112), le16(3), le32(1), le16(6), le16(0);
    // Offset 0: there is no further directory. The description text must follow directly, at
    // offset 38.
    le32(0);
    tiff += place + '\0';
    const std::string exif = std::string("Exif\0\0", 6) + tiff;
    const std::string comment = "yorum: gizli";
    auto segment = [](unsigned char marker, const std::string& payload) {
        // A JPEG segment's length counts its own two bytes but not the marker, and is big-endian,
        // unlike the TIFF data inside. The comment of 12 characters gives 14, written as 00 0E.
        const std::size_t length = payload.size() + 2;
        return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                           static_cast<char>(length & 255)} +
               payload;
    };
    const std::string plain = jpegBytes();
    // The first two bytes are the start-of-image marker, which has to stay in front. The EXIF
    // segment (0xE1) and the comment (0xFE) go right after it, before the rest of the picture.
    return plain.substr(0, 2) + segment(0xE1, exif) + segment(0xFE, comment) + plain.substr(2);
}

TEST_F(Service, AStoredPhotoKeepsItsPictureAndOrientationButNoOtherMetadata)
{
    Device student = signedIn(kStudent, "ogrenci123");
    const std::string sent = jpegWithMetadata();
    // Makes sure the sample really carries the place, or its absence from the stored file would
    // prove nothing.
    ASSERT_NE(sent.find("41.0082N"), std::string::npos);
    auto answer = student.upload("question/post", {{"questionPhoto", sent, "question.jpg", "image/jpeg"},
                                                   {"classLectureID", mathLectureOfStudent(student), "", ""}});
    ASSERT_EQ(answer["status"], 1) << answer.dump();
    std::string url = student.get("question/get/" + answer["questionID"].get<std::string>())["data"]["file"];
    auto file = httplib::Client("127.0.0.1", service->port()).Get(url.substr(url.find("/files/")).c_str());
    ASSERT_TRUE(file);
    const std::string& stored = file->body;
    EXPECT_EQ(stored.find("41.0082N"), std::string::npos);
    EXPECT_EQ(stored.find("yorum"), std::string::npos);
    QByteArray bytes(stored.data(), static_cast<qsizetype>(stored.size()));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "JPEG");
    EXPECT_EQ(reader.transformation(), QImageIOHandler::TransformationRotate90);
    QImage image = reader.read();
    // QImageReader doesn't apply the orientation unless told to, so this is the size of the stored
    // pixels. A photo that had been turned while storing would be 48 by 64.
    EXPECT_EQ(image.size(), QSize(64, 48));
}

TEST_F(Service, AFormAboveEightKilobytesIsTakenUpToTheFormLimit)
{
    Device d(service->port());
    d.handshake();
    // An error report with its trace: 40 kB.
    auto report = d.post("error/app", "errorMessage=Qt+hatas%C4%B1&errorTrace=" + std::string(40000, 't'));
    EXPECT_EQ(report["status"], 1) << report.dump();
    // Past the form limit, refused as a form rather than as a file.
    auto huge = d.post("error/app", "errorTrace=" + std::string(3u << 20, 't'));
    EXPECT_EQ(huge["status"], 0);
    // Whatever the wording, the error must not speak of the 10 MB limit that holds for files.
    EXPECT_EQ(firstError(huge).find("10 MB"), std::string::npos) << huge.dump();
}

TEST_F(Service, BodiesOfCallersWhoAreNotSignedInLeaveNoMemoryBehind)
{
    // One body shared by all senders. 32 times 10 MB is 320 MB, far above the 64 MB of growth
    // allowed below, so bodies kept in memory would show.
    const std::string body(10u << 20, 'x');
    const std::size_t before = service->memoryKiB("VmRSS");
    // Half to an upload without a signed-in device, half to a path that takes no body, all at once.
    std::vector<std::thread> senders;
    std::atomic<int> answered{0};
    for (int i = 0; i < 32; ++i)
        senders.emplace_back([&, i] {
            httplib::Client c("127.0.0.1", service->port());
            auto res =
                c.Post(i % 2 ? "/api/question/post" : "/nowhere", {{"CONSUMERKEY", kKey}, {"CONSUMERSECRET", kSecret}},
                       body, "application/x-www-form-urlencoded");
            // Counts answers of whatever status; it stays behind only where the connection gave no
            // response.
            answered += res ? 1 : 0;
        });
    for (auto& t : senders)
        t.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::size_t after = service->memoryKiB("VmRSS");
    std::cout << "[ figure ] after 32 refused 10 MB bodies the service holds " << after / 1024 << " MB ("
              << before / 1024 << " MB before)\n";
    EXPECT_EQ(answered, 32);
    // Both figures are in kB, so 64 * 1024 is 64 MB.
    EXPECT_LT(after, before + 64u * 1024);
}

TEST_F(Service, LargeUploadsOfASignedInDeviceGiveTheirMemoryBack)
{
    Device student = signedIn(kStudent, "ogrenci123");
    // The beginning of a JPEG, then filler up to about 4 kB below 10 MB, which leaves room for the
    // multipart headers under the limit.
    const std::string photo = std::string("\xFF\xD8\xFF") + std::string((10u << 20) - 4096, 'x');
    const std::size_t before = service->memoryKiB("VmRSS");
    std::vector<std::thread> senders;
    std::atomic<int> answered{0};
    for (int i = 0; i < 32; ++i)
        senders.emplace_back([&] {
            httplib::Client c("127.0.0.1", service->port());
            c.set_read_timeout(20);
            auto res = c.Post("/api/question/post", student.headers(),
                              httplib::MultipartFormDataItems{{"questionPhoto", photo, "q.jpg", "image/jpeg"}});
            // Adds 1 only for a response with HTTP status 200. The envelope isn't looked at: the
            // form has no lecture ID, and this test is about memory, not about an accepted
            // question.
            answered += res && res->status == 200;
        });
    for (auto& t : senders)
        t.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::size_t after = service->memoryKiB("VmRSS");
    std::cout << "[ figure ] after 32 uploads of 10 MB at once the service holds " << after / 1024 << " MB ("
              << before / 1024 << " MB before)\n";
    EXPECT_EQ(answered, 32);
    // The allowance is wider than for refused bodies but still below the 320 MB that were sent.
    EXPECT_LT(after, before + 256u * 1024);
}

TEST_F(Service, DataSurviveARestartOnTheSameDatabase)
{
    Device student = signedIn(kStudent, "ogrenci123");
    std::string id = askQuestion(student, mathLectureOfStudent(student), "kalıcı mı?");
    service->stop();
    service->start();
    // A new device is needed because the port is chosen at start and may differ from the one the
    // student's device was made with.
    Device again(service->port());
    httplib::Headers h{{"CONSUMERKEY", kKey}, {"CONSUMERSECRET", kSecret}, {"oldToken", student.token}};
    EXPECT_EQ(json::parse(again.raw("POST", "token", "device=%7B%7D", h)->body)["loggedIn"], 1);
    // The handshake above went through raw() and its answer was only read, so the token is set by
    // hand for the calls that follow.
    again.token = student.token;
    auto waiting = again.post("question/my/list", "start=0&length=20&classLectureID=0&catID=0&dataRequest=waiting");
    EXPECT_EQ(waiting["data"][0]["questionID"], id);
    EXPECT_EQ(waiting["data"][0]["content"], "kalıcı mı?");
    EXPECT_EQ(again.get("user/meta/check")["creditBalance"], "19");
    // Seeding a seeded database adds nothing.
    EXPECT_EQ(again.get("class/list").size(), 8u);
}

} // namespace
} // namespace kv::test

int main(int argc, char** argv)
{
    // The JPEG samples are made with Qt's image codecs.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Has to live until the tests are done, since they make and read images. The 0 passed to
    // setenv above leaves a platform already set in the environment as it is.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Also runs the test defined below main: TEST_F registers its test during static
    // initialization, before main starts.
    return RUN_ALL_TESTS();
}

namespace kv::test {
namespace {

// The pages of a list, whichever end the service counts them from, add up to the whole list, newest first.
TEST_F(Service, PagesOfTheWaitingListAddUpToTheWholeListNewestFirst)
{
    auto student = signedIn(kStudent, "ogrenci123");
    const std::string math = mathLectureOfStudent(student);
    // Twenty questions use up exactly the 20 credits of the seeded student. With the 3 that were
    // already waiting the list has 23.
    for (int i = 0; i < 20; ++i)
        askQuestion(student, math, "soru " + std::to_string(i));
    const auto page = [&](int start, int length) {
        std::vector<std::string> ids;
        auto answer =
            student.post("question/my/list", "start=" + std::to_string(start) + "&length=" + std::to_string(length) +
                                                 "&classLectureID=0&catID=0&dataRequest=waiting");
        // The total is that of the whole list, as a string, and must be the same for every page,
        // even an empty one past the end.
        EXPECT_EQ(answer["recordsFiltered"], "23");
        for (auto& q : answer["data"])
            ids.push_back(q["questionID"].get<std::string>());
        return ids;
    };
    const auto all = page(0, 100);
    ASSERT_EQ(all.size(), 23u);
    // Compared as numbers, because as text "9" would come after "10". Strictly falling IDs also
    // rule out duplicates.
    for (std::size_t i = 1; i < all.size(); ++i)
        EXPECT_GT(std::stoll(all[i - 1]), std::stoll(all[i]));
    std::vector<std::string> joined;
    // Starts at 0, 5, 10, 15, 20 and 25: four full pages, one with the last 3 entries and one
    // empty, together the 23.
    for (int start = 0; start < 30; start += 5)
        for (auto& id : page(start, 5))
            joined.push_back(id);
    EXPECT_EQ(joined, all);
    EXPECT_EQ(page(12, 5), std::vector<std::string>(all.begin() + 12, all.begin() + 17)); // across the middle
    // Only one entry is left from position 22, so a length of 20 gives the oldest question alone.
    // A start of 23, right at the end, gives an empty page and not an error.
    EXPECT_EQ(page(22, 20), std::vector<std::string>{all.back()});
    EXPECT_TRUE(page(23, 20).empty());
}

} // namespace
} // namespace kv::test
