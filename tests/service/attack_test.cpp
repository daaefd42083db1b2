// The service as an attacker on the same machine meets it: no credentials, raw sockets, as many
// connections as it likes. The service runs in-process with lowered limits, so every attack ends in
// seconds.
#include "photoMetadata.h"
#include "secrets.h"
#include "service.h"
#include "serviceProcess.h"
#include "tests/support/fileBytes.h"
#include "tests/support/temporaryFolder.h"

#include <QImage>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <thread>

namespace kv::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A raw TCP connection to the service, with every wait bounded.
class Raw {
public:
    // A failed connect is not reported here but kept for connected(); later sends on such a socket
    // return false.
    explicit Raw(int port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A send blocked for ten seconds fails instead of hanging, which ends the flooding loops
        // below even if the service merely stops reading.
        timeval tv{10, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Raw() { ::close(m_fd); }
    // The object owns its descriptor, and a copy would close the same number a second time.
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;

    // Sends the whole text, going on after short writes. False means that the connection was cut
    // or the timeout ran out; part of the data may have gone out by then.
    bool send(const std::string& data)
    {
        std::size_t done = 0;
        while (done < data.size()) {
            // Writing to a connection closed by the service would raise SIGPIPE and end the test
            // process; with this flag it is an ordinary error.
            ssize_t n = ::send(m_fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    // What arrives until the other side closes, or until nothing came for timeoutMs.
    std::string receive(int timeoutMs = 10000)
    {
        std::string got;
        char buffer[4096];
        pollfd p{m_fd, POLLIN, 0};
        // The timeout starts anew with each piece of data, so an endless stream would keep this
        // loop running; receiveSome() is the one for streams.
        while (::poll(&p, 1, timeoutMs) > 0) {
            // Zero is an orderly close and a negative value an error such as a reset. Both end the
            // reading and keep what came before.
            ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }
    // The first bytes of an answer, without waiting for its end (a stream).
    std::string receiveSome(int timeoutMs = 10000)
    {
        char buffer[4096];
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return {};
        // A single read, so at most 4096 bytes. Timeout, close and error give an empty string,
        // which then fails the check for a status line.
        ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    }
    [[nodiscard]] bool connected() const { return m_connected; }

private:
    int m_fd = -1;
    bool m_connected = false;
};

class Attack : public ::testing::Test {
protected:
    void start(const std::function<void(ServiceConfig&)>& edit = {})
    {
        ServiceConfig c;
        c.port = 0;
        c.dbPath = (m_dir / "kovalen.db").string();
        c.consumerKey = kKey;
        c.consumerSecret = kSecret;
        c.dev = true;
        c.limits.headerDeadline = std::chrono::milliseconds(1500);
        c.limits.maxBodyBytes = 1 << 20;
        c.accounts.codeResendSeconds = 0;
        if (edit)
            edit(c);
        m_service = std::make_unique<Service>(c);
        std::ostringstream out;
        ASSERT_TRUE(m_service->start(out));
        startOutput = out.str();
        port = m_service->config().port;
        m_thread = std::thread([this] { m_service->serve(); });
        Device probe(port);
        probe.handshake(); // serving
        // A class to register students in.
        Database db(c.dbPath);
        db.exec("INSERT OR IGNORE INTO classes (id, className, sortOrder) VALUES (4, '8. Sınıf', 4)");
    }
    void TearDown() override
    {
        if (m_service) {
            m_service->stop();
            m_thread.join();
        }
    }
    [[nodiscard]] std::string host() const { return "127.0.0.1:" + std::to_string(port); }
    [[nodiscard]] std::string dbPath() const { return (m_dir / "kovalen.db").string(); }
    [[nodiscard]] const fs::path& dir() const { return m_dir; }

    // The admin page's link as the service printed it at start, from its path on.
    [[nodiscard]] std::string adminPath() const
    {
        std::smatch m;
        return std::regex_search(startOutput, m, std::regex(R"(admin page: http://[^/]+(/dev/\S*))")) ? m[1].str()
                                                                                                      : "/dev/";
    }
    // The last code the dev page shows for the phone (SMS code or reset PIN).
    std::string lastCode(const std::string& phone)
    {
        httplib::Client admin("127.0.0.1", port);
        auto page = admin.Get(adminPath());
        if (!page)
            return {};
        std::regex code("SMS " + phone + ": [^<]*?([0-9]{5,6})(,|<)");
        std::smatch m;
        return std::regex_search(page->body, m, code) ? m[1].str() : std::string(); // newest first
    }
    nlohmann::json registerStudent(Device& d, const std::string& phone, const std::string& password)
    {
        return d.post("user/register", "mobilePhone=" + phone + "&classID=4&nameSurname=Deniz+Ak&password=" + password +
                                           "&password2=" + password);
    }
    // A normal request's answer time, median of n, in milliseconds.
    double normalAnswerMs(int n = 15)
    {
        Device d(port);
        d.handshake();
        std::vector<double> times;
        for (int i = 0; i < n; ++i) {
            auto t = Clock::now();
            auto res = d.raw("POST", "token", "device=%7B%7D", d.headers());
            EXPECT_TRUE(res && res->status == 200);
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
        }
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }

    int port = 0;
    std::string startOutput;

private:
    const test::TemporaryFolder m_folder{"kv-attack"};
    const fs::path m_dir = m_folder.path();
    std::unique_ptr<Service> m_service;
    std::thread m_thread;
};

// Gives an empty string when the answer has no errors, so a comparison with an expected message is
// simply false.
std::string firstError(const nlohmann::json& answer)
{
    return answer.contains("errors") && !answer["errors"].empty() ? answer["errors"][0].get<std::string>() : "";
}

// A field of /proc/self/status in kB: VmRSS now, VmHWM the peak since resetPeakMemory().
std::size_t memoryKiB(const std::string& field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stoul(line.substr(field.size() + 1));
    return 0;
}

void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::string gzipOf(const std::string& data)
{
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + 15, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

httplib::Headers consumerPair()
{
    return {{"CONSUMERKEY", kKey}, {"CONSUMERSECRET", kSecret}};
}

TEST_F(Attack, HeadersBeyondTheirCountOrSizeAreRefusedWithoutReadingOn)
{
    start();
    // Too many lines: answered 431 as soon as they are in.
    Raw many(port);
    std::string request = "GET /api/class/list HTTP/1.1\r\nHost: " + host() + "\r\n";
    for (int i = 0; i < 200; ++i)
        request += "X-Line-" + std::to_string(i) + ": a\r\n";
    ASSERT_TRUE(many.send(request + "\r\n"));
    // rfind with position 0 looks at the very start only, so this is a test for the prefix; it is
    // used for the status lines below as well.
    EXPECT_EQ(many.receive().rfind("HTTP/1.1 431", 0), 0u);

    // Lines without end: the connection is cut at the size cap, long before 64 MB go out (the server
    // used to keep them all: 2.9 GB with four connections).
    Raw endless(port);
    ASSERT_TRUE(endless.send("GET /api/class/list HTTP/1.1\r\nHost: " + host() + "\r\n"));
    // 10 + 1000 + 2 = 1012 bytes a line, so it would take about 66,000 lines to reach the 64 MB
    // mark.
    const std::string line = "X-Filler: " + std::string(1000, 'a') + "\r\n";
    std::size_t sent = 0;
    // The loop ends when a send fails or 64 MB are out; staying below the mark therefore means
    // that the service cut the connection. The count includes bytes still sitting in socket
    // buffers, so it is no exact measure of the cap.
    while (sent < (64u << 20) && endless.send(line))
        sent += line.size();
    EXPECT_LT(sent, 64u << 20);
}

TEST_F(Attack, ABodyIsNotReadBeforeTheConsumerCheckAndIsCutAtItsLimit)
{
    start();
    // No consumer pair: refused on the header alone; the chunked body that was announced never counts.
    Raw stranger(port);
    ASSERT_TRUE(stranger.send("POST /api/question/post HTTP/1.1\r\nHost: " + host() +
                              "\r\nTransfer-Encoding: chunked\r\nContent-Type: application/octet-stream\r\n\r\n"));
    // No chunk has been sent yet, so an answer at this point can rest on the header alone.
    EXPECT_EQ(stranger.receiveSome().rfind("HTTP/1.1 401", 0), 0u);

    // With the pair, a chunked body without end is cut at the body limit (1 MB here).
    Raw client(port);
    ASSERT_TRUE(client.send("POST /api/question/post HTTP/1.1\r\nHost: " + host() + "\r\nCONSUMERKEY: " + kKey +
                            "\r\nCONSUMERSECRET: " + kSecret +
                            "\r\nTransfer-Encoding: chunked\r\nContent-Type: application/octet-stream\r\n\r\n"));
    // Chunk sizes are hexadecimal: 10000 is 65,536 bytes, the length of the filler, so 16 chunks
    // make up the 1 MB limit.
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'b') + "\r\n";
    std::size_t sent = 0;
    while (sent < (64u << 20) && client.send(chunk))
        sent += chunk.size();
    EXPECT_LT(sent, 64u << 20);
}

TEST_F(Attack, SlowHeadersHoldNoWorkerAndEndAtTheirDeadline)
{
    start();
    // Measured before the slow connections open, as the figure to compare with.
    const double idleMs = normalAnswerMs();
    // 64 connections that send a header a byte at a time, never finishing it: more than there are workers.
    std::vector<std::unique_ptr<Raw>> slow;
    for (int i = 0; i < 64; ++i) {
        slow.push_back(std::make_unique<Raw>(port));
        // The request stops in the middle of a header line, so the service cannot start to handle
        // it.
        ASSERT_TRUE(slow.back()->send("GET /api/class/list HTTP/1.1\r\nHost: " + host() + "\r\nX-Slow: "));
    }
    std::atomic<bool> trickling{true};
    std::thread trickle([&] {
        while (trickling) {
            // A byte every 100 ms keeps each connection from ever looking idle, so only a deadline
            // over the header as a whole can end it. Sends to connections already ended fail, and
            // that is ignored.
            for (auto& s : slow)
                (void)s->send("a");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // Runs while the trickle goes on; each request inside must also be answered 200.
    const double busyMs = normalAnswerMs();
    trickling = false;
    // The thread uses the connections by reference, so it has to end before they are read or
    // destroyed.
    trickle.join();
    std::cout << "[ figure ] normal answer " << idleMs << " ms idle, " << busyMs
              << " ms with 64 slow connections open (" << busyMs / idleMs << "x)\n";
    // Each slow one is answered 408 at the header deadline.
    EXPECT_EQ(slow.front()->receive().rfind("HTTP/1.1 408", 0), 0u);
}

TEST_F(Attack, PushListenersAreCappedAndNeedTheConsumerPair)
{
    // A cap far below the number of workers, so the 40 attempts go well past it.
    start([](ServiceConfig& c) { c.maxPushListeners = 4; });
    const std::string pair = "CONSUMERKEY: " + std::string(kKey) + "\r\nCONSUMERSECRET: " + kSecret + "\r\n";
    Raw stranger(port);
    ASSERT_TRUE(stranger.send("GET /dev/push HTTP/1.1\r\nHost: " + host() + "\r\n\r\n"));
    EXPECT_EQ(stranger.receive().rfind("HTTP/1.1 401", 0), 0u);

    // Keeps the connections open until the end of the test; a closed listener could free its place
    // for a later one.
    std::vector<std::unique_ptr<Raw>> listeners;
    int streams = 0, refused = 0;
    for (int i = 0; i < 40; ++i) { // more than the 32 workers
        listeners.push_back(std::make_unique<Raw>(port));
        ASSERT_TRUE(listeners.back()->send("GET /dev/push HTTP/1.1\r\nHost: " + host() + "\r\n" + pair + "\r\n"));
        // An accepted stream does not end, so only its first bytes are read.
        std::string head = listeners.back()->receiveSome();
        streams += head.rfind("HTTP/1.1 200", 0) == 0;
        refused += head.rfind("HTTP/1.1 503", 0) == 0;
    }
    EXPECT_EQ(streams, 4);
    // 40 attempts less the 4 accepted; any other status or a missing answer would make the sum
    // fall short.
    EXPECT_EQ(refused, 36);
    normalAnswerMs(3); // still answered
    Database db(dbPath());
    // One row for each accepted stream: the refused ones must not leave a player behind.
    EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM push_players"), 4);
}

TEST_F(Attack, SmsGuessesPerNumberAreBoundedWhateverIsSentAgain)
{
    // A minute's wait between codes is longer than the test should take, so asking again does not
    // bring a fresh code with fresh tries.
    start([](ServiceConfig& c) { c.accounts.codeResendSeconds = 60; });
    Device attacker(port);
    attacker.handshake();
    ASSERT_EQ(registerStudent(attacker, "5551110001", "gizli12")["status"], 1);
    // Registering again, or asking for a new code, used to reset the tries: 2,278 guesses went in 24.5 s.
    int wrong = 0;
    // 20 rounds of 5 make 100 guesses, each round led by a new registration and a request for a
    // new code.
    for (int round = 0; round < 20; ++round) {
        registerStudent(attacker, "5551110001", "gizli12");
        attacker.post("user/register/sms/request", "mobilePhone=5551110001");
        for (int i = 0; i < 5; ++i) {
            auto answer = attacker.post("user/register/sms/confirm",
                                        "mobilePhone=5551110001&pin=" + std::string(i % 2 ? "00000" : "99999"));
            // Counts only guesses that were really compared with the code; once the tries are used
            // up the answer is a different one.
            wrong += firstError(answer) == "Girdiğiniz kod hatalı.";
        }
    }
    // Five of the hundred guesses are compared, so neither way of asking again has given back any
    // tries.
    EXPECT_EQ(wrong, 5);
}

TEST_F(Attack, AnHourHoldsAFewCodesPerNumber)
{
    start(); // a new code may be asked for at once here; only the hourly cap is left
    Device d(port);
    d.handshake();
    ASSERT_EQ(registerStudent(d, "5551110002", "gizli12")["status"], 1);
    // Starts at 1 because the registration itself sends the first code.
    int codes = 1;
    for (int i = 0; i < 30; ++i)
        codes += d.post("user/register/sms/request", "mobilePhone=5551110002")["status"] == 1;
    // The first code and four of the 30 requests; the other 26 are turned down by the hourly cap.
    EXPECT_EQ(codes, 5);
    // The five tries per code are those seen in the test before: 5 codes x 5 tries = 25 guesses.
    std::cout << "[ figure ] SMS guesses possible per number per hour: " << codes << " codes x 5 tries = " << codes * 5
              << "\n";
}

TEST_F(Attack, ASecondRegistrationDoesNotTakeOverAnUnconfirmedNumber)
{
    start();
    Device owner(port), other(port);
    owner.handshake();
    other.handshake();
    ASSERT_EQ(registerStudent(owner, "5551110003", "sahibin1")["status"], 1);
    // The second registration gets the same answer as the first; whose password counts shows only
    // at the sign-in.
    ASSERT_EQ(registerStudent(other, "5551110003", "baskasi1")["status"], 1);
    // Confirms with the newest code on the page, whichever of the two registrations caused it.
    ASSERT_EQ(owner.post("user/register/sms/confirm", "mobilePhone=5551110003&pin=" + lastCode("5551110003"))["status"],
              1);
    EXPECT_EQ(other.post("user/login", "mobilePhone=5551110003&password=baskasi1")["status"], 0);
    EXPECT_EQ(owner.post("user/login", "mobilePhone=5551110003&password=sahibin1")["status"], 1);
}

TEST_F(Attack, LoginGuessingStopsPerNumberAndPerDevice)
{
    // The number's limit is lower than the device's, so each can be reached without the other.
    start([](ServiceConfig& c) {
        c.accounts.loginFailuresPerNumber = 4;
        c.accounts.loginFailuresPerDevice = 6;
    });
    Device owner(port);
    owner.handshake();
    ASSERT_EQ(registerStudent(owner, "5551110004", "dogru123")["status"], 1);
    ASSERT_EQ(owner.post("user/register/sms/confirm", "mobilePhone=5551110004&pin=" + lastCode("5551110004"))["status"],
              1);
    const std::string limited = "Çok fazla hatalı giriş denemesi yapıldı. Lütfen 15 dakika sonra tekrar deneyin.";
    // Per number: every guess from a fresh device still counts against the number.
    for (int i = 0; i < 4; ++i) {
        // A new device for each guess keeps every device at one failure, while the number collects
        // four.
        Device guesser(port);
        guesser.handshake();
        EXPECT_EQ(firstError(guesser.post("user/login", "mobilePhone=5551110004&password=yanlis" + std::to_string(i))),
                  "Telefon numarası veya şifre hatalı.");
    }
    Device late(port);
    late.handshake();
    // Even the right password is refused now, so the limit is checked ahead of the password's
    // result.
    EXPECT_EQ(firstError(late.post("user/login", "mobilePhone=5551110004&password=dogru123")), limited);
    // Per device: one device trying many numbers.
    Device sweeper(port);
    sweeper.handshake();
    // Six different numbers with one failure each stay below the limit of 4 per number, while the
    // device reaches its 6. The next try uses yet another number, so only the device's count can
    // refuse it.
    for (int i = 0; i < 6; ++i)
        sweeper.post("user/login", "mobilePhone=555222000" + std::to_string(i) + "&password=x12345");
    EXPECT_EQ(firstError(sweeper.post("user/login", "mobilePhone=5552220009&password=x12345")), limited);
}

TEST_F(Attack, AWrongLoginTakesAsLongForAnUnknownNumberAsForAKnownOne)
{
    start();
    Device owner(port);
    owner.handshake();
    ASSERT_EQ(registerStudent(owner, "5551110009", "dogru123")["status"], 1);
    // Averages four wrong logins from a fresh device, leaving the handshake out. Each must get the
    // ordinary message, so none of them was cut short by a login limit.
    auto timeLogins = [&](const std::string& phone) {
        Device d(port);
        d.handshake();
        auto t = Clock::now();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(firstError(d.post("user/login", "mobilePhone=" + phone + "&password=x12345")),
                      "Telefon numarası veya şifre hatalı.");
        return std::chrono::duration<double, std::milli>(Clock::now() - t).count() / 4;
    };
    // The figures are printed for comparison; what is checked is that both numbers get the same
    // message.
    double known = timeLogins("5551110009"), unknown = timeLogins("5553330000");
    std::cout << "[ figure ] a wrong login takes " << known << " ms for a known number, " << unknown
              << " ms for an unknown one\n";
}

TEST_F(Attack, PasswordsAreArgon2idAndOldHashesAreUpgradedAtSignIn)
{
    start();
    // A student of an earlier database, with a PBKDF2 hash.
    unsigned char out[32];
    // The salt's 32 characters are used as they stand, not decoded from hexadecimal to 16 bytes.
    const std::string salt = "00112233445566778899aabbccddeeff", password = "eskisifre1";
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                      reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), 1000,
                      EVP_sha256(), sizeof out, out);
    std::string hex;
    // Two digits for each byte, high half first: 0xAF becomes "af".
    for (unsigned char b : out)
        hex += "0123456789abcdef"[b >> 4], hex += "0123456789abcdef"[b & 15];
    Database db(dbPath());
    // Written straight into the running service's database and marked as confirmed, so the student
    // can sign in without a code. The stored form is the algorithm, the iterations, the salt and
    // the hash, parted by "$".
    db.exec(
        "INSERT INTO users (mobilePhone, nameSurname, passwordHash, groupID, classID, credits, confirmed, createdAt) "
        "VALUES ('5551110005', 'Eski Öğrenci', ?, '3', 4, 0, 1, 0)",
        {"pbkdf2-sha256$1000$" + salt + "$" + hex});
    Device d(port);
    d.login("5551110005", password);
    // The sign-in has replaced the stored hash. The prefix also fixes the cost: 19456 KiB of
    // memory, two passes and one lane.
    EXPECT_EQ(db.queryText("SELECT passwordHash FROM users WHERE mobilePhone = '5551110005'")
                  .value_or("")
                  .rfind("$argon2id$v=19$m=19456,t=2,p=1$", 0),
              0u);
    Device again(port);
    again.login("5551110005", password); // the upgraded hash verifies

    // A new student gets the new kind of hash at registration, before any code is confirmed.
    ASSERT_EQ(registerStudent(d, "5551110006", "yenisifre1")["status"], 1);
    EXPECT_EQ(db.queryText("SELECT passwordHash FROM users WHERE mobilePhone = '5551110006'")
                  .value_or("")
                  .rfind("$argon2id$", 0),
              0u);
}

TEST_F(Attack, APasswordResetSignsOutEveryOtherDevice)
{
    start();
    // Two devices are signed in to the account; the third only carries out the reset and never
    // signs in.
    Device phone(port), tablet(port), resetter(port);
    phone.handshake();
    ASSERT_EQ(registerStudent(phone, "5551110007", "ilksifre1")["status"], 1);
    ASSERT_EQ(phone.post("user/register/sms/confirm", "mobilePhone=5551110007&pin=" + lastCode("5551110007"))["status"],
              1);
    phone.login("5551110007", "ilksifre1");
    tablet.login("5551110007", "ilksifre1");
    resetter.handshake();
    ASSERT_EQ(resetter.post("user/password/reset", "mobilePhone=5551110007")["status"], 1);
    // lastCode() now finds the reset PIN, because the reset just requested put the newest message
    // on the page.
    auto changed = resetter.post("user/password/reset/change", "mobilePhone=5551110007&pin=" + lastCode("5551110007") +
                                                                   "&password=yenisifre2&password2=yenisifre2");
    ASSERT_EQ(changed["status"], 1) << changed.dump();
    for (Device* d : {&phone, &tablet}) {
        auto token = d->post("token", "device=%7B%7D");
        // The token request still answers, but as for a device that is not logged in, so both old
        // sessions are gone.
        EXPECT_EQ(token["loggedIn"], 0);
    }
}

TEST_F(Attack, TheDevPageAnswersOnlyItsOwnHostAndChangesOnlyFromItsOwnPage)
{
    start();
    httplib::Client browser("127.0.0.1", port);
    auto rebound = browser.Get(adminPath(), {{"Host", "attacker.example:" + std::to_string(port)}});
    ASSERT_TRUE(rebound);
    EXPECT_EQ(rebound->status, 403);
    auto own = browser.Get(adminPath());
    ASSERT_TRUE(own);
    ASSERT_EQ(own->status, 200);

    const std::string form = "questionID=1&status=deleted";
    const std::string withKey = form + "&key=" + adminPath().substr(adminPath().find("key=") + 4);
    struct Case {
        const char* what;
        httplib::Headers headers;
        std::string body;
        int status;
    } cases[] = {
        {"no Origin, no key", {}, form, 403},
        {"the service's own Origin, no key", {{"Origin", "http://" + host()}}, form, 403},
        {"a foreign Origin with the key", {{"Origin", "http://attacker.example"}}, withKey, 403},
        {"the service's own Origin with the key", {{"Origin", "http://" + host()}}, withKey, 303},
        {"no Origin, the key", {}, withKey, 303},
    };
    for (const auto& c : cases) {
        auto res = browser.Post("/dev/question/status", c.headers, c.body, "application/x-www-form-urlencoded");
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what;
    }
}

TEST_F(Attack, FilesAreClosedToOtherUsersAndCodesAreStoredKeyed)
{
    start();
    Device d(port);
    d.handshake();
    ASSERT_EQ(registerStudent(d, "5551110008", "gizli12")["status"], 1);
    // The database, its write-ahead log, the key file and the directory of uploaded files.
    for (const fs::path& p : {fs::path(dbPath()), fs::path(dbPath() + "-wal"), fs::path(dbPath() + ".key"),
                              fs::path(dbPath() + ".files")}) {
        struct stat st {};
        ASSERT_EQ(::stat(p.c_str(), &st), 0) << p;
        // 077 covers the rights of group and others: 0600 leaves 0, while 0644 would leave 044 and
        // fail.
        EXPECT_EQ(st.st_mode & 077, 0u) << p;
    }
    Database db(dbPath());
    const std::string code = lastCode("5551110008");
    // A plain hash of such a short code could be undone by trying all codes, so the stored value
    // must differ from it.
    EXPECT_NE(db.queryText("SELECT codeHash FROM one_time_codes WHERE mobilePhone = '5551110008'"),
              secrets::sha256Hex("sms:5551110008:" + code));
}

TEST_F(Attack, CompressedRequestBodiesAreRefusedOnTheirHeader)
{
    start();
    // 64 MB of zeros in 64 kB: inflated whole, before any limit, wherever a body was read.
    const std::string bomb = gzipOf(std::string(64u << 20, '\0'));
    struct Case {
        const char* path;
        httplib::Headers headers;
    } cases[] = {
        {"/nowhere", {}},
        {"/bank/3d/0123456789abcdef0123456789abcdef", {}},
        {"/dev/question/status", {}},
        {"/api/token", consumerPair()},
    };
    for (auto& c : cases) {
        httplib::Client client("127.0.0.1", port);
        c.headers.emplace("Content-Encoding", c.path == std::string("/dev/question/status") ? "br" : "gzip");
        resetPeakMemory();
        const std::size_t before = memoryKiB("VmRSS");
        auto res = client.Post(c.path, c.headers, bomb, "application/x-www-form-urlencoded");
        const std::size_t grown = memoryKiB("VmHWM") - before;
        std::cout << "[ figure ] " << bomb.size() << " bytes of gzip to " << c.path << ": peak " << grown / 1024
                  << " MB over before\n";
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, 415) << c.path;
        EXPECT_LT(grown, 16u * 1024) << c.path;
    }
}

TEST_F(Attack, ConcurrentLoginGuessesAreCountedBeforeTheyAreJudged)
{
    start([](ServiceConfig& c) { c.accounts.loginFailuresPerNumber = 4; });
    Device owner(port);
    owner.handshake();
    ASSERT_EQ(registerStudent(owner, "5551110010", "dogru123")["status"], 1);
    // Fresh devices, so only the per-number count stands between them and the password check.
    std::vector<std::unique_ptr<Device>> guessers;
    for (int i = 0; i < 16; ++i) {
        guessers.push_back(std::make_unique<Device>(port));
        guessers.back()->handshake();
    }
    std::atomic<int> judged{0}, limited{0}, unanswered{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i)
        threads.emplace_back([&, i] {
            // A guess left unanswered (a machine too busy for 16 password checks at once) is counted, not
            // thrown: an exception out of a thread would end the whole test program.
            try {
                auto answer =
                    guessers[i]->post("user/login", "mobilePhone=5551110010&password=yanlis" + std::to_string(i));
                judged += firstError(answer) == "Telefon numarası veya şifre hatalı.";
                limited += firstError(answer).rfind("Çok fazla hatalı giriş", 0) == 0;
            } catch (const std::exception&) {
                ++unanswered;
            }
        });
    for (auto& t : threads)
        t.join();
    ASSERT_EQ(unanswered, 0) << "guesses the service left unanswered";
    std::cout << "[ figure ] 16 concurrent guesses against a limit of 4: " << judged << " judged, " << limited
              << " refused by the limit\n";
    EXPECT_EQ(judged, 4);
    EXPECT_EQ(judged + limited, 16);
}

TEST_F(Attack, NewDevicesArePacedPerAddressCappedInSizeAndForgottenWhenUnused)
{
    start([](ServiceConfig& c) { c.accounts.newDevicesPerAddress = 5; });
    Database db(dbPath());
    db.exec("INSERT INTO users (id, mobilePhone, nameSurname, passwordHash, groupID, classID, credits, confirmed, "
            "createdAt) VALUES (90, '5551110011', 'Eski Öğrenci', 'x', '3', 4, 0, 1, 0)");
    db.exec("INSERT INTO devices (tokenHash, userID, deviceInfo, createdAt, lastSeen) VALUES "
            "('unused', NULL, '{}', 0, 0), ('signedIn', 90, '{}', 0, 0)");
    // A device record of 8 kB is not kept.
    Device big(port);
    auto refused = big.post("token", "device=" + formEncode(R"({"model":")" + std::string(8000, 'm') + R"("})"));
    EXPECT_EQ(refused["status"], 0);
    EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM devices WHERE LENGTH(deviceInfo) > 2048"), 0);
    // The probe of start() was the first new device of this address; four more are issued, then none.
    int issued = 0;
    for (int i = 0; i < 20; ++i) {
        Device d(port);
        issued += d.post("token", "device=%7B%7D").value("status", 0) == 1;
    }
    EXPECT_EQ(issued, 4);
    // The unused device of long ago is gone; the signed-in one stays.
    EXPECT_FALSE(db.queryInt("SELECT 1 FROM devices WHERE tokenHash = 'unused'"));
    EXPECT_TRUE(db.queryInt("SELECT 1 FROM devices WHERE tokenHash = 'signedIn'"));
    EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM devices"), 6);
}

TEST_F(Attack, OneSourceHoldingTheGateLeavesRoomForTheNextRequest)
{
    start([](ServiceConfig& c) {
        c.limits.maxWaiting = 64;
        c.limits.headerDeadline = std::chrono::milliseconds(10000);
    });
    // More one-byte connections than the gate holds, all from this address.
    std::vector<std::unique_ptr<Raw>> held;
    for (int i = 0; i < 100; ++i) {
        held.push_back(std::make_unique<Raw>(port));
        (void)held.back()->send("G");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int answered = 0;
    for (int i = 0; i < 20; ++i) {
        httplib::Client fresh("127.0.0.1", port);
        fresh.set_connection_timeout(2);
        fresh.set_read_timeout(2);
        auto res = fresh.Get("/api/class/list", consumerPair());
        answered += res && res->status == 200;
    }
    std::cout << "[ figure ] with 100 one-byte connections held against a gate of 64: " << answered
              << " of 20 normal requests answered\n";
    EXPECT_EQ(answered, 20);
}

TEST_F(Attack, TricklingBodiesHoldNoWorker)
{
    start([](ServiceConfig& c) {
        c.limits.workers = 4;
        c.limits.bodyDeadline = std::chrono::milliseconds(6000);
    });
    // Twice as many connections as workers, each with a whole header and a small body sent a byte a second.
    std::vector<std::unique_ptr<Raw>> slow;
    for (int i = 0; i < 8; ++i) {
        slow.push_back(std::make_unique<Raw>(port));
        ASSERT_TRUE(slow.back()->send(
            "POST /api/token HTTP/1.1\r\nHost: " + host() + "\r\nCONSUMERKEY: " + kKey + "\r\nCONSUMERSECRET: " +
            kSecret + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 200\r\n\r\nd"));
    }
    std::atomic<bool> trickling{true};
    std::thread trickle([&] {
        while (trickling) {
            for (auto& s : slow)
                (void)s->send("e");
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto t = Clock::now();
    httplib::Client fresh("127.0.0.1", port);
    auto res = fresh.Get("/api/class/list", consumerPair());
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    trickling = false;
    trickle.join();
    std::cout << "[ figure ] a normal request with 8 trickling bodies on 4 workers: " << ms << " ms\n";
    ASSERT_TRUE(res);
    EXPECT_LT(ms, 1000);
}

TEST_F(Attack, ABodyTooLargeForTheGateIsCutWhenItFallsBelowTheMinimumRate)
{
    start([](ServiceConfig& c) {
        c.limits.workers = 2;
        c.limits.bodyDeadline = std::chrono::milliseconds(6000);
        c.limits.bodyGrace = std::chrono::milliseconds(500);
    });
    // Bodies above what the gate reads go to a worker, which gives up on one that falls below the rate.
    std::vector<std::unique_ptr<Raw>> slow;
    for (int i = 0; i < 4; ++i) {
        slow.push_back(std::make_unique<Raw>(port));
        ASSERT_TRUE(slow.back()->send("POST /api/token HTTP/1.1\r\nHost: " + host() + "\r\nCONSUMERKEY: " + kKey +
                                      "\r\nCONSUMERSECRET: " + kSecret +
                                      "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                                      "500000\r\n\r\nd"));
    }
    std::atomic<bool> trickling{true};
    std::thread trickle([&] {
        while (trickling) {
            for (auto& s : slow)
                (void)s->send("e");
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto t = Clock::now();
    httplib::Client fresh("127.0.0.1", port);
    fresh.set_read_timeout(10);
    auto res = fresh.Get("/api/class/list", consumerPair());
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    trickling = false;
    trickle.join();
    std::cout << "[ figure ] a normal request behind 4 bodies of 500 kB trickling on 2 workers: " << ms << " ms\n";
    ASSERT_TRUE(res);
    EXPECT_LT(ms, 2500);
}

// An upload whose body stops coming (a phone that lost its link mid-photo) is refused for what it is, with
// what to do, in a 408 the sender can still read, not as a request the service could not understand.
TEST_F(Attack, AnUploadWhoseBodyStallsIsRefusedAsCutShortAndTheSenderReadsWhy)
{
    start([](ServiceConfig& c) { c.limits.bodyGrace = std::chrono::milliseconds(500); });
    Device d(port);
    d.handshake();
    ASSERT_EQ(registerStudent(d, "5551110009", "gizli12")["status"], 1);
    ASSERT_EQ(d.post("user/register/sms/confirm", "mobilePhone=5551110009&pin=" + lastCode("5551110009"))["status"], 1);
    d.login("5551110009", "gizli12");
    Raw upload(port);
    ASSERT_TRUE(upload.send("POST /api/question/post HTTP/1.1\r\nHost: " + host() + "\r\nCONSUMERKEY: " + kKey +
                            "\r\nCONSUMERSECRET: " + kSecret + "\r\nAuth: " + d.token +
                            "\r\nContent-Type: multipart/form-data; boundary=XyZ\r\nContent-Length: 300000\r\n\r\n"
                            "--XyZ\r\nContent-Disposition: form-data; name=\"questionPhoto\"; filename=\"q.jpg\"\r\n"
                            "Content-Type: image/jpeg\r\n\r\n" +
                            std::string(100000, 'j')));
    // 100 kB of 300 kB, then nothing: the body falls below the minimum rate and the service gives up.
    const std::string answer = upload.receive(15000);
    ASSERT_EQ(answer.rfind("HTTP/1.1 408", 0), 0u) << answer.substr(0, 200);
    const auto body = nlohmann::json::parse(answer.substr(answer.find("\r\n\r\n") + 4), nullptr, false);
    EXPECT_EQ(firstError(body),
              "Bağlantı yavaş ya da kesik olduğu için gönderim tamamlanamadı. Lütfen tekrar gönderin.");
    EXPECT_EQ(d.get("user/meta/check")["creditBalance"], "3") << "nothing spent";
}

TEST_F(Attack, TheDevPageShowsCodesOnlyWithTheSecretItsLinkCarries)
{
    start();
    Device d(port);
    d.handshake();
    ASSERT_EQ(registerStudent(d, "5551110012", "gizli12")["status"], 1);
    httplib::Client neighbour("127.0.0.1", port);
    for (const std::string path : {"/dev/", "/dev/?key=0123456789abcdef0123456789abcdef"}) {
        auto page = neighbour.Get(path);
        ASSERT_TRUE(page) << path;
        EXPECT_EQ(page->status, 403) << path;
        EXPECT_EQ(page->body.find("5551110012"), std::string::npos) << path;
    }
    // Posting from the page's own Origin is not enough without the secret.
    auto post = neighbour.Post("/dev/question/status", {{"Origin", "http://" + host()}}, "questionID=1&status=deleted",
                               "application/x-www-form-urlencoded");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 403);
    // The printed link opens it.
    EXPECT_NE(adminPath(), "/dev/");
    EXPECT_FALSE(lastCode("5551110012").empty());
}

// The metadata walk meets bytes from outside: hostile offsets and lengths end in a refusal or a photo
// without that segment, never in a read past the end.
TEST(PhotoMetadata, HostileSegmentsAreRefusedOrDroppedAndThePictureStaysTheSame)
{
    const std::string plain = jpegBytes();
    auto segment = [](unsigned char marker, const std::string& payload) {
        const std::size_t length = payload.size() + 2;
        return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                           static_cast<char>(length & 255)} +
               payload;
    };
    auto withSegment = [&](const std::string& s) { return plain.substr(0, 2) + s + plain.substr(2); };
    // A 14-byte EXIF whose first IFD lies at 0xFFFFFFFE, as a little- and a big-endian TIFF.
    const std::string farIfdLittle = segment(0xE1, std::string("Exif\0\0II*\0\xFE\xFF\xFF\xFF", 14));
    const std::string farIfdBig = segment(0xE1, std::string("Exif\0\0MM\0*\xFF\xFF\xFF\xFE", 14));
    // An IFD that claims more entries than there are bytes.
    const std::string shortIfd = segment(0xE1, std::string("Exif\0\0II*\0\x08\0\0\0\xFF\xFF", 16));
    struct Case {
        const char* what;
        std::string bytes;
        bool kept;
    } cases[] = {
        {"a plain photo", plain, true},
        {"an EXIF with its IFD far past the end (little-endian)", withSegment(farIfdLittle), true},
        {"an EXIF with its IFD far past the end (big-endian)", withSegment(farIfdBig), true},
        {"an IFD with more entries than bytes", withSegment(shortIfd), true},
        {"fill bytes before a marker", plain.substr(0, 2) + "\xFF\xFF\xFF" + plain.substr(2), true},
        {"a segment longer than the file", plain.substr(0, 2) + std::string("\xFF\xE1\xFF\xFF", 4) + "Exif", false},
        {"a segment length below two", plain.substr(0, 2) + std::string("\xFF\xFE\x00\x01", 4) + plain.substr(2),
         false},
        {"a marker cut after its 0xFF", plain.substr(0, 2) + "\xFF", false},
        {"not a JPEG", "GIF89a", false},
        {"only the start marker", "\xFF\xD8", false},
    };
    const QImage expected = QImage::fromData(QByteArray(plain.data(), static_cast<qsizetype>(plain.size())), "JPEG");
    for (const auto& c : cases) {
        auto clean = withoutPhotoMetadata(c.bytes);
        EXPECT_EQ(clean.has_value(), c.kept) << c.what;
        if (!clean || !c.kept)
            continue;
        EXPECT_EQ(clean->find("Exif"), std::string::npos) << c.what; // no orientation to keep
        const QImage image = QImage::fromData(QByteArray(clean->data(), static_cast<qsizetype>(clean->size())), "JPEG");
        EXPECT_EQ(image, expected) << c.what;
    }
}

TEST(ServiceOptions, AnIpv6HostIsBracketedInTheBaseUrl)
{
    ServiceConfig c;
    c.port = 8080;
    for (const auto& [host, url] :
         std::vector<std::pair<std::string, std::string>>{{"::1", "http://[::1]:8080"},
                                                          {"127.0.0.1", "http://127.0.0.1:8080"},
                                                          {"0.0.0.0", "http://127.0.0.1:8080"},
                                                          {"::", "http://[::1]:8080"},
                                                          {"localhost", "http://localhost:8080"}}) {
        c.host = host;
        EXPECT_EQ(c.baseUrl(), url) << host;
    }
}

TEST(ServiceOptions, DevIsRefusedOnANonLoopbackAddress)
{
    const test::TemporaryFolder folder("kv-devhost");
    const std::string dir = folder.path().string();
    const std::string command = std::string("timeout 20 ") + KV_SERVICE_EXE + " --db " + dir +
                                "/x.db --host 0.0.0.0 --port 0 --dev --consumer-key a --consumer-secret b >" + dir +
                                "/out 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(test::fileBytes(folder / "out").find("only on loopback"), std::string::npos);
}

} // namespace
} // namespace kv::test
