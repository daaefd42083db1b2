#pragma once
// One picture of every image in a generated asset set, each with its path, for looking the set over.

#include "manifest.h"

#include <QString>

namespace kv::assetgen {

// Returns "" on success, otherwise what went wrong (a missing or unreadable image is named).
[[nodiscard]] QString writeContactSheet(const QList<ManifestEntry>& manifest, const QString& assetDir,
                                        const QString& outFile);

} // namespace kv::assetgen
