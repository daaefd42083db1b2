// The photo pipeline's file rules against real JPEG files, in the real app on the headless backend.
#include "app/globals.h"
#include "platform/platform.h"
#include "tests/support/appHarness.h"
#include "tests/support/fileBytes.h"
#include "tests/support/testPhotos.h"
#include "ui/photoPipeline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kv::test {
namespace {

// Each test gets a fresh fixture, and with it an app of its own, started before the test body
// because the bodies use platform() and the app's temporary folder.
class PhotoPipeline : public testing::Test {
protected:
    void SetUp() override { app.start(); }
    // The fallback test expects its photos at these same paths, so files written through this
    // helper are the ones the pipeline finds.
    std::string temp(const std::string& name) const { return (app.tempDir() / name).string(); }
    AppHarness app;
};

// The shorter side decides: above 300 the photo is copied and scaled until that side is 300,
// otherwise the original file is sent. 800x600 is scaled by 300/600 to 400x300, while 640x280 goes
// unchanged although its longer side is well over 300.
TEST_F(PhotoPipeline, UploadCopiesOnlyWhatIsLargerThanPhotoSize)
{
    struct Case {
        int w, h;
        bool copied;
        int sentW, sentH;
    } cases[] = {
        {800, 600, true, 400, 300},  // landscape: height to 300
        {600, 800, true, 300, 400},  // portrait: width to 300
        {900, 900, true, 300, 300},  // square
        {640, 280, false, 640, 280}, // landscape lower than 300
        {300, 900, false, 300, 900}, // portrait exactly 300 wide
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const std::string photo = writeJpeg(temp(photoFileName(1)), c.w, c.h);
        const auto upload = prepareUpload(photo, 300, 0.9);
        // Stops the whole test, remaining cases included, since the lines below dereference the
        // result.
        ASSERT_TRUE(upload);
        EXPECT_EQ(upload->copied, c.copied);
        EXPECT_EQ(upload->fileName, c.copied ? "question.jpg" : "soruResmi1.jpg");
        // The size is read back from the file to be sent, so the check covers what was written and
        // not only what was reported.
        const auto sent = platform().images->sizeOf(upload->path);
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->width, c.sentW);
        EXPECT_EQ(sent->height, c.sentH);
        if (!c.copied) {
            EXPECT_EQ(upload->path, photo);
        }
    }
}

TEST_F(PhotoPipeline, SmallPhotoIsSentByteForByteWithoutDecoding)
{
    // Only the header of this file is intact: a decoder would fail on it, the size read does not.
    const std::string photo = writeJpeg(temp(photoFileName(4)), 280, 200);
    std::string bytes = fileBytes(photo);
    // A JPEG states its size near the start, so the first half still gives 280x200. That is below
    // 300 on the shorter side, so no copy is needed.
    bytes.resize(bytes.size() / 2);
    // The unnamed stream is closed at the end of the statement, so the shortened file is complete
    // on disk before prepareUpload() reads it.
    std::ofstream(photo, std::ios::binary | std::ios::trunc) << bytes;
    const auto upload = prepareUpload(photo, 300, 0.9);
    ASSERT_TRUE(upload);
    EXPECT_FALSE(upload->copied);
    EXPECT_EQ(fileBytes(upload->path), bytes);
}

// Covers two separate failures: a file that exists but holds no image, and a path with no file.
TEST_F(PhotoPipeline, UnreadablePhotoGivesNoUpload)
{
    std::ofstream(temp("soruResmi1.jpg"), std::ios::binary) << "not a picture";
    EXPECT_FALSE(prepareUpload(temp("soruResmi1.jpg"), 300, 0.9));
    EXPECT_FALSE(prepareUpload(temp("missing.jpg"), 300, 0.9));
}

TEST_F(PhotoPipeline, UsablePhotoIsAJpegWithASize)
{
    writeJpeg(temp("good.jpg"), 40, 30);
    writePng(temp("picture.jpg"), 40, 30);
    std::ofstream(temp("empty.jpg"), std::ios::binary);
    // Starts with the bytes that open a JPEG but has no size after them, so a check of the
    // signature alone would accept it.
    std::ofstream(temp("text.jpg"), std::ios::binary) << "\xFF\xD8\xFF but nothing after";
    EXPECT_TRUE(isUsablePhoto(temp("good.jpg")));
    EXPECT_FALSE(isUsablePhoto(temp("picture.jpg"))) << "a PNG under a .jpg name";
    EXPECT_FALSE(isUsablePhoto(temp("empty.jpg")));
    EXPECT_FALSE(isUsablePhoto(temp("text.jpg")));
    EXPECT_FALSE(isUsablePhoto(temp("missing.jpg")));
}

// With only photo 2 on disk and the number at 3, photo 3 is missing, photo 2 is returned and the
// number becomes 2. With only photo 1, both 3 and 2 are missing, so nothing is returned and the
// number stays 3.
TEST_F(PhotoPipeline, FallbackTriesTheCurrentNumberThenOneStepBack)
{
    struct Case {
        std::vector<int> files;
        int current;
        std::optional<int> shown;
        int after;
    } cases[] = {
        {{3}, 3, 3, 3},  // the photo of the current number
        {{2}, 3, 2, 2},  // one capture cancelled: back to the previous photo and number
        {{1}, 3, {}, 3}, // two cancelled: only one step back is tried
        {{}, 1, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        // Photos of the previous case must go: photo 3 from the first case would otherwise be
        // found in the second, which expects photo 2.
        for (const auto& e : std::filesystem::directory_iterator(app.tempDir()))
            std::filesystem::remove(e.path());
        for (int n : c.files)
            writeJpeg(temp(photoFileName(n)), 20, 20);
        // This global is both the input and a result: the call may lower it, so it is set anew for
        // each case and checked afterwards.
        globalVars().cacheResimID = c.current;
        const auto shown = fallbackPhoto();
        EXPECT_EQ(shown, c.shown ? std::optional<std::string>(temp(photoFileName(*c.shown))) : std::nullopt);
        EXPECT_EQ(globalVars().cacheResimID, c.after);
    }
}

// Needs no running app, as the scale depends only on the two sizes. The landscape photo is scaled
// by 420/3000 = 0.14 to 560x420 and fits the frame; the portrait one becomes 565 wide and about
// 753 high, so it reaches past the frame's 440.
TEST(FrameFit, CoversTheShorterDirectionOfTheFrame)
{
    const Size frame{585, 440};
    struct Case {
        Size photo;
        double scale;
    } cases[] = {
        {{4000, 3000}, 420.0 / 3000}, // landscape: frame height - 20
        {{3000, 4000}, 565.0 / 3000}, // portrait: frame width - 20
        {{1000, 1000}, 565.0 / 1000}, // square counts as portrait
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(frameFitScale(c.photo, frame), c.scale);
}

TEST(PhotoSource, SecondButtonIsTheCameraThirdTheLibrary)
{
    EXPECT_EQ(photoSourceFor(2), CaptureSource::Camera);
    EXPECT_EQ(photoSourceFor(3), CaptureSource::Library);
    // 1 and 4 lie just outside the two valid numbers; for these the result is empty rather than a
    // default source.
    for (int other : {0, 1, 4})
        EXPECT_FALSE(photoSourceFor(other));
}

} // namespace
} // namespace kv::test
