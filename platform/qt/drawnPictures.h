#pragma once
// Pictures as the first frame drew them, kept on disk as raw pixels so the next start reads them
// instead of decoding. The splash is a JPEG drawn whole at the window's size: decoding and resampling
// it is most of what a start costs past a bare window, while reading the same pixels back is one copy
// from the page cache, and libjpeg's pages are never touched.
//
// One file per picture, named after its path, holding the size it was drawn at and the size and
// modification time of the file it came from: a picture drawn at another size, or changed on disk
// since, is decoded again. A file of the store that is short, long, damaged or someone else's is
// ignored, never read past.

#include <QImage>
#include <QSize>
#include <QString>

namespace kv {

class DrawnPictures {
public:
    explicit DrawnPictures(QString directory);

    // The picture of `source` as stored at exactly `size` (ARGB32 premultiplied), when the source is
    // unchanged since; a null image otherwise.
    [[nodiscard]] QImage load(const QString& source, const QSize& size) const;
    // Keeps `picture` as the one drawing of `source` (any other size stored for it goes, and so do the
    // pictures of files that are no longer there). False when it cannot be written; nothing
    // half-written is ever left under the picture's name.
    bool save(const QString& source, const QImage& picture) const;

    [[nodiscard]] QString fileFor(const QString& source) const;

private:
    void forgetGoneSources() const;

    QString m_directory;
};

} // namespace kv
