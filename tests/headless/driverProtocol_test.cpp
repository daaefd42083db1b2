// The driver protocol over pipes, against the demo executable: one reply line per command line, error
// answers that let the session go on, and exit code 0 at quit or end of input.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Starts the demo executable as a child process and talks to it through two pipes, one JSON
// command line out and one reply line back. DemoProcess owns the child and both streams. The tests
// check started() before anything else, because the request methods use the streams without
// testing them. A session ends when the input is closed or quit is sent; the tests then read the
// end of output and collect the exit code.
extern char** environ;

namespace {

class DemoProcess {
public:
    DemoProcess()
    {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        // These closes run in the child after the two dup2 calls. A child that kept its copy of
        // toChild[1] would hold its own input open and never see the end of it.
        for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
            posix_spawn_file_actions_addclose(&actions, fd);
        char* argv[] = {const_cast<char*>(KV_DRIVER_DEMO), nullptr};
        if (posix_spawn(&m_pid, KV_DRIVER_DEMO, &actions, nullptr, argv, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent gives up the child's ends as well. If it kept fromChild[1], readLine() would
        // block instead of returning "" after the child has exited.
        close(toChild[0]);
        close(fromChild[1]);
        m_in = fdopen(toChild[1], "w");
        m_out = fdopen(fromChild[0], "r");
    }
    ~DemoProcess()
    {
        closeInput();
        if (m_out)
            fclose(m_out);
        // A test that stopped at a failed assertion has not called wait(), so the child is killed
        // and reaped here and leaves no process behind.
        if (m_pid > 0 && !m_waited) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    [[nodiscard]] bool started() const { return m_pid > 0 && m_in && m_out; }

    void sendLine(const std::string& line)
    {
        fputs((line + "\n").c_str(), m_in);
        // The stream to a pipe is buffered. Unflushed, the command would stay here while
        // readLine() waits for its reply.
        fflush(m_in);
    }
    // The next reply line, or "" at end of output.
    std::string readLine()
    {
        std::string line;
        for (int c; (c = fgetc(m_out)) != EOF && c != '\n';)
            line.push_back(static_cast<char>(c));
        return line;
    }
    nlohmann::json request(const std::string& line)
    {
        sendLine(line);
        // Parsing without exceptions turns a bad or empty reply into a discarded value, which the
        // is_object() check then reports.
        return nlohmann::json::parse(readLine(), nullptr, false);
    }
    void closeInput()
    {
        if (m_in)
            fclose(m_in);
        // The null lets the destructor call this again after a test has closed the input itself.
        m_in = nullptr;
    }
    // Exit code of the process, once it has ended.
    int wait()
    {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_waited = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    FILE* m_in = nullptr;
    FILE* m_out = nullptr;
    bool m_waited = false;
};

TEST(DriverProtocol, BadLinesAreAnsweredAndTheSessionGoesOn)
{
    DemoProcess demo;
    ASSERT_TRUE(demo.started());
    const struct {
        const char* line;
        const char* errorContains;
    } cases[] = {
        {"{not json", "malformed"},
        {"[1,2]", "object"},
        {R"({"id":"okBtn"})", "missing cmd"},
        {R"({"cmd":"fly"})", "unknown command"},
        {R"({"cmd":"tap"})", "missing id"},
        {R"({"cmd":"tap","id":"gizliBtn"})", "not visible"},
        {R"({"cmd":"tap","id":"yokBtn"})", "no object"},
        {R"({"cmd":"advance","ms":"çok"})", "number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const nlohmann::json reply = demo.request(c.line);
        ASSERT_TRUE(reply.is_object());
        EXPECT_EQ(reply["ok"], false);
        EXPECT_NE(reply.value("error", "").find(c.errorContains), std::string::npos) << reply.dump();
    }
    // The same process has just refused eight lines, and the count of 1 shows that none of them
    // pressed the button.
    const nlohmann::json tapped = demo.request(R"({"cmd":"tap","id":"okBtn"})");
    EXPECT_EQ(tapped["ok"], true);
    EXPECT_EQ(demo.request(R"({"cmd":"find","id":"sayac"})")["text"], "Basıldı: 1");
    demo.closeInput();
    EXPECT_EQ(demo.readLine(), ""); // nothing but replies on standard output
    EXPECT_EQ(demo.wait(), 0);
}

TEST(DriverProtocol, QuitRepliesThenExitsWithZero)
{
    DemoProcess demo;
    ASSERT_TRUE(demo.started());
    EXPECT_EQ(demo.request(R"({"cmd":"advance","ms":100})")["now"], 100);
    EXPECT_EQ(demo.request(R"({"cmd":"quit"})"), (nlohmann::json{{"ok", true}}));
    EXPECT_EQ(demo.readLine(), "");
    EXPECT_EQ(demo.wait(), 0);
}

} // namespace
