#include "platform/qt/jpegDecode.h"
#include "platform/qt/jpegHeader.h"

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

// The EXIF orientation of a decoder's saved APP1 markers (1 when there is none).
int orientationOf(jpeg_decompress_struct& info)
{
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1)
            if (const auto o = exifOrientation(m->data, m->data_length))
                return *o;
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

// p and q mixed, q weighing `weight` of 256: two channels at a time in the halves of a 32-bit word.
inline std::uint32_t blend(std::uint32_t p, std::uint32_t q, int weight)
{
    const auto w = static_cast<std::uint32_t>(weight), v = 256 - w;
    const std::uint32_t rb = (((p & 0x00FF00FFu) * v + (q & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    const std::uint32_t ag = (((p >> 8) & 0x00FF00FFu) * v + ((q >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
    return rb | ag;
}

// Two whole rows mixed into a third, none overlapping: a loop the compiler turns into vector code.
void blendRows(const std::uint32_t* __restrict top, const std::uint32_t* __restrict bottom,
               std::uint32_t* __restrict out, int width, int weight)
{
    for (int x = 0; x < width; ++x)
        out[x] = blend(top[x], bottom[x], weight);
}

// Decodes at the fast fraction and finishes to out's size, resampling across each decoded row once and
// down between the two rows an output row falls between.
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
    if (width == size.width() && height == size.height()) {
        // The fraction is the drawn size: the decoder writes the picture's own rows.
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = out.scanLine(static_cast<int>(info.output_scanline));
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        return;
    }
    const Tap* columns = taps(info, width, size.width());
    const Tap* rows = taps(info, height, size.height());
    const auto pool = reinterpret_cast<j_common_ptr>(&info);
    JSAMPARRAY line = (*info.mem->alloc_sarray)(pool, JPOOL_IMAGE, width * 4, 1);
    // Each decoded row is resampled across once, into the two rows the vertical blend reads.
    JSAMPARRAY across = (*info.mem->alloc_sarray)(pool, JPOOL_IMAGE, size.width() * 4, 2);
    int decoded = -1; // the last source row read; across[decoded % 2] holds it, resampled
    const auto readUpTo = [&](int row) {
        while (decoded < row) {
            jpeg_read_scanlines(&info, line, 1);
            ++decoded;
            const auto* src = reinterpret_cast<const std::uint32_t*>(line[0]);
            auto* dst = reinterpret_cast<std::uint32_t*>(across[decoded % 2]);
            for (int x = 0; x < size.width(); ++x)
                dst[x] = blend(src[columns[x].first], src[columns[x].second], columns[x].weight);
        }
    };
    for (int y = 0; y < size.height(); ++y) {
        const Tap& ty = rows[y];
        readUpTo(ty.second);
        blendRows(reinterpret_cast<const std::uint32_t*>(across[ty.first % 2]),
                  reinterpret_cast<const std::uint32_t*>(across[ty.second % 2]),
                  reinterpret_cast<std::uint32_t*>(out.scanLine(y)), size.width(), ty.weight);
    }
    readUpTo(height - 1); // libjpeg ends a decode only after its last row
    jpeg_finish_decompress(&info);
}

} // namespace

namespace {

QImage decodeAt(const QString& path, const QSize& size)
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

} // namespace

} // namespace kv

extern "C" {

// The module's one entry, found by name (jpegLoader.cpp): the picture at exactly *size into *out;
// false (out untouched) on any failure.
bool kvDecodeJpegAt(const QString* path, const QSize* size, QImage* out)
{
    QImage image = kv::decodeAt(*path, *size);
    if (image.isNull())
        return false;
    *out = std::move(image);
    return true;
}

} // extern "C"
