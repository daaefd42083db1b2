// Device handshake, sign-in, registration with SMS confirmation, password reset and profile changes.
#include "api.h"
#include "secrets.h"

namespace kv {

using nlohmann::json;

namespace {
constexpr std::int64_t kSmsLifetime = 5 * 60;
constexpr std::int64_t kResetLifetime = 30 * 60;
constexpr std::int64_t kHour = 60 * 60;

// How many times scope/subject was counted in the window that is still running.
std::int64_t countedInWindow(Database& db, const std::string& scope, const std::string& subject, std::int64_t window)
{
    // A missing row and an ended window both give 0. With a window of 3600 at time 10000, a
    // windowStart of 6401 still counts and one of 6400 does not. countInWindow restarts on the
    // opposite test, so the two have to change together.
    return db
        .queryInt("SELECT count FROM rate_counts WHERE scope = ? AND subject = ? AND windowStart > ?",
                  {scope, subject, Api::now() - window})
        .value_or(0);
}

// Counts one more; a window that has ended starts again from this one.
void countInWindow(Database& db, const std::string& scope, const std::string& subject, std::int64_t window)
{
    std::int64_t now = Api::now();
    // One statement inserts the first count or raises an existing one, which needs a unique key on
    // scope and subject. Both CASE expressions see the old windowStart, so an ended window gets
    // its new count and start together, while a running one is not prolonged by further counts.
    db.exec("INSERT INTO rate_counts (scope, subject, windowStart, count) VALUES (?, ?, ?, 1) "
            "ON CONFLICT(scope, subject) DO UPDATE SET "
            "count = CASE WHEN windowStart <= ? THEN 1 ELSE count + 1 END, "
            "windowStart = CASE WHEN windowStart <= ? THEN excluded.windowStart ELSE windowStart END",
            {scope, subject, now, now - window, now - window});
}

// Takes back one count (a sign-in whose password matched was counted as a failure in advance).
void uncountInWindow(Database& db, const std::string& scope, const std::string& subject)
{
    db.exec("UPDATE rate_counts SET count = count - 1 WHERE scope = ? AND subject = ? AND count > 0", {scope, subject});
}

// A sign-in attempt counts as a failure from before its password is checked, in the same locked step as
// the check of the limits: otherwise concurrent guesses all read the count before any of them raised it
// (16 of 16 were judged against a limit of 4). A matching password takes its count back.
bool takeLoginTry(Database& db, const AccountLimits& limits, const std::string& phone, const std::string& device)
{
    auto guard = db.lock();
    if (countedInWindow(db, "login:number", phone, limits.loginWindowSeconds) >= limits.loginFailuresPerNumber ||
        countedInWindow(db, "login:device", device, limits.loginWindowSeconds) >= limits.loginFailuresPerDevice)
        return false;
    countInWindow(db, "login:number", phone, limits.loginWindowSeconds);
    countInWindow(db, "login:device", device, limits.loginWindowSeconds);
    return true;
}

// Purpose and phone are part of the hashed text, so a code matches only for the number and purpose
// it was issued for. Five digits allow just 100,000 values, too few for a plain hash to hide,
// hence the key. Changing codeKey makes pending codes fail.
std::string codeHash(Api& api, const std::string& purpose, const std::string& phone, const std::string& code)
{
    return secrets::keyedHash(api.config().codeKey, purpose + ":" + phone + ":" + code);
}

// Returns the form of the number under which accounts, codes and login counts are stored, so input
// has to pass through here before a lookup.
std::string requirePhone(const std::string& phone)
{
    if (phone.size() < 10 || phone.size() > 11 || phone.find_first_not_of("0123456789") != std::string::npos)
        throw Refusal{"Lütfen geçerli bir telefon numarası girin."};
    // "05551234567" and "5551234567" are the same line.
    return phone.size() == 11 && phone[0] == '0' ? phone.substr(1) : phone;
}

void requireNewPassword(const std::string& password, const std::string& again)
{
    if (password.size() < 6)
        throw Refusal{"Şifreniz en az 6 karakter olmalıdır."};
    if (password != again)
        throw Refusal{"Girdiğiniz şifreler birbiriyle aynı değil."};
}

std::string requireName(const std::string& name)
{
    if (name.find_first_not_of(" \t") == std::string::npos)
        throw Refusal{"Ad Soyad boş bırakılamaz."};
    return name;
}

// Issues a fresh one-time code for the phone: at most one a minute and a few an hour per number and
// purpose, whatever asks for it (a registration, a new registration of the same number, a request for a
// new code). So a number sees at most codesPerHour × triesPerCode guesses an hour.
std::string issueCode(Api& api, const std::string& phone, const std::string& purpose, std::size_t digits,
                      std::int64_t lifetime)
{
    auto& db = api.db();
    const auto& limits = api.config().accounts;
    // Held from the first check to the stored code, so two requests for one number cannot both
    // pass the limits before either has written its row.
    auto guard = db.lock();
    auto sentAt =
        db.queryInt("SELECT sentAt FROM one_time_codes WHERE mobilePhone = ? AND purpose = ?", {phone, purpose});
    if (sentAt && Api::now() - *sentAt < limits.codeResendSeconds)
        throw Refusal{"Yeni kod isteyebilmek için lütfen bir dakika bekleyin."};
    if (countedInWindow(db, "code:" + purpose, phone, kHour) >= limits.codesPerHour)
        throw Refusal{"Bu numaraya bir saat içinde çok fazla kod gönderildi. Lütfen daha sonra tekrar deneyin."};
    std::string code = secrets::randomDigits(digits);
    countInWindow(db, "code:" + purpose, phone, kHour);
    // Replaces the earlier code for this number and purpose, so only the newest works, and sets
    // its tries back to 0. This relies on mobilePhone and purpose being the unique key. Only the
    // hash is stored; the plain code leaves through the return value.
    db.exec("INSERT OR REPLACE INTO one_time_codes (mobilePhone, purpose, codeHash, expiresAt, attempts, sentAt) "
            "VALUES (?, ?, ?, ?, 0, ?)",
            {phone, purpose, codeHash(api, purpose, phone, code), Api::now() + lifetime, Api::now()});
    return code;
}

// Checks a one-time code; a few wrong tries end the code, so it cannot be guessed by trying them all.
void checkCode(Api& api, const std::string& phone, const std::string& purpose, const std::string& code)
{
    auto& db = api.db();
    // Held until the function ends, so parallel tries are counted one after another and a code can
    // be used up only once.
    auto guard = db.lock();
    auto st =
        db.prepare("SELECT codeHash, expiresAt, attempts FROM one_time_codes WHERE mobilePhone = ? AND purpose = ?");
    st.bindAll({phone, purpose});
    if (!st.step())
        throw Refusal{"Bu numara için gönderilmiş geçerli bir kod yok. Lütfen yeni kod isteyin."};
    std::string hash = st.text(0);
    std::int64_t expiresAt = st.integer(1), attempts = st.integer(2);
    // Tested before the code itself, so even the right code is refused after too many wrong ones.
    // With triesPerCode at 3, the third wrong try is still compared and the fourth is refused
    // here.
    if (attempts >= api.config().accounts.triesPerCode)
        throw Refusal{"Çok fazla hatalı deneme yapıldı. Lütfen yeni kod isteyin."};
    if (Api::now() > expiresAt)
        throw Refusal{"Kodun süresi doldu. Lütfen yeni kod isteyin."};
    if (!secrets::equalConstantTime(hash, codeHash(api, purpose, phone, code))) {
        // The failed try is written before the throw. Callers run this outside m_db.transaction,
        // since a rollback caused by the Refusal would undo the count.
        db.exec("UPDATE one_time_codes SET attempts = attempts + 1 WHERE mobilePhone = ? AND purpose = ?",
                {phone, purpose});
        throw Refusal{"Girdiğiniz kod hatalı."};
    }
    // A right code is deleted at once. Callers have to finish their own checks first, because a
    // later refusal would leave the user without a code.
    db.exec("DELETE FROM one_time_codes WHERE mobilePhone = ? AND purpose = ?", {phone, purpose});
}

std::string sendSmsCode(Api& api, const std::string& phone)
{
    std::string code = issueCode(api, phone, "sms", 5, kSmsLifetime);
    api.devPrint("SMS " + phone + ": Kovalen onay kodunuz " + code);
    return code;
}
} // namespace

void Api::mountAccount(httplib::Server& server)
{
    route(server, "POST", "token", Access::Anyone, [this](Call& call) {
        json device = json::parse(call.form.get("device"), nullptr, false);
        if (!device.is_object())
            throw Refusal{"Cihaz bilgisi okunamadı."};
        // A restarted client still sends its current Auth; a returning device sends the token it kept.
        std::string token;
        for (const char* header : {"Auth", "oldToken"}) {
            std::string candidate = call.req.get_header_value(header);
            if (!candidate.empty() && candidate.size() <= 200 &&
                m_db.queryInt("SELECT 1 FROM devices WHERE tokenHash = ?", {secrets::sha256Hex(candidate)})) {
                token = candidate;
                break;
            }
        }
        if (token.empty()) {
            // New tokens are paced per address (one caller made 5,484 rows a second), and devices that have
            // nobody signed in and were not seen for long are forgotten.
            const auto& limits = m_config.accounts;
            auto guard = m_db.lock();
            if (countedInWindow(m_db, "device:address", call.req.remote_addr, limits.newDeviceWindowSeconds) >=
                limits.newDevicesPerAddress)
                throw Refusal{"Bu adresten çok fazla yeni cihaz kaydı yapıldı. Lütfen biraz sonra tekrar deneyin."};
            countInWindow(m_db, "device:address", call.req.remote_addr, limits.newDeviceWindowSeconds);
            m_db.exec("DELETE FROM devices WHERE userID IS NULL AND lastSeen < ?",
                      {now() - limits.unusedDeviceSeconds});
            token = secrets::randomHex(24);
            m_db.exec("INSERT INTO devices (tokenHash, deviceInfo, createdAt, lastSeen) VALUES (?, ?, ?, ?)",
                      {secrets::sha256Hex(token), device.dump(), now(), now()});
        } else {
            m_db.exec("UPDATE devices SET deviceInfo = ?, lastSeen = ? WHERE tokenHash = ?",
                      {device.dump(), now(), secrets::sha256Hex(token)});
        }
        auto userID = m_db.queryInt("SELECT userID FROM devices WHERE tokenHash = ?", {secrets::sha256Hex(token)});
        json userInfo = userID ? userRecord(*userID) : json{{"userGroupID", ""}, {"meta", json::object()}};
        sendJson(call.res, json{{"status", 1},
                                {"Authorization", token},
                                {"userInfo", userInfo},
                                {"loggedIn", userID ? 1 : 0},
                                {"image", {{"size", config().photos.size}, {"quality", config().photos.quality}}}});
    });

    route(server, "POST", "user/login", Access::Anyone, [this](Call& call) {
        if (call.caller.tokenHash.empty())
            throw Refusal{"Cihaz tanınmadı, lütfen uygulamayı yeniden başlatın."};
        std::string phone = requirePhone(call.form.get("mobilePhone"));
        // Guessing is limited per number (from any number of devices) and per device (across numbers).
        const auto& limits = m_config.accounts;
        if (!takeLoginTry(m_db, limits, phone, call.caller.tokenHash))
            throw Refusal{"Çok fazla hatalı giriş denemesi yapıldı. Lütfen " +
                          std::to_string((limits.loginWindowSeconds + 59) / 60) + " dakika sonra tekrar deneyin."};
        std::int64_t userID = 0, confirmed = 0;
        std::string stored;
        {
            auto guard = m_db.lock();
            auto st = m_db.prepare("SELECT id, passwordHash, confirmed FROM users WHERE mobilePhone = ?");
            st.bind(1, phone);
            if (st.step()) {
                userID = st.integer(0);
                stored = st.text(1);
                confirmed = st.integer(2);
            }
        }
        // A missing account costs one verification like any other, so timing does not tell which numbers
        // are registered.
        bool match = secrets::verifyPassword(call.form.get("password"),
                                             stored.empty() ? secrets::standInPasswordHash() : stored);
        if (stored.empty() || !match)
            throw Refusal{"Telefon numarası veya şifre hatalı."};
        {
            auto guard = m_db.lock();
            uncountInWindow(m_db, "login:number", phone);
            uncountInWindow(m_db, "login:device", call.caller.tokenHash);
        }
        // Hashes of earlier versions are replaced while the password is at hand.
        if (secrets::needsRehash(stored))
            m_db.exec("UPDATE users SET passwordHash = ? WHERE id = ?",
                      {secrets::hashPassword(call.form.get("password")), userID});
        if (confirmed == 0)
            throw Refusal{"Telefon numaranız henüz onaylanmadı. Lütfen SMS ile gelen kodu girin.",
                          {{"showPhoneConfirmWindow", 1}}};
        m_db.exec("UPDATE devices SET userID = ?, lastSeen = ? WHERE tokenHash = ?",
                  {userID, now(), call.caller.tokenHash});
        ok(call.res, "Giriş başarılı.", {{"userData", userRecord(userID)}});
    });

    route(server, "POST", "user/register", Access::Anyone, [this](Call& call) {
        std::string phone = requirePhone(call.form.get("mobilePhone"));
        std::int64_t classID = requireId(call.form.get("classID"), "sınıf");
        std::string name = requireName(call.form.get("nameSurname"));
        requireNewPassword(call.form.get("password"), call.form.get("password2"));
        if (!m_db.queryInt("SELECT 1 FROM classes WHERE id = ?", {classID}))
            throw Refusal{"Lütfen geçerli bir sınıf seçin."};
        std::string hash = secrets::hashPassword(call.form.get("password"));
        m_db.transaction([&] {
            auto confirmed = m_db.queryInt("SELECT confirmed FROM users WHERE mobilePhone = ?", {phone});
            if (confirmed && *confirmed == 1)
                throw Refusal{"Bu telefon numarası ile kayıtlı bir hesap var."};
            if (confirmed) {
                // Registering an unconfirmed number again sends its code again, but keeps the first
                // registration's password and details: otherwise anyone could register a number that
                // someone else is about to confirm and sign in with their own password afterwards.
            } else {
                // New students start with three welcome credits.
                m_db.exec(
                    "INSERT INTO users (mobilePhone, nameSurname, passwordHash, groupID, classID, credits, createdAt) "
                    "VALUES (?, ?, ?, '3', ?, 3, ?)",
                    {phone, name, hash, classID, now()});
            }
        });
        sendSmsCode(*this, phone);
        ok(call.res, "Kaydınız alındı. Telefonunuza gönderilen 5 haneli kodu girerek hesabınızı onaylayın.");
    });

    route(server, "POST", "user/register/sms/request", Access::Anyone, [this](Call& call) {
        std::string phone = requirePhone(call.form.get("mobilePhone"));
        auto confirmed = m_db.queryInt("SELECT confirmed FROM users WHERE mobilePhone = ?", {phone});
        if (!confirmed)
            throw Refusal{"Bu telefon numarası ile kayıtlı bir hesap bulunamadı."};
        if (*confirmed == 1)
            throw Refusal{"Bu telefon numarası zaten onaylanmış."};
        sendSmsCode(*this, phone);
        ok(call.res, "Onay kodu telefonunuza gönderildi.");
    });

    route(server, "POST", "user/register/sms/confirm", Access::Anyone, [this](Call& call) {
        std::string phone = requirePhone(call.form.get("mobilePhone"));
        std::string pin = call.form.get("pin");
        if (pin.size() != 5 || pin.find_first_not_of("0123456789") != std::string::npos)
            throw Refusal{"Lütfen 5 haneli kodu girin."};
        if (!m_db.queryInt("SELECT 1 FROM users WHERE mobilePhone = ?", {phone}))
            throw Refusal{"Bu telefon numarası ile kayıtlı bir hesap bulunamadı."};
        checkCode(*this, phone, "sms", pin);
        m_db.exec("UPDATE users SET confirmed = 1 WHERE mobilePhone = ?", {phone});
        ok(call.res, "Telefon numaranız onaylandı.");
    });

    route(server, "POST", "user/password/reset", Access::Anyone, [this](Call& call) {
        std::string phone = requirePhone(call.form.get("mobilePhone"));
        auto confirmed = m_db.queryInt("SELECT confirmed FROM users WHERE mobilePhone = ?", {phone});
        if (!confirmed)
            throw Refusal{"Bu telefon numarası ile kayıtlı bir hesap bulunamadı."};
        if (*confirmed == 0) {
            try {
                sendSmsCode(*this, phone);
            } catch (const Refusal&) {
                // A code sent a moment ago is still valid.
            }
            throw Refusal{"Telefon numaranız henüz onaylanmadı. Lütfen SMS ile gelen kodu girin.",
                          {{"showPhoneConfirmWindow", 1}}};
        }
        std::string pin = issueCode(*this, phone, "reset", 6, kResetLifetime);
        devPrint("SMS " + phone + ": Şifre yenileme bağlantınız kovalen://reset?" + pin + "," + phone);
        ok(call.res, "Şifre yenileme bağlantısı telefonunuza SMS olarak gönderildi.");
    });

    route(server, "POST", "user/password/reset/change", Access::Anyone, [this](Call& call) {
        std::string phone = requirePhone(call.form.get("mobilePhone"));
        std::string pin = call.form.get("pin");
        if (pin.empty() || pin.size() > 10)
            throw Refusal{"Şifre yenileme bağlantısı geçersiz."};
        requireNewPassword(call.form.get("password"), call.form.get("password2"));
        checkCode(*this, phone, "reset", pin);
        m_db.exec("UPDATE users SET passwordHash = ? WHERE mobilePhone = ?",
                  {secrets::hashPassword(call.form.get("password")), phone});
        // Whoever knew the old password is signed out everywhere but on the device that reset it.
        if (auto userID = m_db.queryInt("SELECT id FROM users WHERE mobilePhone = ?", {phone})) {
            m_db.exec("UPDATE devices SET userID = NULL WHERE userID = ? AND tokenHash <> ?",
                      {*userID, call.caller.tokenHash});
            m_db.exec("UPDATE push_players SET userID = NULL WHERE userID = ?", {*userID});
        }
        ok(call.res, "Şifreniz değiştirildi. Yeni şifrenizle giriş yapabilirsiniz.");
    });

    route(server, "POST", "user/password/change", Access::SignedIn, [this](Call& call) {
        requireNewPassword(call.form.get("password"), call.form.get("password2"));
        m_db.exec("UPDATE users SET passwordHash = ? WHERE id = ?",
                  {secrets::hashPassword(call.form.get("password")), *call.caller.userID});
        ok(call.res, "Şifreniz değiştirildi.");
    });

    route(server, "POST", "user/profile/change", Access::SignedIn, [this](Call& call) {
        const auto& f = call.form;
        std::int64_t user = *call.caller.userID;
        // Only the keys that were sent change; the payment screen sends just two of them.
        m_db.transaction([&] {
            if (f.has("nameSurname"))
                m_db.exec("UPDATE users SET nameSurname = ? WHERE id = ?", {requireName(f.get("nameSurname")), user});
            if (f.has("tcKimlik")) {
                std::string tc = f.get("tcKimlik");
                if (!tc.empty() &&
                    (tc.size() != 11 || tc.find_first_not_of("0123456789") != std::string::npos || tc[0] == '0'))
                    throw Refusal{"TC Kimlik No 11 haneli olmalıdır."};
                m_db.exec("UPDATE users SET tcKimlik = ? WHERE id = ?", {tc, user});
            }
            if (!f.get("countyID").empty()) {
                std::int64_t county = requireId(f.get("countyID"), "şehir");
                if (!m_db.queryInt("SELECT 1 FROM counties WHERE id = ?", {county}))
                    throw Refusal{"Lütfen geçerli bir şehir seçin."};
                m_db.exec("UPDATE users SET countyID = ? WHERE id = ?", {county, user});
            }
            if (!f.get("gender").empty()) {
                if (f.get("gender") != "1" && f.get("gender") != "2")
                    throw Refusal{"Lütfen geçerli bir cinsiyet seçin."};
                m_db.exec("UPDATE users SET gender = ? WHERE id = ?", {f.get("gender"), user});
            }
            if (!f.get("classID").empty() && call.caller.group == "3") {
                std::int64_t classID = requireId(f.get("classID"), "sınıf");
                if (!m_db.queryInt("SELECT 1 FROM classes WHERE id = ?", {classID}))
                    throw Refusal{"Lütfen geçerli bir sınıf seçin."};
                m_db.exec("UPDATE users SET classID = ? WHERE id = ?", {classID, user});
            }
        });
        ok(call.res, "Profil bilgileriniz güncellendi.", {{"userData", userRecord(user)}});
    });

    server.Get("/api/user/logout", [this](const httplib::Request& req, httplib::Response& res) {
        if (!consumerPairMatches(req)) {
            res.status = 401;
            refuse(res, "Uygulama doğrulanamadı.");
            return;
        }
        Caller caller = identify(req);
        // A device that is not signed in has nothing to sign out of: the "404" body says so.
        if (!caller.userID)
            return notFound(res);
        m_db.exec("UPDATE devices SET userID = NULL WHERE tokenHash = ?", {caller.tokenHash});
        m_db.exec("UPDATE push_players SET userID = NULL WHERE userID = ?", {*caller.userID});
        ok(res, "Çıkış yapıldı.");
    });

    route(server, "GET", "user/meta/check", Access::SignedIn,
          [this](Call& call) { sendValidatedJson(call.req, call.res, metaRecord(*call.caller.userID)); });

    route(server, "POST", "user/setpushtoken", Access::SignedIn, [this](Call& call) {
        std::string player = call.form.get("pushUserID");
        if (player.empty())
            throw Refusal{"Bildirim kimliği eksik."};
        m_db.exec("INSERT INTO push_players (playerID, userID, pushToken) VALUES (?, ?, ?) "
                  "ON CONFLICT(playerID) DO UPDATE SET userID = excluded.userID, pushToken = excluded.pushToken",
                  {player, *call.caller.userID, call.form.get("pushToken")});
        ok(call.res, "Bildirim kaydı alındı.");
    });
}

} // namespace kv
