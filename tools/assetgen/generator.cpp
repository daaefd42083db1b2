/*
 * Turns a manifest into a folder of assets. generate() makes the folders and checks that the
 * manifest and the drawer table agree in both directions, then paints the images on up to four
 * threads, and afterwards copies or encodes the other kinds on the calling thread. drawImage()
 * finds the painting function by path and runs inside the workers, which share the drawer table
 * and read it without a lock. An empty string means success throughout; other text says what
 * failed.
 */
#include "generator.h"

#include "chime.h"
#include "drawers.h"
#include "icons.h"
#include "painterKit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

namespace kv::assetgen {
namespace {

// Built on first use and kept from then on. generate() touches it during its checks, before the
// workers start.
const DrawerTable& drawers()
{
    static const DrawerTable table = allDrawers();
    return table;
}

bool isJpeg(const QString& path)
{
    return path.endsWith(".jpg");
}

QString copyReplacing(const QString& from, const QString& to)
{
    // QFile::copy refuses to overwrite, so an old target has to go first. The result is ignored
    // because a missing target is normal.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return "cannot copy " + from + " to " + to;
    // The copy takes over the source's permissions, so a read-only source would otherwise leave a
    // read-only target.
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return {};
}

// The chime goes through lame; -b with a fixed rate and no tags keeps the file the same on every run.
QString encodeChime(const GeneratorOptions& o, const QString& target)
{
    QTemporaryDir tmp;
    if (!tmp.isValid())
        return "cannot make a temporary folder";
    const QString wav = tmp.filePath("chime.wav");
    QFile f(wav);
    if (!f.open(QIODevice::WriteOnly) || f.write(chimeWav()) < 0)
        return "cannot write " + wav;
    // Closing flushes the buffered data; lame opens the file by name and could otherwise read a
    // short one.
    f.close();
    QProcess lame;
    lame.start(o.lame, {"--quiet", "--noreplaygain", "-m", "m", "-b", "96", wav, target});
    // The wait also fails when lame cannot be started, and then errorString() explains what an
    // empty error stream cannot.
    if (!lame.waitForFinished(20000) || lame.exitStatus() != QProcess::NormalExit || lame.exitCode() != 0)
        return "lame failed: " + QString::fromLocal8Bit(lame.readAllStandardError()) + lame.errorString();
    return {};
}

} // namespace

QImage drawImage(const ManifestEntry& e, QStringList* clipped)
{
    const auto it = drawers().constFind(e.path);
    if (it == drawers().constEnd())
        return {};
    QStringList ignored;
    const ClipReport report(clipped ? *clipped : ignored);
    QImage image(e.size, QImage::Format_ARGB32_Premultiplied);
    // JPEG has no alpha channel, so those images start on white while PNGs start clear.
    image.fill(isJpeg(e.path) ? Qt::white : Qt::transparent);
    {
        QPainter p(&image);
        prepare(p);
        (*it)(p, QSizeF(e.size));
    }
    return isJpeg(e.path) ? image.convertToFormat(QImage::Format_RGB32) : image;
}

QString generate(const QList<ManifestEntry>& manifest, const GeneratorOptions& o)
{
    QList<const ManifestEntry*> images;
    QSet<QString> listed;
    for (const ManifestEntry& e : manifest) {
        listed.insert(e.path);
        if (!QDir().mkpath(QFileInfo(o.outDir + "/" + e.path).absolutePath()))
            return "cannot make the folder of " + e.path;
        if (e.kind == "image") {
            if (!drawers().contains(e.path))
                return "nothing draws " + e.path;
            images.append(&e);
        }
    }
    for (auto it = drawers().constBegin(); it != drawers().constEnd(); ++it)
        if (!listed.contains(it.key()))
            return "the manifest does not list " + it.key();

    prepareGlyphs();
    std::atomic<qsizetype> next{0};
    QMutex errorLock;
    QString error;
    auto worker = [&] {
        // Each worker claims the next index atomically, so no image is drawn twice. With 5 images
        // and 4 threads, the first worker to finish takes index 4.
        for (qsizetype i = next++; i < images.size(); i = next++) {
            const ManifestEntry& e = *images[i];
            QStringList clipped;
            const QImage image = drawImage(e, &clipped);
            if (!clipped.isEmpty()) {
                QMutexLocker lock(&errorLock);
                // A failure skips this image but does not stop the pool; the message stored last
                // is the one returned after the join.
                error = e.path + ": a text is cut: " + clipped.join("; ");
                continue;
            }
            QImageWriter writer(o.outDir + "/" + e.path, isJpeg(e.path) ? "jpg" : "png");
            if (isJpeg(e.path))
                writer.setQuality(92);
            if (!writer.write(image)) {
                QMutexLocker lock(&errorLock);
                error = e.path + ": " + writer.errorString();
            }
        }
    };
    std::vector<std::thread> pool;
    // hardware_concurrency() may return 0 when it does not know, which becomes 1 here; 16 becomes
    // 4.
    const unsigned threads = qBound(1u, std::thread::hardware_concurrency(), 4u);
    for (unsigned i = 0; i < threads; ++i)
        pool.emplace_back(worker);
    for (std::thread& t : pool)
        t.join();
    if (!error.isEmpty())
        return error;

    for (const ManifestEntry& e : manifest) {
        const QString target = o.outDir + "/" + e.path;
        // Stays empty for images, which are already written by now.
        QString failure;
        if (e.kind == "font")
            failure = copyReplacing(o.fontDir + "/" + e.source, target);
        else if (e.kind == "licence")
            failure = copyReplacing(e.path.contains("Apache") ? o.licence : o.fontNotice, target);
        else if (e.kind == "text")
            failure = copyReplacing(o.sourceDir + "/" + e.path, target);
        else if (e.kind == "sound")
            failure = encodeChime(o, target);
        else if (e.kind != "image")
            failure = "unknown kind " + e.kind + " of " + e.path;
        if (!failure.isEmpty())
            return failure;
    }
    return {};
}

} // namespace kv::assetgen
