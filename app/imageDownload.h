#pragma once
// Image downloads into the folder "indirilen" of the temporary directory, which is the image cache: an
// image is fetched once per local name. The folder keeps the service's names apart from the files the
// app writes itself (question photos, recordings), so no name the service picks can replace one of them. The local name is the text after the first folder marker of the URL up to the next one,
// with "/" replaced by "-". A name that would be empty, "." or "..", or would not be a plain file name,
// is refused (a console line, nothing fetched).

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kv {

// The cache folder, under the temporary directory.
inline constexpr const char* kDownloadFolder = "indirilen";

// Folder markers the service puts into its image URLs.
inline constexpr const char* kMarkerQuestion = "question/";
inline constexpr const char* kMarkerAnswer = "answer/";
inline constexpr const char* kMarkerCompetition = "competition/";
inline constexpr const char* kMarkerCreditPackages = "creditpackages/";

// The local name for url and marker, relative to the temporary directory ("indirilen/05-photo.jpg"), or
// nothing when the rule gives no safe name.
[[nodiscard]] std::optional<std::string> localImageName(const std::string& url, const std::string& marker);

// done gets the absolute path of the local file, or nothing when it was refused or the download failed.
using ImageDone = std::function<void(const std::optional<std::string>& path)>;

// A cached file is handed back at once (before downloadImage returns, without a request); otherwise the
// URL is fetched without the service headers.
void downloadImage(const std::string& url, const std::string& marker, ImageDone done);

// Downloads one after another: the next starts when the previous has ended. A failed download ends the
// queue: the remaining images are not fetched (their callbacks are not called). Refused names are skipped.
// The queue must outlive its downloads; destroying it drops the pending ones.
class DownloadQueue {
public:
    DownloadQueue();
    ~DownloadQueue();
    DownloadQueue(const DownloadQueue&) = delete;
    DownloadQueue& operator=(const DownloadQueue&) = delete;

    void add(std::string url, std::string marker, ImageDone done);
    [[nodiscard]] std::size_t pending() const;
    [[nodiscard]] bool isStopped() const;

private:
    struct State;
    void startNext();
    std::shared_ptr<State> m;
};

} // namespace kv
