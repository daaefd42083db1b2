#pragma once
// Writes the whole asset set into a folder: draws the images in parallel, copies the fonts and texts,
// and encodes the start sound. Output is byte-identical from run to run.

#include "manifest.h"

#include <QImage>
#include <QString>

namespace kv::assetgen {

struct GeneratorOptions {
    QString outDir;
    QString sourceDir;  // assets/ of the repository: the text resources
    QString fontDir;    // the Roboto TTFs
    QString fontNotice; // Roboto's copyright notice
    QString licence;    // the Apache 2.0 text
    QString lame;       // MP3 encoder
};

// Returns "" on success, otherwise what went wrong.
[[nodiscard]] QString generate(const QList<ManifestEntry>& manifest, const GeneratorOptions& options);

// Draws one image of the manifest; a null image when nothing draws that path. Texts that did not fit
// their boxes are added to `clipped` when given.
[[nodiscard]] QImage drawImage(const ManifestEntry& entry, QStringList* clipped = nullptr);

} // namespace kv::assetgen
