#pragma once
// The short two-note chime played when a voice recording starts, as 16-bit mono PCM in a WAV container.

#include <QByteArray>

namespace kv::assetgen {

[[nodiscard]] QByteArray chimeWav();

} // namespace kv::assetgen
