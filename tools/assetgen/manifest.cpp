/*
 * Parses the JSON manifest into a list of entries, all or nothing: the first unusable entry
 * discards those already collected and leaves a message in *error.
 */
#include "manifest.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kv::assetgen {

QList<ManifestEntry> loadManifest(const QString& file, QString* error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = "cannot open " + file + ": " + f.errorString();
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parseError);
    if (doc.isNull()) {
        *error = file + ": " + parseError.errorString();
        return {};
    }
    QList<ManifestEntry> entries;
    // A root that is not an object, or has no "resources" array, converts to an empty array here
    // and so ends in the "no resources" error below.
    for (const QJsonValue& v : doc.object().value("resources").toArray()) {
        const QJsonObject o = v.toObject();
        ManifestEntry e;
        e.path = o.value("path").toString();
        e.kind = o.value("kind").toString();
        e.depicts = o.value("depicts").toString();
        e.source = o.value("source").toString();
        const QJsonArray size = o.value("size").toArray();
        // With another element count the size stays at its invalid default, which the check below
        // rejects for images.
        if (size.size() == 2)
            e.size = QSize(size[0].toInt(), size[1].toInt());
        for (const QJsonValue& r : o.value("sheet").toObject().value("frames").toArray()) {
            const QJsonArray a = r.toArray();
            e.frames.append(QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()));
        }
        // A size counts as empty when either side is 0 or less, so an image of [120, 0] fails.
        if (e.path.isEmpty() || e.kind.isEmpty() || (e.kind == "image" && e.size.isEmpty())) {
            *error = file + ": incomplete entry " + QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
            return {};
        }
        entries.append(e);
    }
    if (entries.isEmpty())
        *error = file + ": no resources";
    return entries;
}

} // namespace kv::assetgen
