// The real executable under the test display: its window appears, and a close request from
// outside ends it with exit code 0.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "test_support.h"

namespace {

// Gathers all that the command prints on standard output. A pipe that cannot be opened gives an
// empty string, and the exit status is dropped, so the caller sees a failed command only as text
// it cannot find.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

} // namespace

TEST(SmokeTest, WindowAppearsAndSigtermEndsWithExitCodeZero) {
    const char* display = std::getenv("SONQUILL_TEST_DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no test display (./dev test starts one)";
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // If execl returns, _exit ends the child at once, so it never runs on into the parent's half
    // of the test.
    if (pid == 0) {
        ::setenv("DISPLAY", display, 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::execl(SONQUILL_EXECUTABLE, SONQUILL_EXECUTABLE, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    bool found = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!found && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        found = run(std::string("xwininfo -root -tree -display ") + display).find("\"Sonquill\"") != std::string::npos;
        int status;
        // WNOHANG makes waitpid return 0 while the editor still runs. Getting pid back means it
        // has ended and is reaped, and FAIL leaves before any signal goes to that stale pid.
        if (::waitpid(pid, &status, WNOHANG) == pid) FAIL() << "the editor ended before its window appeared";
    }
    EXPECT_TRUE(found) << "no window captioned \"Sonquill\"";
    ::kill(pid, SIGTERM);
    int status = 0;
    bool ended = false;
    // 100 waits of 100 ms give about 10 seconds.
    for (int i = 0; i < 100 && !ended; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        FAIL() << "the editor did not end after the close request";
    }
    // The exit code has meaning only after a normal exit; death by the signal itself stops here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
