/*
 * Carries a photo from the source alert to an upload through numbered files in the temporary
 * directory. The button index becomes a capture source, the capture writes the file for a number,
 * and its callback passes on a path only after the file has been checked.
 * globalVars().cacheResimID is the shared number that fallbackPhoto() reads and may step back.
 * prepareUpload() then picks the original or a smaller copy.
 */
#include "ui/photoPipeline.h"

#include "app/globals.h"
#include "platform/core/console.h"
#include "platform/platform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace kv {

std::string photoFileName(int n)
{
    return "soruResmi" + std::to_string(n) + ".jpg";
}

std::string photoPath(int n)
{
    return platform().files->path(photoFileName(n), BaseDir::Temporary);
}

void showPhotoSourceChoice(std::function<void(int)> secimYapildi)
{
    // The button order is tied to photoSourceFor(), which reads index 2 as the camera and 3 as the
    // library; keep both in step.
    platform().natives->showAlert("Fotoğraf Yükle", "Fotoğrafı yükleyeceğiniz yeri seçin.",
                                  {"Iptal", "Kameradan", "Galeriden"}, std::move(secimYapildi));
}

void showMediaSourceChoice(std::function<void(int)> secimYapildi)
{
    platform().natives->showAlert("Medya Yükle", "Cevabınızı yükleyeceğiniz yeri seçin",
                                  {"Sesli Cevap", "Kameradan Resim", "Galeriden Resim", "İptal"},
                                  std::move(secimYapildi));
}

std::optional<CaptureSource> photoSourceFor(int button)
{
    if (button == 2)
        return CaptureSource::Camera;
    if (button == 3)
        return CaptureSource::Library;
    // Button 1 ends here for both alerts, yet it is "Iptal" in one and "Sesli Cevap" in the other,
    // so an empty result does not always mean that the user cancelled.
    return std::nullopt;
}

bool isUsablePhoto(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, 3> head{};
    // A missing file, an empty one and one shorter than three bytes all fail this read.
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size()))
        return false;
    if (head[0] != 0xFF || head[1] != 0xD8 || head[2] != 0xFF)
        return false;
    const auto size = platform().images->sizeOf(path);
    return size && size->width >= 1 && size->height >= 1;
}

void capturePhoto(CaptureSource source, int n, CaptureDone done)
{
    platform().camera->capture(source, photoFileName(n), [done = std::move(done)](const CaptureResult& result) {
        std::optional<std::string> path;
        if (result.completed) {
            if (isUsablePhoto(result.path))
                path = result.path;
            else
                consoleLine("Fotoğraf okunamadı: " + std::filesystem::path(result.path).filename().string());
        }
        // Runs for every outcome, also after a cancel, so the caller can always finish its waiting
        // state.
        if (done)
            done(path);
    });
}

std::optional<std::string> fallbackPhoto()
{
    auto& vars = globalVars();
    const auto& files = *platform().files;
    // Tests existence only, not whether the file is a usable photo.
    if (files.exists(photoFileName(vars.cacheResimID), BaseDir::Temporary))
        return photoPath(vars.cacheResimID);
    // With cacheResimID 5 and only soruResmi4.jpg present, the number becomes 4. When neither file
    // exists it stays 5.
    const int previous = vars.cacheResimID - 1;
    if (files.exists(photoFileName(previous), BaseDir::Temporary)) {
        vars.cacheResimID = previous;
        return photoPath(previous);
    }
    return std::nullopt;
}

double frameFitScale(Size photo, Size frame)
{
    if (photo.width <= 0 || photo.height <= 0)
        return 1;
    // A square photo is not wider than high, so it is fitted by width.
    return photo.width > photo.height ? (frame.height - 20) / photo.height : (frame.width - 20) / photo.width;
}

std::optional<UploadFile> prepareUpload(const std::string& photo)
{
    return prepareUpload(photo, globals().photoSize, globals().photoQuality);
}

std::optional<UploadFile> prepareUpload(const std::string& photo, int photoSize, double photoQuality)
{
    auto& images = *platform().images;
    const auto size = images.sizeOf(photo);
    if (!size) {
        consoleLine("Yüklenecek fotoğraf okunamadı");
        return std::nullopt;
    }
    const double w = size->width, h = size->height;
    // Compares the shorter edge. With photoSize 1000, a 4000 x 3000 photo is copied because 3000 >
    // 1000, while 3000 x 900 goes out as it is; an edge of exactly 1000 needs no copy.
    const bool needsCopy = w > h ? h > photoSize : w > photoSize;
    if (!needsCopy)
        return UploadFile{photo, std::filesystem::path(photo).filename().string(), false};
    // Every copy uses this one name, so a later call overwrites the file that an earlier
    // UploadFile points to. Finish reading one before preparing the next.
    const std::string copy = platform().files->path(kUploadCopyName, BaseDir::Temporary);
    if (!images.scaleToJpeg(photo, copy, photoSize, photoQuality)) {
        consoleLine("Fotoğrafın küçük kopyası yazılamadı");
        return std::nullopt;
    }
    return UploadFile{copy, kUploadCopyName, true};
}

} // namespace kv
