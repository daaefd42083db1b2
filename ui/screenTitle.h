#pragma once
// A screen's title for assistive technology, from its analytics name: the screens' titles as Turkish is
// written ("/cevaplanmisSorular" is "Cevaplanmış Sorular"); a name not in the table is split into its
// words ("/yeniBirSayfa" reads "Yeni Bir Sayfa"; a leading i capitalises to İ).

#include <string>
#include <string_view>

namespace kv {

[[nodiscard]] std::string titleFromScreenName(std::string_view analyticsName);

} // namespace kv
