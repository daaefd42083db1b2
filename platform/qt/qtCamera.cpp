#include "platform/qt/qtCamera.h"

#include "platform/core/console.h"
#include "platform/core/errors.h"
#include "platform/core/scheduler.h"

#include <QCamera>
#include <QFileDialog>
#include <QImage>
#include <QImageCapture>
#include <QImageReader>
#include <QImageWriter>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QSaveFile>

namespace kv {

QtCamera::QtCamera(Scheduler& scheduler, std::string temporaryDir, QWidget* dialogParent, std::function<void()> wake)
    : m_scheduler(scheduler), m_temporaryDir(std::move(temporaryDir)), m_dialogParent(dialogParent), m_wake(std::move(wake))
{
}

QtCamera::~QtCamera() = default;

bool QtCamera::hasCamera() const
{
    return !QMediaDevices::videoInputs().isEmpty();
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
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(90);
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32))) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void QtCamera::captureFromCamera(const std::string& path, Completion done)
{
    if (!hasCamera()) {
        consoleLine("camera unavailable on this machine");
        finish(std::move(done), {false, {}});
        return;
    }
    m_session = std::make_unique<QMediaCaptureSession>();
    m_camera = std::make_unique<QCamera>(QMediaDevices::defaultVideoInput());
    m_imageCapture = std::make_unique<QImageCapture>();
    m_session->setCamera(m_camera.get());
    m_session->setImageCapture(m_imageCapture.get());
    auto shared = std::make_shared<Completion>(std::move(done));
    auto* ic = m_imageCapture.get();
    QObject::connect(ic, &QImageCapture::readyForCaptureChanged, ic, [ic](bool ready) {
        if (ready)
            ic->capture();
    });
    QObject::connect(ic, &QImageCapture::imageCaptured, ic, [this, path, shared](int, const QImage& image) {
        const bool ok = saveJpeg(image, path);
        if (!ok)
            consoleLine("camera picture could not be saved");
        m_camera->stop();
        finish(std::move(*shared), {ok, ok ? path : std::string()});
    });
    QObject::connect(ic, &QImageCapture::errorOccurred, ic, [this, shared](int, QImageCapture::Error, const QString& text) {
        consoleLine("camera capture failed: " + text.toStdString());
        m_camera->stop();
        if (*shared)
            finish(std::move(*shared), {false, {}});
    });
    m_camera->start();
}

void QtCamera::chooseFromLibrary(const std::string& path, Completion done)
{
    auto* dialog = new QFileDialog(m_dialogParent, QStringLiteral("Fotoğraf seç"), QString(),
                                   QStringLiteral("Resimler (*.jpg *.jpeg *.png *.JPG *.JPEG *.PNG)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    auto shared = std::make_shared<Completion>(std::move(done));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [this, path, shared](const QString& chosen) {
        QImageReader reader(chosen);
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        const bool ok = !image.isNull() && saveJpeg(image, path);
        if (!ok)
            consoleLine("the chosen picture could not be read");
        finish(std::move(*shared), {ok, ok ? path : std::string()});
    });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [this, shared] {
        if (*shared)
            finish(std::move(*shared), {false, {}});
    });
    dialog->open();
}

} // namespace kv
