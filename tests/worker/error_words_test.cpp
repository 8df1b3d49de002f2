// How an operating system's error reads in the window's lines: on Windows in Windows' own
// English words (or the program's own where the system has none), never in the C library's
// POSIX words that the C++ library's file functions report there too; elsewhere in the
// system's own words. The Windows cases run in Windows builds (under Wine here).

#include "worker/base/error_words.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <stop_token>
#include <string>
#include <system_error>

#include "support/fixture_tree.h"
#include "worker/base/error.h"
#include "worker/base/file_stamp.h"
#include "worker/base/long_path.h"
#include "worker/base/paths.h"
#include "worker/copying/copy_file.h"
#include "worker/filespace/file_io.h"
#include "worker/filespace/open_folder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace pixhaul::worker {
namespace {

namespace fs = std::filesystem;
using testing::TempTree;

std::string posixWords(int errnoValue) { return std::generic_category().message(errnoValue); }

// Inside a sentence of the program's own a cause loses its closing period, whichever
// system worded it; nothing else of it changes.
TEST(CauseInSentence, DropsOnlyTheClosingPeriod) {
    const struct {
        const char* words;
        const char* inSentence;
    } cases[] = {
        {"Access is denied.", "Access is denied"},
        {"Permission denied", "Permission denied"},
        {"The data on the disk cannot be read (cyclic redundancy check).",
         "The data on the disk cannot be read (cyclic redundancy check)"},
        {"Windows reported error 196607. ", "Windows reported error 196607"},
        {"It stopped at 3.5 GB.", "It stopped at 3.5 GB"},
        {"Waiting...", "Waiting..."},
        {".", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(causeInSentence(c.words), c.inSentence) << c.words;
}

TEST(CauseInSentence, EverySystemCauseReadsWithoutItsPeriod) {
    for (const int e : {EEXIST, EIO, ENOENT, EACCES, ENOSPC, EROFS}) {
        const std::string words = systemMessage(std::error_code(e, std::generic_category()));
        SCOPED_TRACE(words);
        const std::string inSentence = causeInSentence(words);
        ASSERT_FALSE(inSentence.empty());
        EXPECT_NE(inSentence.back(), '.');
        EXPECT_TRUE(words.starts_with(inSentence));
    }
}

#ifdef _WIN32

// What Windows itself says in English for the error, asked here without the engine; the
// program's own words where this system has no English text for it.
std::string windowsWords(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
        nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (n == 0) return ownWindowsWords(code);
    std::wstring text(buffer, n);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    return textOf(fs::path(text));
}

struct ErrnoCase {
    int errnoValue;
    DWORD windowsError;
};

TEST(ErrorWordsOnWindows, TheLibrarysPosixErrorsReadAsWindowsWouldWordThem) {
    const ErrnoCase cases[] = {
        {EEXIST, ERROR_FILE_EXISTS},
        {EIO, ERROR_IO_DEVICE},
        {ENOENT, ERROR_FILE_NOT_FOUND},
        {EACCES, ERROR_ACCESS_DENIED},
        {ENOSPC, ERROR_DISK_FULL},
        {ENOTDIR, ERROR_PATH_NOT_FOUND},
        {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    };
    for (const ErrnoCase& c : cases) {
        SCOPED_TRACE(posixWords(c.errnoValue));
        const std::string words =
            systemMessage(std::error_code(c.errnoValue, std::generic_category()));
        EXPECT_EQ(words, windowsWords(c.windowsError));
        EXPECT_NE(words, posixWords(c.errnoValue));
    }
}

TEST(ErrorWordsOnWindows, WindowsErrorsAreWindowsEnglishTextOnOneLine) {
    for (const DWORD code : {DWORD{ERROR_FILE_EXISTS}, DWORD{ERROR_ACCESS_DENIED},
                             DWORD{ERROR_SHARING_VIOLATION}, DWORD{ERROR_PATH_NOT_FOUND}}) {
        SCOPED_TRACE(code);
        const std::string words =
            systemMessage(std::error_code(static_cast<int>(code), std::system_category()));
        EXPECT_EQ(words, windowsWords(code));
        EXPECT_EQ(words.find_first_of("\r\n"), std::string::npos) << words;
        ASSERT_FALSE(words.empty());
        EXPECT_EQ(words.back(), '.') << "a sentence: " << words;
    }
}

TEST(ErrorWordsOnWindows, EveryMappedErrorHasTheProgramsOwnEnglishWords) {
    // A Windows in another language may have no English texts: the program's own words
    // stand in, so the sentence around them stays English throughout.
    for (const int e : {EEXIST,       ENOENT, ENOTDIR,   EACCES, EPERM,   EISDIR, ENOSPC, EIO,
                        ENAMETOOLONG, EINVAL, ENOTEMPTY, EBUSY,  EROFS,   EMFILE, ENFILE, ENOMEM,
                        EXDEV,        EBADF,  ETIMEDOUT, ENOSYS, ENOTSUP, EAGAIN, EILSEQ}) {
        SCOPED_TRACE(posixWords(e));
        const unsigned long code = windowsErrorOf(std::error_code(e, std::generic_category()));
        ASSERT_NE(code, 0u);
        const std::string own = ownWindowsWords(code);
        ASSERT_FALSE(own.empty());
        EXPECT_EQ(own.back(), '.');
    }
    EXPECT_EQ(ownWindowsWords(ERROR_FILE_EXISTS), "The file exists.");
}

TEST(ErrorWordsOnWindows, AnErrorWithoutAnyTextIsStillAnEnglishSentence) {
    constexpr int kNoSuchError = 0x2FFFF;
    EXPECT_EQ(systemMessage(std::error_code(kNoSuchError, std::system_category())),
              "Windows reported error 196607.");
    EXPECT_EQ(systemMessage(std::error_code(EHOSTUNREACH, std::generic_category())),
              "The operation failed (error " + std::to_string(EHOSTUNREACH) + ").");
}

TEST(ErrorWordsOnWindows, AFolderThatCannotBeMadeOverAFileSaysSoInWindowsWords) {
    TempTree tree;
    const fs::path file = tree.file("taken", std::string("x"));
    std::error_code ec;
    fs::create_directory(file, ec);
    ASSERT_TRUE(ec) << "a file is in the way";
    EXPECT_EQ(systemMessage(ec), windowsWords(ERROR_FILE_EXISTS));
    EXPECT_NE(systemMessage(ec), "File exists");
}

TEST(ErrorWordsOnWindows, AFailedRenameKeepsWindowsOwnCause) {
    // The C++ library words every failed rename but a denied one as "Input/output error".
    TempTree tree;
    tree.dir("dest");
    const std::string missing = tree.path("dest/a.tif.part");
    const std::string target = tree.path("dest/a.tif");
    const Error err =
        OpenFolder::byPath(tree.path("dest"))->rename("a.tif.part", missing, "a.tif", target);
    ASSERT_TRUE(err);
    const std::error_code* cause = err.osCause();
    ASSERT_NE(cause, nullptr);
    EXPECT_EQ(cause->category(), std::system_category());
    EXPECT_EQ(cause->value(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(systemMessage(*cause), windowsWords(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(err.text().find("Input/output error"), std::string::npos) << err.text();
}

TEST(ErrorWordsOnWindows, ACopyWhoseFolderIsBlockedByAFileFailsInWindowsWords) {
    // The line a run shows is "Could not copy <name>: " and these words.
    TempTree tree;
    const fs::path src = tree.file("src/a.tif", std::string("bytes"));
    tree.file("dest/renders", std::string("a file where the folder goes"));
    const ModTime listed = readStamp(longPath(src)).stamp.modified;
    const CopyOutcome out = copyFile(
        std::stop_token{}, {textOf(src), tree.path("dest/renders/a.tif"), 5, listed}, {}, {});
    ASSERT_FALSE(out.copied);
    ASSERT_TRUE(out.error);
    const std::string words = failReason(out.error);
    EXPECT_EQ(words, windowsWords(ERROR_PATH_NOT_FOUND));
    EXPECT_NE(words, posixWords(ENOTDIR));
}

#else

TEST(ErrorWordsElsewhere, AreTheSystemsOwn) {
    for (const int e : {EEXIST, EIO, ENOENT, EACCES})
        EXPECT_EQ(systemMessage(std::error_code(e, std::generic_category())), posixWords(e));
}

TEST(ErrorWordsElsewhere, AFailedRenameKeepsItsCause) {
    TempTree tree;
    const Error err = renameReplacing(tree.path("missing"), tree.path("there"));
    ASSERT_TRUE(err);
    ASSERT_NE(err.osCause(), nullptr);
    EXPECT_EQ(err.osCause()->value(), ENOENT);
    EXPECT_EQ(systemMessage(*err.osCause()), posixWords(ENOENT));
}

#endif

}  // namespace
}  // namespace pixhaul::worker
