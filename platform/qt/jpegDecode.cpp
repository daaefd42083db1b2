#include "platform/qt/jpegDecode.h"

#include <QFile>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace kv {

namespace {

struct ErrorExit {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

// libjpeg's own handler ends the process; this one returns to the caller's setjmp.
[[noreturn]] void leave(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->back, 1);
}

void silence(j_common_ptr, int) {}

// The EXIF orientation in an APP1 marker (1 when there is none or it cannot be read).
int orientationOf(jpeg_decompress_struct& info)
{
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
        if (m->marker != JPEG_APP0 + 1 || m->data_length < 14 || std::memcmp(m->data, "Exif\0\0", 6) != 0)
            continue;
        const JOCTET* tiff = m->data + 6;
        const unsigned size = m->data_length - 6;
        const bool little = tiff[0] == 'I';
        auto u16 = [&](unsigned at) -> unsigned {
            return at + 2 > size ? 0 : little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1];
        };
        auto u32 = [&](unsigned at) -> unsigned {
            return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
        };
        const unsigned ifd = u32(4);
        const unsigned entries = u16(ifd);
        for (unsigned i = 0; i < entries; ++i) {
            const unsigned entry = ifd + 2 + i * 12;
            if (entry + 12 > size)
                break;
            if (u16(entry) == 0x0112)
                return static_cast<int>(u16(entry + 8));
        }
    }
    return 1;
}

// One decoder over one file. Everything with a destructor lives outside the setjmp scope of the callers.
struct Reader {
    jpeg_decompress_struct info{};
    ErrorExit error{};
    std::FILE* file = nullptr;

    explicit Reader(const QString& path) : file(std::fopen(QFile::encodeName(path).constData(), "rb"))
    {
        info.err = jpeg_std_error(&error.manager);
        error.manager.error_exit = leave;
        error.manager.emit_message = silence;
        jpeg_create_decompress(&info);
    }
    ~Reader()
    {
        jpeg_destroy_decompress(&info);
        if (file)
            std::fclose(file);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // The header, and whether the picture is upright. Call inside the caller's setjmp.
    bool readHeader()
    {
        jpeg_stdio_src(&info, file);
        jpeg_save_markers(&info, JPEG_APP0 + 1, 0xffff);
        jpeg_read_header(&info, TRUE);
        return orientationOf(info) == 1;
    }
};

bool startsLikeJpeg(std::FILE* file)
{
    unsigned char head[2] = {};
    const bool jpeg = file && std::fread(head, 1, 2, file) == 2 && head[0] == 0xFF && head[1] == 0xD8;
    if (file)
        std::rewind(file);
    return jpeg;
}

// Source position and weight (of the second sample, out of 256) for each output position, in the
// decoder's own memory pool: nothing that needs a destructor is made after the setjmp.
struct Tap {
    int first, second, weight;
};
Tap* taps(jpeg_decompress_struct& info, int from, int to)
{
    auto* out = static_cast<Tap*>(
        (*info.mem->alloc_large)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, sizeof(Tap) * to));
    for (int i = 0; i < to; ++i) {
        const double at = std::max(0.0, (i + 0.5) * from / to - 0.5);
        const int first = std::min(static_cast<int>(at), from - 1);
        out[i] = {first, std::min(first + 1, from - 1), static_cast<int>((at - first) * 256 + 0.5)};
    }
    return out;
}

// Decodes at the fast fraction and finishes to out's size, two source rows at a time.
void decodeInto(jpeg_decompress_struct& info, QImage& out)
{
    const QSize size = out.size();
    // The smallest fast fraction that still has at least 80% of the pixels asked for, both ways.
    unsigned denominator = 8;
    const auto covers = [&](unsigned d) {
        return info.image_width * 5 >= static_cast<unsigned>(size.width()) * 4 * d &&
               info.image_height * 5 >= static_cast<unsigned>(size.height()) * 4 * d;
    };
    while (denominator > 1 && !covers(denominator))
        denominator /= 2;
    info.scale_num = 1;
    info.scale_denom = denominator;
    info.out_color_space = JCS_EXT_BGRA; // the bytes of an opaque ARGB32 pixel
    jpeg_start_decompress(&info);
    const int width = static_cast<int>(info.output_width), height = static_cast<int>(info.output_height);
    const Tap* columns = taps(info, width, size.width());
    const Tap* rows = taps(info, height, size.height());
    JSAMPARRAY lines = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, width * 4, 2);
    int decoded = -1; // the last source row read, in lines[decoded % 2]
    const auto readUpTo = [&](int row) {
        while (decoded < row) {
            jpeg_read_scanlines(&info, &lines[(decoded + 1) % 2], 1);
            ++decoded;
        }
    };
    for (int y = 0; y < size.height(); ++y) {
        const Tap& ty = rows[y];
        readUpTo(ty.second);
        const auto* top = reinterpret_cast<const std::uint32_t*>(lines[ty.first % 2]);
        const auto* bottom = reinterpret_cast<const std::uint32_t*>(lines[ty.second % 2]);
        auto* dst = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const Tap& tx = columns[x];
            const std::uint32_t a = top[tx.first], b = top[tx.second], c = bottom[tx.first], d = bottom[tx.second];
            std::uint32_t pixel = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const int upper = static_cast<int>((a >> shift) & 0xFF) * (256 - tx.weight) +
                                  static_cast<int>((b >> shift) & 0xFF) * tx.weight;
                const int lower = static_cast<int>((c >> shift) & 0xFF) * (256 - tx.weight) +
                                  static_cast<int>((d >> shift) & 0xFF) * tx.weight;
                const int value = (upper * (256 - ty.weight) + lower * ty.weight + (1 << 15)) >> 16;
                pixel |= static_cast<std::uint32_t>(value) << shift;
            }
            dst[x] = pixel;
        }
    }
    readUpTo(height - 1); // libjpeg ends a decode only after its last row
    jpeg_finish_decompress(&info);
}

} // namespace

std::optional<QSize> uprightJpegSize(const QString& path)
{
    Reader r(path);
    if (!startsLikeJpeg(r.file))
        return std::nullopt;
    if (setjmp(r.error.back))
        return std::nullopt;
    if (!r.readHeader())
        return std::nullopt;
    return QSize(static_cast<int>(r.info.image_width), static_cast<int>(r.info.image_height));
}

QImage decodeJpegAt(const QString& path, const QSize& size)
{
    if (size.isEmpty())
        return {};
    Reader r(path);
    if (!startsLikeJpeg(r.file))
        return {};
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};
    if (setjmp(r.error.back))
        return {};
    if (!r.readHeader())
        return {};
    decodeInto(r.info, out);
    return out;
}

} // namespace kv
