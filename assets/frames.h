#pragma once
// Frame tables of the sprite sheets in the asset set, for the screens that cut frames out of them.
// Frames are numbered from 1 in the order the animations and switches use; rectangles are in sheet pixels.
// assets/manifest.json carries the same tables; the asset tests keep the two and the drawn sheets in step.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace kv::frames {

struct FrameRect {
    int x, y, w, h;
    friend constexpr bool operator==(const FrameRect&, const FrameRect&) = default;
};

struct FrameName {
    std::string_view name;
    int index; // 1-based
};

// A run of frames played in order; loops 0 means "until stopped".
struct Sequence {
    std::string_view name;
    int start; // 1-based first frame
    int count;
    int timeMs; // one full pass
    int loops;
};

struct SheetTable {
    std::string_view path; // relative to the asset folder
    int width, height;
    std::span<const FrameRect> frames;
    std::span<const FrameName> names;
    std::span<const Sequence> sequences;
};

namespace detail {
inline constexpr auto kLoadingFrames = [] {
    std::array<FrameRect, 31> f{};
    for (int k = 0; k < 31; ++k)
        f[k] = {1 + 102 * (k % 5), 1 + 100 * (k / 5), 101, 99};
    return f;
}();
inline constexpr Sequence kLoadingSequences[] = {{"loading", 1, 31, 1000, 0}};

inline constexpr FrameRect kSesBtnFrames[] = {
    {1, 1, 176, 176}, {179, 1, 176, 176}, {357, 1, 176, 176}, {535, 1, 176, 176}};
inline constexpr FrameName kSesBtnNames[] = {
    {"playBtn", 1}, {"recordBtnHoverOff", 2}, {"recordBtnHoverOn", 3}, {"stopBtn", 4}};

// The last frame repeats the first so the loop closes on the resting picture.
inline constexpr auto kRecordAnimFrames = [] {
    std::array<FrameRect, 60> f{};
    for (int k = 0; k < 59; ++k)
        f[k] = {1 + 284 * (k % 7), 1 + 125 * (k / 7), 282, 123};
    f[59] = f[0];
    return f;
}();
inline constexpr auto kRecordAnimNameText = [] {
    std::array<std::array<char, 14>, 60> n{};
    for (int k = 1; k <= 60; ++k) {
        constexpr std::string_view stem = "recordAnim";
        for (std::size_t i = 0; i < stem.size(); ++i)
            n[k - 1][i] = stem[i];
        n[k - 1][10] = char('0' + k / 1000);
        n[k - 1][11] = char('0' + k / 100 % 10);
        n[k - 1][12] = char('0' + k / 10 % 10);
        n[k - 1][13] = char('0' + k % 10);
    }
    return n;
}();
inline constexpr auto kRecordAnimNames = [] {
    std::array<FrameName, 60> n{};
    for (int k = 0; k < 60; ++k)
        n[k] = {std::string_view(kRecordAnimNameText[k].data(), 14), k + 1};
    return n;
}();
inline constexpr Sequence kRecordAnimSequences[] = {{"anim", 1, 60, 1000, 999}};

inline constexpr FrameRect kPlayPauseFrames[] = {{1, 1, 180, 180}, {183, 1, 180, 180}};
inline constexpr FrameName kPlayPauseNames[] = {{"pauseBtn", 1}, {"playBtn2", 2}};
inline constexpr Sequence kPlayPauseSequences[] = {{"play", 2, 1, 0, 0}, {"pause", 1, 1, 0, 0}};

inline constexpr FrameRect kDetailTabFrames[] = {
    {0, 0, 364, 106}, {366, 0, 364, 106}, {0, 107, 364, 106}, {366, 107, 364, 106}};
inline constexpr FrameName kDetailTabNames[] = {
    {"soruBtnOn", 1}, {"soruBtnOff", 2}, {"cevapBtnOn", 3}, {"cevapBtnOff", 4}};

inline constexpr FrameRect kTermsSwitchFrames[] = {{0, 0, 540, 42}, {0, 50, 540, 42}};
inline constexpr FrameRect kContractSwitchFrames[] = {{0, 0, 590, 42}, {0, 50, 590, 42}};
inline constexpr FrameName kSwitchNames[] = {{"off", 1}, {"on", 2}};
} // namespace detail

inline constexpr SheetTable kLoadingSheet{"images/loadingSheet.png", 512, 1024,
                                          detail::kLoadingFrames,    {},  detail::kLoadingSequences};
inline constexpr SheetTable kSesBtn{
    "sesKaydetDialog/sprite/sesBtn.png", 712, 178, detail::kSesBtnFrames, detail::kSesBtnNames, {}};
inline constexpr SheetTable kRecordAnim{"sesKaydetDialog/sprite/recordAnim.png",
                                        1988,
                                        1125,
                                        detail::kRecordAnimFrames,
                                        detail::kRecordAnimNames,
                                        detail::kRecordAnimSequences};
inline constexpr SheetTable kPlayPauseBtn{
    "images/sprite/playPauseBtn.png", 364, 182, detail::kPlayPauseFrames, detail::kPlayPauseNames,
    detail::kPlayPauseSequences};
inline constexpr SheetTable kDetailTabs{
    "images/soruDetaySayfa/sprite.png", 730, 213, detail::kDetailTabFrames, detail::kDetailTabNames, {}};
inline constexpr SheetTable kTermsSwitch{
    "images/kullanimSozlesmesiSprite.png", 540, 100, detail::kTermsSwitchFrames, detail::kSwitchNames, {}};
inline constexpr SheetTable kContractSwitch{"images/odemeSayfa/kullanimSozlesmesiSprite.png",
                                            590,
                                            100,
                                            detail::kContractSwitchFrames,
                                            detail::kSwitchNames,
                                            {}};

inline constexpr SheetTable kAllSheets[] = {kLoadingSheet, kSesBtn,      kRecordAnim,    kPlayPauseBtn,
                                            kDetailTabs,   kTermsSwitch, kContractSwitch};

// 1-based frame number of a named frame, or 0 when the sheet has no frame of that name.
[[nodiscard]] constexpr int getFrameIndex(const SheetTable& sheet, std::string_view name)
{
    for (const FrameName& n : sheet.names)
        if (n.name == name)
            return n.index;
    return 0;
}

[[nodiscard]] constexpr const SheetTable* sheetFor(std::string_view path)
{
    for (const SheetTable& s : kAllSheets)
        if (s.path == path)
            return &s;
    return nullptr;
}

static_assert(getFrameIndex(kRecordAnim, "recordAnim0060") == 60);
static_assert(kRecordAnim.frames[7] == FrameRect{1, 126, 282, 123});
static_assert(kRecordAnim.frames[58] == FrameRect{569, 1001, 282, 123});

} // namespace kv::frames
