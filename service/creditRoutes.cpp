// Credit offers, card purchases through the bank verification page, and prepaid codes.
#include "api.h"
#include "requestKeys.h"
#include "secrets.h"

#include <regex>

namespace kv {

using nlohmann::json;

namespace {
// Adds the digits from the right, counting each second one double, and accepts a sum divisible by
// ten: "59" gives 9 + (10 - 9) = 10 and passes. It does not check its input, and an empty string
// sums to 0 and passes too, so the caller has to rule out both non-digits and wrong lengths.
bool luhnValid(const std::string& digits)
{
    int sum = 0;
    bool doubled = false;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        int d = *it - '0';
        // The assignment inside the condition runs only when doubled is true, so the other digits
        // stay as they are. Taking 9 off a two-digit product equals adding its digits: 7 becomes
        // 14, then 5, which is 1 + 4.
        if (doubled && (d *= 2) > 9)
            d -= 9;
        sum += d;
        doubled = !doubled;
    }
    return sum % 10 == 0;
}

// False for an empty string, a sign or a space. The callers rely on that before std::stoi, which
// would otherwise throw its own exception instead of a Refusal.
bool allDigits(const std::string& s)
{
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// Checks the card fields for plausibility; nothing of them is stored or printed.
void requireCard(const FormBody& f)
{
    std::string number;
    // Only spaces and hyphens are dropped; a letter or other sign stays in number and makes
    // allDigits refuse it below.
    for (char c : f.get("cardNumber"))
        if (c != ' ' && c != '-')
            number += c;
    if (f.get("cardHolder").find_first_not_of(' ') == std::string::npos)
        throw Refusal{"Lütfen kart sahibinin adını girin."};
    // The order matters: luhnValid is reached only with 13 to 19 plain digits.
    if (!allDigits(number) || number.size() < 13 || number.size() > 19 || !luhnValid(number))
        throw Refusal{"Kart numarası geçersiz."};
    std::string month = f.get("cardMonth"), year = f.get("cardYear"), cvc = f.get("cardCvc");
    // The length test comes before std::stoi, so a long run of digits is refused rather than
    // overflowing. Both "7" and "07" pass, "00" and "13" do not.
    if (!allDigits(month) || month.size() > 2 || std::stoi(month) < 1 || std::stoi(month) > 12)
        throw Refusal{"Son kullanma ayı geçersiz."};
    if (!allDigits(year) || (year.size() != 2 && year.size() != 4))
        throw Refusal{"Son kullanma yılı geçersiz."};
    int fullYear = year.size() == 2 ? 2000 + std::stoi(year) : std::stoi(year);
    std::time_t t = static_cast<std::time_t>(Api::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    // Both dates become a count of months, so the card still passes in its last month. In May 2026
    // the right side is 2026 * 12 + 5 = 24317: a card of 05/26 gives 24317 and passes, 04/26 gives
    // 24316 and is refused. tm_year counts from 1900 and tm_mon from 0, hence the additions; the
    // current month is taken in UTC.
    if (fullYear * 12 + std::stoi(month) < (tm.tm_year + 1900) * 12 + tm.tm_mon + 1)
        throw Refusal{"Kartınızın süresi dolmuş."};
    if (!allDigits(cvc) || cvc.size() < 3 || cvc.size() > 4)
        throw Refusal{"Güvenlik kodu geçersiz."};
}

// Each character is replaced on its own, so the ampersands of the added entities are not escaped
// again. The result fits element text and double-quoted attributes; the bytes of UTF-8 letters
// pass unchanged.
std::string htmlEscape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}
} // namespace

void Api::mountCredits(httplib::Server& server)
{
    route(server, "GET", "credit/package/list", Access::SignedIn, [this](Call& call) {
        json promotions = json::array(), packages = json::array();
        {
            auto guard = m_db.lock();
            auto st = m_db.prepare("SELECT id, name, credit, price, imagePath, image2Path, isPromotion FROM "
                                   "credit_packages ORDER BY sortOrder, id");
            // Both lists keep the order of the query, with id deciding between equal sortOrder
            // values; a nonzero isPromotion sends the offer to promotions.
            while (st.step()) {
                json offer{{"creditPackageID", std::to_string(st.integer(0))},
                           {"name", st.text(1)},
                           {"credit", st.integer(2)},
                           {"price", st.text(3)},
                           {"image", m_media.url(st.text(4))},
                           {"image2", m_media.url(st.text(5))}};
                (st.integer(6) ? promotions : packages).push_back(offer);
            }
        }
        // One empty list is still sent as an empty array; only when both are empty is the answer
        // "not found".
        if (promotions.empty() && packages.empty())
            return notFound(call.res);
        ok(call.res, "", {{"promotions", promotions}, {"packages", packages}});
    });

    route(server, "POST", R"(credit/package/buy/([^/]+))", Access::Student, [this](Call& call) {
        std::int64_t package = requireId(call.pathId(), "paket");
        auto name = m_db.queryText("SELECT name FROM credit_packages WHERE id = ?", {package});
        if (!name)
            throw Refusal{"Bu paket bulunamadı."};
        // Checked before the payment row is inserted, so a refused card leaves no pending payment
        // behind.
        requireCard(call.form);
        // The bank route finds the payment by this value alone and matches exactly 32 lowercase
        // hex digits, so the form of the value and that pattern must change together.
        std::string checkID = secrets::randomHex(16);
        m_db.exec("INSERT INTO payments (checkID, userID, packageID, state, createdAt) VALUES (?, ?, ?, 'pending', ?)",
                  {checkID, *call.caller.userID, package, now()});
        std::string price = m_db.queryText("SELECT price FROM credit_packages WHERE id = ?", {package}).value_or("");
        // Used only for the message; the bank handler reads the package's credit itself when it
        // settles the payment.
        std::string credit = m_db.queryText("SELECT credit FROM credit_packages WHERE id = ?", {package}).value_or("");
        std::string action = m_config.baseUrl() + "/bank/3d/" + checkID;
        std::string html =
            "<!DOCTYPE html><html lang=\"tr\"><head><meta charset=\"utf-8\">"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>3D Secure Doğrulama</title>"
            "<style>body{font-family:Roboto,sans-serif;background:#f2f4f5;margin:0;padding:24px}"
            ".card{background:#fff;border-radius:12px;padding:24px;max-width:420px;margin:auto}"
            "h1{color:#01aaad;font-size:22px}button{font-size:18px;padding:12px "
            "24px;border:0;border-radius:8px;margin:8px}"
            ".ok{background:#28b7af;color:#fff}.no{background:#ddd}</style></head><body><div class=\"card\">"
            "<h1>Kovalen Bankası Güvenli Ödeme</h1><p>Paket: <b>" +
            htmlEscape(*name) + "</b></p><p>Tutar: <b>" + htmlEscape(price) +
            "</b></p><p>Bu ödemeyi onaylıyor musunuz?</p>"
            "<form method=\"post\" action=\"" +
            action +
            "\">"
            "<button class=\"ok\" name=\"decision\" value=\"confirm\" type=\"submit\">Onayla</button>"
            "<button class=\"no\" name=\"decision\" value=\"cancel\" type=\"submit\">İptal</button>"
            "</form></div></body></html>";
        // The message is for the moment the bank confirms: the client tells it then, never before.
        ok(call.res, "Hesabınıza " + credit + " kredi yüklendi.", {{"htmlData", html}, {"checkID", checkID}});
    });

    // The bank page posts here; the answer is a redirect whose URL tells the client how it ended.
    server.Post(R"(/bank/3d/([0-9a-f]{32}))", [this](const httplib::Request& req, httplib::Response& res) {
        std::string checkID = req.matches[1];
        auto form = FormBody::parse(req.body);
        // Anything but "confirm", a body that cannot be parsed included, counts as a cancel.
        bool confirm = form && form->get("decision") == "confirm";
        // Stays so for a cancel and when no pending payment has this checkID.
        std::string outcome = "zorvex:close";
        // The lookup of the pending row and its change of state share one transaction, so two
        // posts of the same page cannot both find it pending. The early return inside commits
        // without having changed anything.
        m_db.transaction([&] {
            auto st =
                m_db.prepare("SELECT p.userID, c.credit FROM payments p JOIN credit_packages c ON c.id = p.packageID "
                             "WHERE p.checkID = ? AND p.state = 'pending'");
            st.bind(1, checkID);
            if (!st.step())
                return;
            std::int64_t user = st.integer(0), credit = st.integer(1);
            // A payment is settled once: a second post of the same page credits nothing.
            m_db.exec("UPDATE payments SET state = ? WHERE checkID = ?", {confirm ? "paid" : "cancelled", checkID});
            if (confirm) {
                m_db.exec("UPDATE users SET credits = credits + ? WHERE id = ?", {credit, user});
                outcome = "zorvex:success";
            }
        });
        // Status 303 makes the browser fetch the result with GET, which is the method the route
        // below answers.
        res.set_redirect(m_config.baseUrl() + "/bank/result/" + outcome, 303);
    });
    server.Get(R"(/bank/result/(zorvex:(success|close)))", [](const httplib::Request& req, httplib::Response& res) {
        // Group 1 is the whole outcome and group 2 the word after the colon. The page only shows
        // what the URL says and changes no data.
        bool success = req.matches[2] == "success";
        res.set_content(std::string("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><p>") +
                            (success ? "Ödemeniz onaylandı." : "Ödeme iptal edildi.") + "</p></body></html>",
                        "text/html; charset=utf-8");
    });

    route(server, "POST", "credit/useprepaidcard", Access::Student, [this](Call& call) {
        std::string code = call.form.get("cardNumber");
        // The whole code must match, hyphens included, because the lookup below uses it exactly as
        // typed. Being static, the pattern is compiled once.
        static const std::regex shape("[0-9]{4}-[0-9]{4}-[0-9]{4}-[0-9]{4}");
        if (!std::regex_match(code, shape))
            throw Refusal{"Promosyon kodu 16 haneli olmalıdır."};
        std::int64_t user = *call.caller.userID;
        // A repeat of a code that was credited gets the first answer: the code is used by now, and the
        // person should read that the credits came, not that the code was used before.
        const std::string key = requiredRequestKey(call);
        if (auto kept = keptAnswerOf(user, "credit/useprepaidcard", key))
            return answerRepeat(call, "credit/useprepaidcard", *kept);
        std::optional<json> repeat;
        json answer;
        m_db.transaction([&] {
            // Two requests with the same key can both miss the lookup above. The transaction lets
            // them in one at a time, so the second finds the first one's answer here and credits
            // nothing.
            if ((repeat = requestKeys::keptAnswer(m_db, user, "credit/useprepaidcard", key)))
                return; // the same code, credited meanwhile
            auto st = m_db.prepare("SELECT credit, usedBy FROM prepaid_codes WHERE code = ?");
            st.bind(1, code);
            // A Refusal thrown here rolls the transaction back and keeps no answer under the key,
            // so only a credited code is ever replayed.
            if (!st.step())
                throw Refusal{"Promosyon kodu geçersiz."};
            if (!st.isNull(1))
                throw Refusal{"Bu promosyon kodu daha önce kullanılmış."};
            std::int64_t amount = st.integer(0);
            // Marking the code, adding the credits and keeping the answer commit together or not
            // at all; a code cannot end up used without its credits.
            m_db.exec("UPDATE prepaid_codes SET usedBy = ?, usedAt = ? WHERE code = ?", {user, now(), code});
            m_db.exec("UPDATE users SET credits = credits + ? WHERE id = ?", {amount, user});
            answer = okBody("Hesabınıza " + std::to_string(amount) + " kredi yüklendi.");
            requestKeys::keep(m_db, user, "credit/useprepaidcard", key, answer, now());
        });
        // The reply is sent only after the commit, so the client never reads of credits that were
        // rolled back.
        if (repeat)
            return answerRepeat(call, "credit/useprepaidcard", *repeat);
        sendJson(call.res, answer);
    });
}

} // namespace kv
