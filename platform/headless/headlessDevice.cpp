/*
 * Fills in the device description from the backend options and the host system, and works out
 * which area of the scene a screen of a given pixel size shows. Neither function keeps state
 * between calls.
 */
#include "platform/headless/headlessDevice.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSysInfo>

#include <algorithm>

namespace kv {

namespace {

std::string stableId(const char* purpose)
{
    // The machine id is hashed, so the id is stable but says nothing about the machine.
    QByteArray seed = "kovalen-headless:";
    // The purpose goes into the hash, so the device id and the vendor id differ on the same
    // machine.
    seed += purpose;
    QFile machine("/etc/machine-id");
    if (machine.open(QIODevice::ReadOnly))
        seed += machine.readAll().trimmed();
    else
        seed += QSysInfo::machineHostName().toUtf8();
    return QCryptographicHash::hash(seed, QCryptographicHash::Sha256).toHex().left(32).toStdString();
}

} // namespace

DeviceInfo headlessDeviceInfo(const BackendOptions& options)
{
    DeviceInfo info;
    info.platformName = options.platformName.empty() ? "Linux" : options.platformName;
    info.platform = QSysInfo::kernelType().toStdString();
    info.platformVersion = QSysInfo::kernelVersion().toStdString();
    info.deviceId = stableId("device");
    info.vendorId = stableId("vendor");
    info.model = kHeadlessModel;
    info.name = "headless";
    info.appVersion = KV_APP_VERSION;
    info.pixelWidth = options.screenWidth;
    info.pixelHeight = options.screenHeight;
    return info;
}

Rect letterboxedArea(Size content, int pixelWidth, int pixelHeight)
{
    // A zero size would lead to a division by zero below, so the plain content area is returned
    // without margins.
    if (pixelWidth <= 0 || pixelHeight <= 0 || content.width <= 0 || content.height <= 0)
        return {0, 0, content.width, content.height};
    // For content 320x480 on 640x1136 pixels the scale is 2, so 320x568 units show and y starts at
    // -44.
    const double scale = std::min(pixelWidth / content.width, pixelHeight / content.height);
    const double w = pixelWidth / scale, h = pixelHeight / scale;
    return {-(w - content.width) / 2, -(h - content.height) / 2, w, h};
}

} // namespace kv
