/*
 * Finds a readable title for a screen name, first in a fixed table and otherwise by cutting the
 * name into words. The cutting works on UTF-8 bytes, so the two helpers handle the Turkish letters
 * outside ASCII as whole byte sequences.
 */
#include "ui/screenTitle.h"

#include <utility>

namespace kv {

namespace {

bool startsUppercase(std::string_view s)
{
    if (s.empty())
        return false;
    const auto c = static_cast<unsigned char>(s[0]);
    if (c >= 'A' && c <= 'Z')
        return true;
    // The Turkish capitals outside ASCII: Ç Ğ İ Ö Ş Ü (two bytes each in UTF-8).
    for (std::string_view capital : {"Ç", "Ğ", "İ", "Ö", "Ş", "Ü"}) {
        if (s.substr(0, capital.size()) == capital)
            return true;
    }
    return false;
}

std::string capitalised(std::string word)
{
    if (word.empty())
        return word;
    const char first = word[0];
    // Must come before the ASCII range below, which would turn i into a dotless I.
    if (first == 'i')
        return "İ" + word.substr(1);
    if (first >= 'a' && first <= 'z')
        word[0] = static_cast<char>(first - 'a' + 'A');
    for (auto [small, capital] : {std::pair{"ç", "Ç"}, {"ğ", "Ğ"}, {"ö", "Ö"}, {"ş", "Ş"}, {"ü", "Ü"}, {"ı", "I"}}) {
        const std::string_view s = small;
        if (std::string_view(word).substr(0, s.size()) == s)
            return capital + word.substr(s.size());
    }
    return word;
}

// The screens' own titles, spelt as Turkish is written (the analytics names keep to ASCII).
constexpr std::pair<std::string_view, std::string_view> kTitles[] = {
    {"/bildirimler", "Bildirimler"},
    {"/cevapBekleyenSorular", "Cevap Bekleyen Sorular"},
    {"/cevapladigimSorular", "Cevapladığım Sorular"},
    {"/cevaplanmisSorular", "Cevaplanmış Sorular"},
    {"/cozumBekleyenSorular", "Çözüm Bekleyen Sorular"},
    {"/dashboardOgrenci", "Ana Sayfa"},
    {"/dashboardOgretmen", "Ana Sayfa"},
    {"/enİyiler", "En İyiler"},
    {"/girisYap", "Giriş Yap"},
    {"/hakkinda", "Hakkında"},
    {"/iletisim", "İletişim"},
    {"/kayitOl", "Kayıt Ol"},
    {"/krediSayfa", "Kredi Yükle"},
    {"/nasilCalisir", "Nasıl Çalışır"},
    {"/odeme", "Ödeme"},
    {"/profilDuzenle", "Profilim"},
    {"/promosyon", "Promosyon Kodu"},
    {"/smsOnay", "SMS Onayı"},
    {"/soruCevapla", "Soruyu Cevapla"},
    {"/soruDetay", "Soru Detayı"},
    {"/soruGonder", "Soru Gönder"},
    {"/yeniSifreGir", "Yeni Şifre"},
};

} // namespace

std::string titleFromScreenName(std::string_view name)
{
    // The match is exact, slash and case included: "/kayitOl" gives "Kayıt Ol", but "kayitOl"
    // misses the table and is split into "Kayit Ol".
    for (const auto& [screenName, title] : kTitles) {
        if (name == screenName)
            return std::string(title);
    }
    while (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    std::string title, word;
    // Ends the current word and appends it to the title. An empty word is skipped, so separators
    // in a row or at the end add no extra spaces.
    auto flush = [&] {
        if (word.empty())
            return;
        if (!title.empty())
            title += ' ';
        title += capitalised(std::move(word));
        // A moved-from string has no specified content, so it is emptied explicitly before the
        // next word.
        word.clear();
    };
    for (std::size_t i = 0; i < name.size();) {
        if (name[i] == '_' || name[i] == '-' || name[i] == ' ' || name[i] == '/') {
            flush();
            ++i;
            continue;
        }
        // A capital starts a new word: in "yeniBir" the B flushes "yeni". Capitals in a row are
        // therefore split one by one, "SMS" into "S M S".
        if (i > 0 && startsUppercase(name.substr(i)))
            flush();
        const auto c = static_cast<unsigned char>(name[i]);
        // The lead byte tells the character's length. Copying all its bytes at once keeps the
        // capital test from looking into the middle of a letter.
        const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        word += name.substr(i, len);
        i += len;
    }
    flush();
    return title;
}

} // namespace kv
