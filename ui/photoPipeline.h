#pragma once
// The photo pipeline shared by the question screen and the answering screen: where a photo comes from
// (the source choice alerts), capturing it into the numbered file "soruResmi<n>.jpg" of the temporary
// directory, the fallback rule after the preview, and the upload preparation that downscales a photo to
// photoSize before it is attached. The photo frame that shows it is ui/photoFrame.h; the preview screen
// is screens/questions/questionImageShowcase.
//
//     showPhotoSourceChoice([this](int button) { secimYapildi(button); });
//     void secimYapildi(int button) {
//         if (const auto source = photoSourceFor(button))
//             capturePhoto(*source, globalVars().cacheResimID, [life, this](const auto& path) {...});
//     }
//     const auto upload = prepareUpload(photoPath(globalVars().cacheResimID));
//     body.addFile("questionPhoto", upload->path, "image/jpeg", upload->fileName);

#include "platform/device/camera.h"
#include "platform/display/geometry.h"

#include <functional>
#include <optional>
#include <string>

namespace kv {

// The downscaled copy that an upload attaches when the photo is larger than photoSize.
inline constexpr const char* kUploadCopyName = "question.jpg";

// "soruResmi" + n + ".jpg", and its path in the temporary directory.
[[nodiscard]] std::string photoFileName(int n);
[[nodiscard]] std::string photoPath(int n);

// The source choice of the question screen and the preview: "Fotoğraf Yükle" with "Iptal", "Kameradan",
// "Galeriden". secimYapildi gets the 1-based index of the button pressed.
void showPhotoSourceChoice(std::function<void(int)> secimYapildi);
// The source choice of the answering screen: "Medya Yükle" with "Sesli Cevap", "Kameradan Resim",
// "Galeriden Resim", "İptal".
void showMediaSourceChoice(std::function<void(int)> secimYapildi);
// In both alerts the second button is the camera and the third the photo library; nothing otherwise.
[[nodiscard]] std::optional<CaptureSource> photoSourceFor(int button);

// True when the file exists, is not empty, starts like a JPEG and its header gives a pixel size. A
// capture that wrote anything else counts as no photo.
[[nodiscard]] bool isUsablePhoto(const std::string& path);

// Asks the camera or the photo library for "soruResmi<n>.jpg". done gets the file's path once a usable
// JPEG was written, nothing when the user cancelled or what was written is not a usable photo (a
// console line then). The callback may outlive the screen that asked: guard it.
using CaptureDone = std::function<void(const std::optional<std::string>& path)>;
void capturePhoto(CaptureSource source, int n, CaptureDone done);

// Back from the preview with sayfa "questionImageShowcase": the photo of cacheResimID, else the one
// before it (and cacheResimID steps back to that number), else nothing. Only one step back is tried.
[[nodiscard]] std::optional<std::string> fallbackPhoto();

// Frame fit: a landscape photo (w > h) is scaled to the frame height - 20, any other to the frame
// width - 20, so it covers the frame's shorter direction and the clipping area cuts off the rest.
[[nodiscard]] double frameFitScale(Size photo, Size frame);

struct UploadFile {
    std::string path;     // absolute path of the file to attach
    std::string fileName; // the part's file name
    bool copied = false;  // true: a downscaled copy "question.jpg"
};

// The upload preparation. When the photo's shorter edge exceeds photoSize a copy scaled to that edge is
// written as "question.jpg" (JPEG, quality photoQuality); otherwise the photo itself is attached byte for
// byte under its own name, and it is never decoded (its size comes from the header). Nothing when the
// photo cannot be read or the copy cannot be written.
[[nodiscard]] std::optional<UploadFile> prepareUpload(const std::string& photo);
[[nodiscard]] std::optional<UploadFile> prepareUpload(const std::string& photo, int photoSize, double photoQuality);

} // namespace kv
