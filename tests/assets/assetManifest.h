/*
 * Reads the manifest JSON into plain records and builds paths into the asset folder, for the tests
 * that compare files and tables with it.
 */
#pragma once
// The asset manifest as the tests read it, independently of the generator's own reader.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QString>

#include <vector>

namespace kv::test {

struct ListedResource {
    QString path, kind, source;
    QSize size;
    // Empty for a resource that is not a frame sheet, which is how the frame tests skip it.
    QJsonObject sheet;
};

inline std::vector<ListedResource> readManifest()
{
    QFile f(KOVALEN_TEST_MANIFEST);
    // A manifest that cannot be opened or parsed gives an empty list and no error, so a caller
    // that needs entries has to check the size.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    std::vector<ListedResource> out;
    for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).object().value("resources").toArray()) {
        const QJsonObject o = v.toObject();
        const QJsonArray size = o.value("size").toArray();
        // Without exactly two numbers the size stays a default QSize, which is invalid.
        out.push_back({o.value("path").toString(), o.value("kind").toString(), o.value("source").toString(),
                       size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt()) : QSize(),
                       o.value("sheet").toObject()});
    }
    return out;
}

inline QString assetPath(const QString& relative)
{
    return QString(KOVALEN_TEST_ASSET_DIR) + "/" + relative;
}

} // namespace kv::test
