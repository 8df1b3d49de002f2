// One window per user session: a second start of the program ends with status 0 after asking
// the first to come forward, and the first hears the request. The second start is a real
// process of its own (second_start.cpp); the first is this test, with a real event loop. On
// Windows builds this runs under Wine with the session's mutex and message window.
#include "one_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "support/eventually.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace pixhaul::program {
namespace {

using namespace std::chrono_literals;
using pixhaul::testing::eventually;

// A session name of this test's own, so that neither a running program nor another test
// program beside it shares the claim.
std::string uniqueName(const char* what) {
    return std::string("pix-haul-test-") + what + "-" +
           std::to_string(QCoreApplication::applicationPid());
}

// What a claim leaves in the user's runtime folder goes with the test (POSIX; Windows keeps
// only kernel objects, which go with their holders).
class OneWindow : public ::testing::Test {
  protected:
    std::string name(const char* what) {
        names_.push_back(uniqueName(what));
        return names_.back();
    }
    void TearDown() override {
#ifndef _WIN32
        for (const std::string& n : names_) {
            const std::string base = sessionFolder() + "/" + n;
            ::unlink((base + ".lock").c_str());
            ::unlink((base + ".sock").c_str());
        }
#endif
    }

  private:
    std::vector<std::string> names_;
};

// Starts the second start for `name` and waits for its end while this process answers its
// events (the request arrives through them).
int secondStart(const std::string& name) {
    QProcess second;
    second.start(QDir(QCoreApplication::applicationDirPath()).filePath("app_second_start"),
                 {QString::fromStdString(name)});
    if (!second.waitForStarted(30000)) return -1;
    if (!eventually([&] { return second.state() == QProcess::NotRunning; }, 60s)) {
        second.kill();
        second.waitForFinished();
        return -2;
    }
    return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -3;
}

TEST_F(OneWindow, ASecondStartAsksTheFirstToComeForwardAndEnds) {
    const std::string session = name("ask");
    ClaimResult first = claimSession(session);
    ASSERT_NE(first.claim, nullptr) << "nobody holds the session yet";
    EXPECT_FALSE(first.another);
    int requests = 0;
    first.claim->onRequest([&] { ++requests; });

    EXPECT_EQ(secondStart(session), 0) << "the second start ends with status 0";
    EXPECT_TRUE(eventually([&] { return requests == 1; })) << "the first heard the request";

    EXPECT_EQ(secondStart(session), 0);
    EXPECT_TRUE(eventually([&] { return requests == 2; })) << "and every later one";
}

TEST_F(OneWindow, ARequestBeforeTheWindowIsThereIsAnsweredOnceItIs) {
    const std::string session = name("early");
    ClaimResult first = claimSession(session);
    ASSERT_NE(first.claim, nullptr);
    EXPECT_EQ(secondStart(session), 0);
    QCoreApplication::processEvents();
    int requests = 0;
    first.claim->onRequest([&] { ++requests; });
    EXPECT_TRUE(eventually([&] { return requests == 1; }));
}

TEST_F(OneWindow, TheClaimGoesWithItsHolder) {
    const std::string session = name("release");
    {
        ClaimResult first = claimSession(session);
        ASSERT_NE(first.claim, nullptr);
    }
#ifndef _WIN32
    struct stat st {};
    EXPECT_NE(::lstat((sessionFolder() + "/" + session + ".sock").c_str(), &st), 0)
        << "the socket goes with its holder";
#endif
    EXPECT_EQ(secondStart(session), 3) << "with nobody holding it, a start is the first itself";
    ClaimResult again = claimSession(session);
    EXPECT_NE(again.claim, nullptr) << "a claim left behind by an ended first is taken over";
}

TEST_F(OneWindow, ComingForwardShowsAMinimisedWindowAgain) {
    QMainWindow window;
    window.showMinimized();
    comeForward(&window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
}

// The program itself, started twice: the second start ends with status 0 while the first
// window stays open. Its session lives in a runtime folder of the test's own (on Windows in
// the session of the test's Wine prefix).
class TheProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(runtime.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
#ifdef _WIN32
        env.remove("QT_QPA_PLATFORM");  // the program has Qt's Windows platform alone
#else
        env.insert("QT_QPA_PLATFORM", "offscreen");
#endif
        first.setProcessEnvironment(env);
        second.setProcessEnvironment(env);
        if (sessionHeld()) GTEST_SKIP() << "a pix-haul already holds this session";
    }
    void TearDown() override {
        for (QProcess* p : {&first, &second}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->kill();
            p->waitForFinished(30000);
        }
    }
    static QString program() {
        return QDir(QCoreApplication::applicationDirPath()).filePath(PIXHAUL_PROGRAM_FROM_TESTS);
    }
    bool sessionHeld() const {
#ifdef _WIN32
        return FindWindowExW(HWND_MESSAGE, nullptr, L"pix-haul.session", L"com.artvault.pixhaul");
#else
        return QFileInfo::exists(runtime.filePath("com.artvault.pixhaul.sock"));
#endif
    }

    QTemporaryDir runtime;
    QProcess first, second;
};

TEST_F(TheProgram, ASecondStartEndsAndTheFirstWindowStaysOpen) {
    first.start(program(), {});
    ASSERT_TRUE(first.waitForStarted(30000)) << program().toStdString();
    ASSERT_TRUE(
        eventually([&] { return sessionHeld() || first.state() == QProcess::NotRunning; }, 60s));
    ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();

    second.start(program(), {});
    ASSERT_TRUE(second.waitForStarted(30000));
    ASSERT_TRUE(eventually([&] { return second.state() == QProcess::NotRunning; }, 60s))
        << "the second start ends by itself";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running) << "the first window stays";
}

#ifndef _WIN32
TEST(OneWindowFolder, IsTheRuntimeFolderElseAPrivateOneUnderTmp) {
    const char* set = std::getenv("XDG_RUNTIME_DIR");
    const std::string runtime = set ? set : "";
    if (!runtime.empty()) {
        EXPECT_EQ(sessionFolder(), runtime);
    }

    ::unsetenv("XDG_RUNTIME_DIR");
    const std::string own = sessionFolder();
    ::setenv("XDG_RUNTIME_DIR", "relative/folder", 1);
    const std::string notAbsolute = sessionFolder();
    if (!runtime.empty()) ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

    EXPECT_EQ(own, "/tmp/pix-haul-" + std::to_string(::getuid()));
    EXPECT_EQ(notAbsolute, own);
    struct stat st {};
    ASSERT_EQ(::lstat(own.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the user's alone";
}
#endif

}  // namespace
}  // namespace pixhaul::program
