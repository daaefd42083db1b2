/*
 * Delivers one picture per request, from the machine's camera or a file dialog, as a JPEG at the
 * temporary path built from the caller's file name. capture() picks the route, and both routes
 * write through QSaveFile and end in finish(), which posts the result to the scheduler instead of
 * calling back directly. The callbacks hold a plain this pointer, so the object has to outlive an
 * open dialog or a pending picture.
 */
#include "platform/qt/qtCamera.h"
#include "platform/qt/qtImages.h"

#include "platform/core/console.h"
#include "platform/core/errors.h"
#include "platform/core/scheduler.h"
#include "platform/qt/mediaLoader.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QStandardPaths>

namespace kv {

QtCamera::QtCamera(Scheduler& scheduler, std::shared_ptr<MediaLoader> media, std::string temporaryDir,
                   QWidget* dialogParent, std::function<void()> wake)
    : m_scheduler(scheduler), m_temporaryDir(std::move(temporaryDir)), m_dialogParent(dialogParent),
      m_wake(std::move(wake)), m_media(std::move(media))
{
}

QtCamera::~QtCamera() = default;

bool QtCamera::hasCamera() const
{
    // A null device counts as no camera, which is why captureFromCamera() can use device()
    // unchecked after asking this.
    MediaDevice* device = m_media->device();
    return device && device->hasCamera();
}

void QtCamera::capture(CaptureSource source, const std::string& fileName, Completion done)
{
    const std::string path = m_temporaryDir + "/" + fileName;
    if (source == CaptureSource::Camera)
        captureFromCamera(path, std::move(done));
    else
        chooseFromLibrary(path, std::move(done));
}

void QtCamera::finish(Completion done, CaptureResult result)
{
    if (m_wake)
        m_wake();
    m_scheduler.post([done = std::move(done), result] {
        if (done)
            guarded("camera", [&] { done(result); });
    });
}

bool QtCamera::saveJpeg(const QImage& image, const std::string& path)
{
    // The target changes only at commit(), so a failed encode leaves any earlier file at this path
    // as it was.
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(90);
    if (!writer.write(opaqueOnWhite(image))) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void QtCamera::captureFromCamera(const std::string& path, Completion done)
{
    if (!hasCamera()) {
        // A desktop without a camera still lets the user pick a photo they already have.
        consoleLine("camera unavailable on this machine: choosing a file instead");
        chooseFromLibrary(path, std::move(done));
        return;
    }
    // The lambda is mutable because done is moved out of its capture; a null picture is reported
    // as a failure with an empty path.
    m_media->device()->capturePicture([this, path, done = std::move(done)](const QImage* picture) mutable {
        if (!picture) {
            finish(std::move(done), {false, {}});
            return;
        }
        const bool ok = saveJpeg(*picture, path);
        if (!ok)
            consoleLine("camera picture could not be saved");
        finish(std::move(done), {ok, ok ? path : std::string()});
    });
}

void QtCamera::chooseFromLibrary(const std::string& path, Completion done)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QFileInfo::exists(folder))
        folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    auto* dialog = new QFileDialog(m_dialogParent, QStringLiteral("Fotoğraf seç"), folder,
                                   QStringLiteral("Resimler (*.jpg *.jpeg *.png *.JPG *.JPEG *.PNG)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // Either signal may end the dialog, so both handlers share one completion and the one that
    // fires moves it out.
    auto shared = std::make_shared<Completion>(std::move(done));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [this, path, shared](const QString& chosen) {
        const bool ok = copyIntoTemporary(chosen, path);
        if (!ok)
            consoleLine("the chosen picture could not be read");
        finish(std::move(*shared), {ok, ok ? path : std::string()});
    });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [this, shared] {
        if (*shared)
            finish(std::move(*shared), {false, {}});
    });
    // Returns at once, without a nested event loop; the handlers connected above bring the result
    // later.
    dialog->open();
}

bool QtCamera::copyIntoTemporary(const QString& chosen, const std::string& path)
{
    // A JPEG is copied as it is, so the photo that is sent is the one the user chose; anything else is
    // decoded and written as JPEG. The user's own file is only ever read.
    QFile in(chosen);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // The content decides, not the extension: a PNG named photo.jpg is decoded below. peek()
    // leaves the read position at 0, so the copy still includes these three bytes.
    const QByteArray head = in.peek(3);
    if (head.size() == 3 && static_cast<unsigned char>(head[0]) == 0xFF &&
        static_cast<unsigned char>(head[1]) == 0xD8 && static_cast<unsigned char>(head[2]) == 0xFF) {
        QSaveFile out(QString::fromStdString(path));
        if (!out.open(QIODevice::WriteOnly))
            return false;
        while (!in.atEnd()) {
            // Chunks of 1 MiB bound the memory used: a 2.5 MiB photo takes three reads. An empty
            // chunk before the end means a read error.
            const QByteArray chunk = in.read(1 << 20);
            if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
                out.cancelWriting();
                return false;
            }
        }
        return out.commit();
    }
    in.close();
    QImageReader reader(chosen);
    // Turns the pixels by any orientation stored in the file, since saveJpeg() passes none on.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    return !image.isNull() && saveJpeg(image, path);
}

} // namespace kv
