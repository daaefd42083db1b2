/*
 * Builds a whole WAV file in memory. The notes are summed as doubles, then faded and turned into
 * 16-bit samples, and only then is the header written, because its size fields depend on the
 * finished samples.
 */
#include "chime.h"

#include <QtEndian>
#include <QtMath>

#include <vector>

namespace kv::assetgen {
namespace {

constexpr int kRate = 44100;

struct Note {
    double startS, hz, lengthS;
};

void appendLe32(QByteArray& b, quint32 v)
{
    // WAV numbers are little-endian; converting first keeps the byte copy right on any host.
    const quint32 le = qToLittleEndian(v);
    b.append(reinterpret_cast<const char*>(&le), 4);
}

void appendLe16(QByteArray& b, quint16 v)
{
    const quint16 le = qToLittleEndian(v);
    b.append(reinterpret_cast<const char*>(&le), 2);
}

} // namespace

QByteArray chimeWav()
{
    // E5 then A5, a rising fourth: bright enough to say "recording starts" without startling.
    const Note notes[] = {{0.0, 659.25, 0.30}, {0.11, 880.0, 0.34}};
    const int total = int(0.46 * kRate);
    std::vector<double> mix(total, 0.0);
    for (const Note& n : notes) {
        const int first = int(n.startS * kRate);
        const int count = int(n.lengthS * kRate);
        // The second bound keeps a note that outlasts the mix from writing past its end.
        for (int i = 0; i < count && first + i < total; ++i) {
            const double t = double(i) / kRate;
            const double attack = qMin(1.0, t / 0.006);
            const double decay = std::exp(-t * 9.0);
            const double tone = std::sin(2 * M_PI * n.hz * t) + 0.25 * std::sin(4 * M_PI * n.hz * t) +
                                0.08 * std::sin(6 * M_PI * n.hz * t);
            // Added, not assigned, because the notes overlap from 0.11 s to 0.30 s. Each peaks
            // below 0.32 * 1.33 = 0.43, so their sum stays under 1.
            mix[first + i] += 0.32 * attack * decay * tone;
        }
    }
    QByteArray pcm;
    pcm.reserve(total * 2);
    for (int i = 0; i < total; ++i) {
        const double tail = qMin(1.0, double(total - i) / (0.02 * kRate)); // no click at the cut
        appendLe16(pcm, quint16(qint16(qBound(-1.0, mix[i] * tail, 1.0) * 32767)));
    }
    QByteArray wav("RIFF");
    // 36 is the header after this field: 4 for WAVE, 24 for the fmt chunk, 8 for the data chunk's
    // head.
    appendLe32(wav, 36 + quint32(pcm.size()));
    wav.append("WAVEfmt ");
    appendLe32(wav, 16);
    appendLe16(wav, 1); // PCM
    appendLe16(wav, 1); // mono
    appendLe32(wav, kRate);
    appendLe32(wav, kRate * 2);
    appendLe16(wav, 2);
    appendLe16(wav, 16);
    wav.append("data");
    appendLe32(wav, quint32(pcm.size()));
    wav.append(pcm);
    return wav;
}

} // namespace kv::assetgen
