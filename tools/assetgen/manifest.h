#pragma once
// The asset manifest: every resource the client loads, with its pixel size and what it shows.

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

namespace kv::assetgen {

struct ManifestEntry {
    QString path; // relative to the asset folder
    QString kind; // image, font, licence, sound, text
    QSize size;   // images only
    QString depicts;
    QString source;      // fonts: file name in the Roboto folder
    QList<QRect> frames; // sprite sheets only, in frame order
};

// Reads the manifest; on failure returns an empty list and sets *error.
[[nodiscard]] QList<ManifestEntry> loadManifest(const QString& file, QString* error);

} // namespace kv::assetgen
