#include "app/imageDownload.h"

#include "app/serviceAccess.h"
#include "platform/platform.h"

#include <algorithm>

#include <sys/stat.h>

namespace kv {

std::optional<std::string> localImageName(const std::string& url, const std::string& marker)
{
    const auto pieces = split(url, marker);
    if (pieces.size() < 2)
        return std::nullopt;
    std::string name = pieces[1];
    std::replace(name.begin(), name.end(), '/', '-');
    // After the replacement no "/" is left, so only these names could still point outside the directory
    // or at it; a NUL would cut the name short and 255 bytes is the longest name a file system keeps.
    if (name.empty() || name == "." || name == ".." || name.size() > 255 || name.find('\0') != std::string::npos)
        return std::nullopt;
    return std::string(kDownloadFolder) + "/" + name;
}

void downloadImage(const std::string& url, const std::string& marker, ImageDone done)
{
    const auto name = localImageName(url, marker);
    if (!name) {
        consoleLine("Resim indirilmedi: geçersiz dosya adı (" + marker + ")");
        if (done)
            done(std::nullopt);
        return;
    }
    auto& files = *platform().files;
    // Made private like the temporary directory itself; one that exists already is used as it is.
    ::mkdir(files.path(kDownloadFolder, BaseDir::Temporary).c_str(), 0700);
    const std::string path = files.path(*name, BaseDir::Temporary);
    if (fileExists(*name, files.dir(BaseDir::Temporary))) {
        if (done)
            done(path);
        return;
    }
    platform().http->download(url, path, [done = std::move(done), path, name = *name](const HttpResponse& r) {
        const bool ok = !r.networkError && r.status >= 200 && r.status < 300;
        if (!ok)
            consoleLine("Resim indirilemedi: " + name + (r.errorText.empty() ? "" : " (" + r.errorText + ")"));
        if (done)
            done(ok ? std::optional<std::string>(path) : std::nullopt);
    });
}

struct DownloadQueue::State {
    struct Item {
        std::string url, marker;
        ImageDone done;
    };
    std::deque<Item> items;
    bool busy = false;
    bool stopped = false;
    bool alive = true;
};

DownloadQueue::DownloadQueue() : m(std::make_shared<State>()) {}

DownloadQueue::~DownloadQueue()
{
    m->alive = false;
    m->items.clear();
}

void DownloadQueue::add(std::string url, std::string marker, ImageDone done)
{
    if (m->stopped)
        return;
    m->items.push_back({std::move(url), std::move(marker), std::move(done)});
    if (!m->busy)
        startNext();
}

std::size_t DownloadQueue::pending() const
{
    return m->items.size();
}

bool DownloadQueue::isStopped() const
{
    return m->stopped;
}

void DownloadQueue::startNext()
{
    // Cached and refused images finish at once; loop over them instead of recursing.
    while (!m->busy && !m->stopped && !m->items.empty()) {
        auto item = std::move(m->items.front());
        m->items.pop_front();
        if (!localImageName(item.url, item.marker)) {
            downloadImage(item.url, item.marker, {}); // writes the refusal to the console
            continue;
        }
        m->busy = true;
        // Whether the download finished before downloadImage returned (a cached file): then the loop
        // goes on here; otherwise the completion starts the next one itself.
        auto sync = std::make_shared<std::pair<bool, bool>>(true, false); // {inLoop, finishedInLoop}
        std::weak_ptr<State> weak = m;
        downloadImage(item.url, item.marker,
                      [this, weak, sync, done = std::move(item.done)](const std::optional<std::string>& path) {
                          const auto state = weak.lock();
                          if (!state || !state->alive)
                              return;
                          state->busy = false;
                          if (!path)
                              state->stopped = true;
                          if (done)
                              done(path);
                          if (sync->first)
                              sync->second = true;
                          else if (state->alive)
                              startNext();
                      });
        sync->first = false;
        if (!sync->second)
            return;
    }
}

} // namespace kv
