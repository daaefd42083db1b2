// Preloaded into a program under Xvfb (LD_PRELOAD), it ends the process the moment the program's first
// frame has been put to the X server, and writes the program's peak memory at that moment to the file
// named by KV_FIRST_FRAME_LOG. The app and its yardsticks are measured by this one hook, so "the first
// frame" means the same thing for all of them: the first image handed to the server (Qt's xcb backing
// store puts a frame with MIT-SHM when the server has it, else with a plain PutImage), flushed.
// Plain C in its calls: it runs inside programs of any kind, before and without their own libraries.
//
// With KV_FRAME_COUNT_LOG set instead, the program goes on: every image put to the server is one line
// "<width> <height>" in that file, so an idle program's frames and their sizes can be counted from outside.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

extern "C" {

struct xcb_void_cookie_t {
    unsigned int sequence;
};

namespace {

// The real function of the library that defines it. Qt's xcb plugin is opened with its own (local) scope,
// so the libraries it brings are not always found by a plain RTLD_NEXT lookup from here.
void* realFunction(const char* library, const char* name)
{
    if (void* f = dlsym(RTLD_NEXT, name))
        return f;
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    return handle ? dlsym(handle, name) : nullptr;
}

long peakKilobytes(void)
{
    FILE* status = fopen("/proc/self/status", "r");
    char line[256];
    long kb = -1;
    while (status && fgets(line, sizeof line, status))
        if (strncmp(line, "VmHWM:", 6) == 0)
            sscanf(line + 6, "%ld", &kb);
    if (status)
        fclose(status);
    return kb;
}

void frameIsOut(void* connection, unsigned width, unsigned height)
{
    if (const char* count = std::getenv("KV_FRAME_COUNT_LOG")) {
        if (FILE* out = fopen(count, "a")) {
            fprintf(out, "%u %u\n", width, height);
            fclose(out);
        }
        return;
    }
    auto flush = reinterpret_cast<int (*)(void*)>(realFunction("libxcb.so.1", "xcb_flush"));
    if (flush)
        flush(connection);
    const char* log = std::getenv("KV_FIRST_FRAME_LOG");
    if (log) {
        FILE* out = fopen(log, "a");
        if (out) {
            fprintf(out, "%ld\n", peakKilobytes());
            fclose(out);
        }
    }
    _exit(0);
}

} // namespace

xcb_void_cookie_t xcb_shm_put_image(void* c, uint32_t drawable, uint32_t gc, uint16_t totalWidth, uint16_t totalHeight,
                                    uint16_t srcX, uint16_t srcY, uint16_t srcWidth, uint16_t srcHeight, int16_t dstX,
                                    int16_t dstY, uint8_t depth, uint8_t format, uint8_t sendEvent, uint32_t segment,
                                    uint32_t offset)
{
    using Real = xcb_void_cookie_t (*)(void*, uint32_t, uint32_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t,
                                       uint16_t, int16_t, int16_t, uint8_t, uint8_t, uint8_t, uint32_t, uint32_t);
    auto real = reinterpret_cast<Real>(realFunction("libxcb-shm.so.0", "xcb_shm_put_image"));
    xcb_void_cookie_t cookie = real(c, drawable, gc, totalWidth, totalHeight, srcX, srcY, srcWidth, srcHeight, dstX,
                                    dstY, depth, format, sendEvent, segment, offset);
    frameIsOut(c, srcWidth, srcHeight);
    return cookie;
}

xcb_void_cookie_t xcb_put_image(void* c, uint8_t format, uint32_t drawable, uint32_t gc, uint16_t width,
                                uint16_t height, int16_t dstX, int16_t dstY, uint8_t leftPad, uint8_t depth,
                                uint32_t length, const uint8_t* data)
{
    using Real = xcb_void_cookie_t (*)(void*, uint8_t, uint32_t, uint32_t, uint16_t, uint16_t, int16_t, int16_t,
                                       uint8_t, uint8_t, uint32_t, const uint8_t*);
    auto real = reinterpret_cast<Real>(realFunction("libxcb.so.1", "xcb_put_image"));
    xcb_void_cookie_t cookie = real(c, format, drawable, gc, width, height, dstX, dstY, leftPad, depth, length, data);
    frameIsOut(c, width, height);
    return cookie;
}

} // extern "C"
