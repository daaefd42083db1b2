// The JPEG header walk: the markers to the frame (from a file, as every picture shown is asked its size)
// and the EXIF orientation of an APP1 body (as the decoder hands it over).

#include "fuzzInput.h"
#include "platform/qt/jpegHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)kv::exifOrientation(data, static_cast<unsigned>(size));
    const std::string path = kv::fuzz::asFile("header.jpg", data, size);
    if (const auto s = kv::uprightJpegSize(QString::fromStdString(path)); s && (s->width() <= 0 || s->height() <= 0))
        __builtin_trap(); // a size is only ever a real one
    return 0;
}
