/*
 * Keeps media files under one root folder and tells JPEG, WAV and MP3 data apart by their first
 * bytes. Saving returns a path relative to the root, and that path is what the other methods take
 * to make a thumbnail, delete the file or build its web address or disk path.
 */
#include "mediaStore.h"

#include "secrets.h"

#include <QImage>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace kv {

namespace fs = std::filesystem;

MediaStore::MediaStore(std::string rootDir, std::string baseUrl)
    : m_root(std::move(rootDir)), m_baseUrl(std::move(baseUrl))
{
    fs::create_directories(m_root);
}

bool MediaStore::looksLikeJpeg(const std::string& bytes)
{
    // The casts matter: where plain char is signed, a byte of 0xFF compares as -1 and would not
    // match.
    return bytes.size() > 4 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

std::optional<std::string> MediaStore::soundExtension(const std::string& bytes)
{
    // Bytes 4 to 7 hold the RIFF chunk size, which differs from file to file, so they are skipped.
    if (bytes.size() > 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WAVE") == 0)
        return "wav";
    if (bytes.size() > 3 && bytes.compare(0, 3, "ID3") == 0)
        return "mp3";
    // An MP3 without a tag starts with a frame sync: eleven set bits.
    if (bytes.size() > 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        (static_cast<unsigned char>(bytes[1]) & 0xE0) == 0xE0)
        return "mp3";
    return std::nullopt;
}

std::string MediaStore::store(const std::string& folder, const std::string& extension, const std::string& bytes)
{
    auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    // tm_mon counts from 0, so March is 2 and becomes "/03". The month is taken in UTC.
    int monthNumber = tm.tm_mon + 1;
    std::string month =
        std::to_string(tm.tm_year + 1900) + (monthNumber < 10 ? "/0" : "/") + std::to_string(monthNumber);
    std::string relative = folder + "/" + month + "/" + secrets::randomHex(12) + "." + extension;
    fs::path full = fs::path(m_root) / relative;
    fs::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // One check covers both a file that did not open and a failed write, as the stream stays
    // failed.
    if (!out)
        throw std::runtime_error("cannot write " + relative);
    return relative;
}

// Returns an empty string if the photo cannot be read or the thumbnail not saved. With maxEdge
// 400, a 4000x3000 photo becomes 400x300; a smaller one keeps its size. "a/b.jpg" is saved as
// "a/b_small.jpg".
std::string MediaStore::storeThumbnail(const std::string& relativePhoto, int maxEdge)
{
    QImage image;
    if (!image.load(QString::fromStdString(absolute(relativePhoto)), "JPEG"))
        return {};
    QImage small = image.width() > maxEdge || image.height() > maxEdge
                       ? image.scaled(maxEdge, maxEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                       : image;
    std::string relative = relativePhoto.substr(0, relativePhoto.rfind('.')) + "_small.jpg";
    if (!small.save(QString::fromStdString(absolute(relative)), "JPEG", 85))
        return {};
    return relative;
}

void MediaStore::remove(const std::string& relativePath)
{
    std::error_code ignored;
    // An empty path would name the root folder itself. Errors are discarded, so removing a missing
    // file is harmless.
    if (!relativePath.empty())
        fs::remove(fs::path(m_root) / relativePath, ignored);
}

std::string MediaStore::url(const std::string& relativePath) const
{
    // An empty path stays empty, so an entry without a file does not get a link to the bare
    // folder.
    return relativePath.empty() ? std::string() : m_baseUrl + "/files/" + relativePath;
}

std::string MediaStore::absolute(const std::string& relativePath) const
{
    return (fs::path(m_root) / relativePath).string();
}

} // namespace kv
