/*
 * The frame tables compiled in from frames.h are checked against two other sources: the manifest
 * that lists the same sheets, and the pixels of the sheet images. The first test compares
 * rectangles, names and sequences value by value. The second marks the pixels that frames cover
 * and looks for empty frames and for drawing outside them. The third makes sure that neighbouring
 * frames of chosen sheets really look different.
 */
#include "assetManifest.h"

#include "assets/frames.h"

#include <QImage>

#include <gtest/gtest.h>

namespace kv::test {
namespace {

QString qs(std::string_view s)
{
    // The length goes along because a string_view need not end in a zero byte.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QRect rectOf(const frames::FrameRect& f)
{
    return QRect(f.x, f.y, f.w, f.h);
}

TEST(FrameTables, HeaderAndManifestDescribeTheSameSheets)
{
    int sheetsInManifest = 0;
    for (const ListedResource& r : readManifest()) {
        if (r.sheet.isEmpty())
            continue;
        ++sheetsInManifest;
        SCOPED_TRACE(r.path.toStdString());
        const frames::SheetTable* table = frames::sheetFor(r.path.toStdString());
        // Asserted, since the lines below go through the pointer.
        ASSERT_NE(table, nullptr) << "sheet missing from frames.h";
        EXPECT_EQ(QSize(table->width, table->height), r.size);
        const QJsonArray listed = r.sheet.value("frames").toArray();
        // The counts must agree before the loop, which uses one index for both lists.
        ASSERT_EQ(std::size_t(listed.size()), table->frames.size());
        for (qsizetype i = 0; i < listed.size(); ++i) {
            const QJsonArray a = listed[i].toArray();
            // The manifest lists a frame as x, y, width, height, the order rectOf uses. The
            // message counts frames from 1, the index from 0.
            EXPECT_EQ(QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()), rectOf(table->frames[i]))
                << "frame " << i + 1;
        }
        const QJsonObject names = r.sheet.value("names").toObject();
        // The loop below goes from the header to the manifest and would not notice an extra name
        // in the manifest, so the counts are compared as well.
        EXPECT_EQ(std::size_t(names.size()), table->names.size());
        for (const frames::FrameName& n : table->names)
            EXPECT_EQ(names.value(qs(n.name)).toInt(), n.index) << n.name;
        const QJsonArray sequences = r.sheet.value("sequences").toArray();
        ASSERT_EQ(std::size_t(sequences.size()), table->sequences.size());
        for (qsizetype i = 0; i < sequences.size(); ++i) {
            const QJsonObject s = sequences[i].toObject();
            const frames::Sequence& t = table->sequences[i];
            EXPECT_EQ(s.value("name").toString(), qs(t.name));
            EXPECT_EQ(s.value("start").toInt(), t.start);
            EXPECT_EQ(s.value("count").toInt(), t.count);
            EXPECT_EQ(s.value("timeMs").toInt(), t.timeMs);
            EXPECT_EQ(s.value("loops").toInt(), t.loops);
        }
    }
    // The loop above finds sheets that the header lacks. This count finds the opposite, a sheet in
    // the header that the manifest does not list.
    EXPECT_EQ(std::size_t(sheetsInManifest), std::size(frames::kAllSheets));
}

// A frame that bleeds into its neighbour, or a table that points at empty space, shows up here.
TEST(FrameTables, FramesHoldTheDrawingAndNothingLiesOutsideThem)
{
    for (const frames::SheetTable& table : frames::kAllSheets) {
        SCOPED_TRACE(std::string(table.path));
        const QImage sheet = QImage(assetPath(qs(table.path))).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(sheet.size(), QSize(table.width, table.height));
        // A map with one bit for each pixel of the sheet, set where some frame lies. It has to be
        // cleared first, because a new QImage is uninitialised.
        QImage covered(sheet.size(), QImage::Format_Mono);
        covered.fill(0);
        for (std::size_t i = 0; i < table.frames.size(); ++i) {
            const QRect r = rectOf(table.frames[i]);
            // A frame reaching past the edge would make the loops below read and set pixels that
            // do not exist.
            ASSERT_TRUE(sheet.rect().contains(r)) << "frame " << i + 1 << " leaves the sheet";
            int drawn = 0;
            // QRect counts its bottom and right edges as inside: a frame at y 10 with height 5 has
            // bottom 14, hence the <= in both loops.
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    covered.setPixel(x, y, 1);
                    drawn += qAlpha(sheet.pixel(x, y)) > 0;
                }
            // More than a fiftieth of the area must be drawn. For a frame of 100 by 50 that is
            // more than 100 of 5000 pixels.
            EXPECT_GT(drawn, r.width() * r.height() / 50) << "frame " << i + 1 << " is (nearly) empty";
        }
        int stray = 0;
        // Runs after all frames are marked, since a pixel outside one frame may belong to a later
        // one.
        for (int y = 0; y < sheet.height(); ++y)
            for (int x = 0; x < sheet.width(); ++x)
                stray += !covered.pixelIndex(x, y) && qAlpha(sheet.pixel(x, y)) > 0;
        EXPECT_EQ(stray, 0) << "pixels drawn outside every frame";
    }
}

TEST(FrameTables, AnimationFramesMoveAndSwitchFramesDiffer)
{
    for (const frames::SheetTable* table : {&frames::kLoadingSheet, &frames::kRecordAnim, &frames::kSesBtn,
                                            &frames::kPlayPauseBtn, &frames::kTermsSwitch, &frames::kContractSwitch}) {
        SCOPED_TRACE(std::string(table->path));
        const QImage sheet = QImage(assetPath(qs(table->path))).convertToFormat(QImage::Format_ARGB32);
        for (std::size_t i = 0; i + 1 < table->frames.size(); ++i) {
            // An animation may end on its first frame again. With frames A B C A the pair at index
            // 2 is skipped, while A with B and B with C are compared.
            if (table->frames[i + 1] == table->frames[0] && i + 2 == table->frames.size())
                continue; // closing repeat
            // The cut-out pixels are compared, not the rectangles, so two places in the sheet
            // holding the same drawing fail as well.
            EXPECT_NE(sheet.copy(rectOf(table->frames[i])), sheet.copy(rectOf(table->frames[i + 1])))
                << "frames " << i + 1 << ", " << i + 2;
        }
    }
}

} // namespace
} // namespace kv::test
