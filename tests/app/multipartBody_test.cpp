/*
 * Checks that a built multipart body survives a real HTTP round trip. One test posts a file and
 * two text fields to a cpp-httplib server on the loopback address and compares what its handler
 * collected; the other builds from an unreadable file. The handler fills a local of the test from
 * the server thread, so the results are read only after that thread has been joined.
 */
#include "app/multipartBody.h"
#include "tests/support/temporaryFolder.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace kv {
namespace {

// cpp-httplib's server-side multipart parser reads the body back: an independent reader of RFC 7578.
TEST(MultipartBody, IndependentParserReadsBackTheParts)
{
    const test::TemporaryFolder folder("kv-multipart");
    const std::string photo = (folder / "soruResmi1.jpg").string();
    std::string bytes = "\xFF\xD8\xFF\xE0 binary \r\n--not-a-boundary\r\n\0 end";
    // Building a string from a literal stops at the first NUL, so the zero byte under test is
    // appended here.
    bytes.push_back('\0');
    std::ofstream(photo, std::ios::binary) << bytes;

    MultipartBody body;
    body.addFile("file", photo, "image/jpeg", "question.jpg")
        .addField("classLectureID", "12")
        .addField("content", "not: şğü & = \"quoted\"\r\nnext line");
    std::string missing;
    const auto built = body.build(&missing);
    ASSERT_TRUE(built);

    httplib::Server server;
    httplib::MultipartFormDataItems seen;
    server.Post("/up", [&](const httplib::Request& req, httplib::Response& res) {
        for (const auto& [name, item] : req.files)
            seen.push_back(item);
        res.set_content("ok", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread t([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    httplib::Client client("127.0.0.1", port);
    const auto res = client.Post("/up", *built, body.contentType().c_str());
    // Stopping and joining come before the assertions: a failed ASSERT returns at once, and
    // destroying a joinable std::thread ends the process.
    server.stop();
    t.join();
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);

    ASSERT_EQ(seen.size(), 3u);
    // Finds parts by name, since req.files is keyed by name and need not keep the sending order.
    const auto part = [&](const std::string& name) {
        for (const auto& s : seen)
            if (s.name == name)
                return s;
        ADD_FAILURE() << "no part " << name;
        return httplib::MultipartFormData{};
    };
    EXPECT_EQ(part("file").content, bytes);
    EXPECT_EQ(part("file").filename, "question.jpg");
    EXPECT_EQ(part("file").content_type, "image/jpeg");
    EXPECT_EQ(part("classLectureID").content, "12");
    EXPECT_EQ(part("content").content, "not: şğü & = \"quoted\"\r\nnext line");
}

TEST(MultipartBody, UnreadableFileGivesNoBody)
{
    MultipartBody body;
    body.addField("a", "b").addFile("file", "/nonexistent/soruResmi9.jpg", "image/jpeg", "question.jpg");
    std::string missing;
    EXPECT_FALSE(body.build(&missing));
    // The reported path is the local one, not the file name meant for the server.
    EXPECT_EQ(missing, "/nonexistent/soruResmi9.jpg");
}

} // namespace
} // namespace kv
