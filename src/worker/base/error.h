#pragma once
// Errors as values. An Error is either empty (no error) or shares one immutable
// description; copying is cheap and thread-safe. Callers recognise the engine's special
// errors by identity (ErrNotConnected, ErrCancelled), never by their text.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace pixhaul::worker {

class Error {
  public:
    Error() = default;  // no error

    static Error message(std::string text);
    // An operation on one path ("open", "mkdir", ...) that failed with an OS cause.
    static Error path(std::string op, std::string path, std::error_code cause);
    // An operation on two paths (rename) that failed with an OS cause.
    static Error link(std::string op, std::string from, std::string to, std::error_code cause);
    // Both errors at once; their texts one per line. Empty parts drop out.
    static Error join(const Error& a, const Error& b);

    explicit operator bool() const { return data_ != nullptr; }
    std::string text() const;

    // True when this error is `target` or joins it (identity, not text).
    bool is(const Error& target) const;
    // The OS cause of the first path or link error found in this error or what it joins.
    const std::error_code* osCause() const;

    struct Data;

  private:
    explicit Error(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
    std::shared_ptr<const Data> data_;
};

// "LucidLink is not connected": the filespace root is not an existing folder.
extern const Error ErrNotConnected;
// The one error every cancelled operation returns.
extern const Error ErrCancelled;
// "LucidLink stopped responding": the filespace stopped answering during a run (files in a
// row whose reads stalled, or a listing while planning), which ended the run early.
extern const Error ErrStoppedResponding;

// The operating system's wording of an error code, as a user would read it: on Windows
// always in English, in Windows' words (error_words.h).
std::string systemMessage(const std::error_code& ec);

// A cause as it reads inside a sentence of the program's own, in parentheses or before a
// semicolon: without its closing period (Windows' texts end with one), so the sentence
// around it keeps the only one. An ellipsis stays.
std::string causeInSentence(std::string_view words);

}  // namespace pixhaul::worker
