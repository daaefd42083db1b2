/*
 * Gives an image its box at construction: both constructors probe the file through the installed
 * platform, and the one without a size replaces the placeholder size with the probed one when
 * there is one. Later changes go through setters that ignore an equal value, a new size being
 * reported as a geometry change and a new source rectangle as a plain change.
 */
#include "platform/display/shapes.h"

#include "platform/core/console.h"
#include "platform/platform.h"

#include <set>

namespace kv {

namespace {

constexpr Size kPlaceholderSize{100, 100};

enum class Readable { Unknown, Yes, No };

struct Probe {
    Readable readable = Readable::Unknown;
    std::optional<Size> size;
};

Probe probe(const std::string& path, BaseDir dir)
{
    Platform* p = installedPlatform();
    // Readability stays Unknown here, as it does with neither service installed, and only a
    // definite No is reported as missing.
    if (!p)
        return {};
    if (p->images) {
        auto size = p->images->sizeOf(p->files ? p->files->path(path, dir) : path);
        return {size ? Readable::Yes : Readable::No, size};
    }
    if (p->files)
        return {p->files->exists(path, dir) ? Readable::Yes : Readable::No, std::nullopt};
    return {};
}

void reportMissing(const std::string& path)
{
    // A screen may draw the same missing picture in every row: one line is enough to find it.
    static std::set<std::string> reported;
    if (reported.insert(path).second)
        consoleLine("Image not found: " + path);
}

} // namespace

ImageObject::ImageObject(std::string path, BaseDir dir) : m_path(std::move(path)), m_dir(dir), m_size(kPlaceholderSize)
{
    // Probes the member because the parameter has already been moved from.
    const Probe p = probe(m_path, m_dir);
    if (p.size)
        m_size = *p.size;
    if (p.readable == Readable::No)
        reportMissing(m_path);
}

ImageObject::ImageObject(std::string path, double width, double height, BaseDir dir)
    : m_path(std::move(path)), m_dir(dir), m_size{width, height}
{
    if (probe(m_path, m_dir).readable == Readable::No)
        reportMissing(m_path);
}

void ImageObject::setSize(double w, double h)
{
    if (w == m_size.width && h == m_size.height)
        return;
    m_size = {w, h};
    geometryChanged();
}

void ImageObject::setSourceRect(Rect r)
{
    if (r.x == m_source.x && r.y == m_source.y && r.width == m_source.width && r.height == m_source.height)
        return;
    m_source = r;
    markChanged();
}

} // namespace kv
