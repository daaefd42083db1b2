#pragma once
// Decoded images for painting, in two levels: the file as decoded (checked against the file's size and
// modification time, so a photo written again under the same name shows its new picture) and
// pre-scaled copies keyed by path, source rect and device size, so an unchanged image is never
// rescaled from frame to frame. A file that cannot be read gives a placeholder (light grey with a
// cross) and one console line per path.

#include <QHash>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include "platform/qt/fileStamp.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kv {

class Console;
class DrawnPictures;

class ImageCache {
public:
    // The scaled copies' budget: a few screens' worth at DPR 2 (a full-screen picture is about 15 MB).
    explicit ImageCache(Console* console, std::int64_t maxScaledBytes = 32ll << 20);

    // The whole decoded file, or a null image when it cannot be read (reported once). `mutableFile`
    // files (documents and temporary directories) are checked for changes on each call.
    [[nodiscard]] const QImage& source(const QString& path, bool mutableFile);
    // The source rect of the file scaled to exactly deviceSize; nullptr when the file cannot be read.
    [[nodiscard]] const QImage* scaled(const QString& path, bool mutableFile, const QRect& sourceRect,
                                       const QSize& deviceSize);
    // The same picture made afresh and not kept, for a caller that keeps what it draws from it (a
    // masked thumbnail); a null image when the file cannot be read.
    [[nodiscard]] QImage scaledCopy(const QString& path, bool mutableFile, const QRect& sourceRect,
                                    const QSize& deviceSize);
    // Changes when a mutable file is written again (checked as source() checks it).
    [[nodiscard]] std::uint64_t version(const QString& path, bool mutableFile);
    [[nodiscard]] static QImage placeholder(const QSize& size);

    // A zoomable picture: the file decoded once at decodeSize (never above the file's own size, aspect
    // kept) and a copy at half that size, so every scale between is drawn from the nearer of two
    // pictures instead of a rescale per frame. nullptr when the file cannot be read. The last few are kept.
    struct Zoomable {
        QImage full, half;
        std::uint64_t version = 0;
        QSize requested;
    };
    [[nodiscard]] const Zoomable* zoomable(const QString& path, bool mutableFile, const QSize& decodeSize);
    [[nodiscard]] std::uint64_t zoomableDecodes() const { return m_zoomableDecodes; }

    // Pictures drawn whole before saveStartPictures() are read from `store` when it holds them at that
    // size, and otherwise decoded and put there by saveStartPictures(), which ends the storing: only
    // what the first frame shows is worth keeping for the next start. A picture saved is then drawn
    // from the store's copy too, which leaves the heap.
    void useStartPictures(std::shared_ptr<const DrawnPictures> store);
    void saveStartPictures();

    [[nodiscard]] int scaledCount() const { return static_cast<int>(m_scaled.size()); }
    [[nodiscard]] std::uint64_t rescaleCount() const { return m_rescales; }

private:
    struct Source {
        QImage image;
        FileStamp stamp; // mutable files only
        std::uint64_t version = 0;
        bool decoded = false; // false: known (and stat'ed) but only ever decoded straight to a scaled size
    };
    struct ScaledKey {
        QString path;
        QRect source;
        QSize size;
        friend bool operator==(const ScaledKey&, const ScaledKey&) = default;
    };
    friend size_t qHash(const ScaledKey& k, size_t seed)
    {
        return qHashMulti(seed, k.path, k.source.x(), k.source.y(), k.source.width(), k.source.height(), k.size.width(),
                          k.size.height());
    }
    struct Scaled {
        QImage image;
        std::uint64_t version = 0;
    };

    // The entry of a file, renewed (new version, not decoded) when a mutable file changed on disk.
    Source& entry(const QString& path, bool mutableFile);
    void settle(const QString& path, Source& s, QImage image);
    [[nodiscard]] QImage make(const QString& path, bool mutableFile, Source& s, const QRect& sourceRect,
                              const QSize& deviceSize);
    [[nodiscard]] static QImage decodeAt(const QString& path, const QSize& deviceSize);

    Console* m_console;
    std::int64_t m_maxScaledBytes;
    std::int64_t m_scaledBytes = 0;
    std::uint64_t m_nextVersion = 1;
    std::uint64_t m_rescales = 0;
    QHash<QString, Source> m_sources;
    QHash<ScaledKey, Scaled> m_scaled;
    std::vector<std::pair<QString, Zoomable>> m_zoomables; // most recent last
    std::uint64_t m_zoomableDecodes = 0;
    std::set<std::string> m_reported;
    std::shared_ptr<const DrawnPictures> m_startPictures;
    std::vector<ScaledKey> m_unsavedStartPictures;
};

} // namespace kv
