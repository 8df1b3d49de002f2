/*
 * Builds, words and compares error values, each description being one of four alternatives in a
 * variant that stays constant once made. The factories put it behind a shared pointer, so copies
 * of an error point at the same description and a null pointer means no error. Joining nests whole
 * errors into a tree; wording, identity checks and the search for an OS cause walk that tree
 * recursively, left before right.
 */
#include "worker/base/error.h"

#include <variant>

namespace pixhaul::worker {

namespace {
struct Plain {
    std::string text;
};
struct PathFailure {
    std::string op, path;
    std::error_code cause;
};
struct LinkFailure {
    std::string op, from, to;
    std::error_code cause;
};
struct Joined {
    std::vector<Error> parts;
};
}  // namespace

struct Error::Data {
    std::variant<Plain, PathFailure, LinkFailure, Joined> v;
};

Error Error::message(std::string text) {
    return Error(std::make_shared<const Data>(Data{Plain{std::move(text)}}));
}

Error Error::path(std::string op, std::string path, std::error_code cause) {
    return Error(
        std::make_shared<const Data>(Data{PathFailure{std::move(op), std::move(path), cause}}));
}

Error Error::link(std::string op, std::string from, std::string to, std::error_code cause) {
    return Error(std::make_shared<const Data>(
        Data{LinkFailure{std::move(op), std::move(from), std::move(to), cause}}));
}

// An empty operand gives back the other one itself, so its identity survives. Joining a third
// error nests the earlier join instead of flattening it.
Error Error::join(const Error& a, const Error& b) {
    if (!a) return b;
    if (!b) return a;
    return Error(std::make_shared<const Data>(Data{Joined{{a, b}}}));
}

std::string Error::text() const {
    if (!data_) return {};
    struct Visitor {
        std::string operator()(const Plain& p) const { return p.text; }
        std::string operator()(const PathFailure& p) const {
            return p.op + " " + p.path + ": " + systemMessage(p.cause);
        }
        std::string operator()(const LinkFailure& l) const {
            return l.op + " " + l.from + " " + l.to + ": " + systemMessage(l.cause);
        }
        std::string operator()(const Joined& j) const {
            std::string out;
            for (const Error& e : j.parts) {
                if (!out.empty()) out += '\n';
                out += e.text();
            }
            return out;
        }
    };
    return std::visit(Visitor{}, data_->v);
}

bool Error::is(const Error& target) const {
    // An empty error matches nothing, not even another empty one.
    if (!data_ || !target.data_) return false;
    // Compares addresses: copies of one error match, two message() calls with equal words do not.
    if (data_ == target.data_) return true;
    if (const auto* j = std::get_if<Joined>(&data_->v)) {
        for (const Error& e : j->parts)
            if (e.is(target)) return true;
    }
    return false;
}

// The pointer leads into the shared description, so it is valid only while some Error still holds
// that description.
const std::error_code* Error::osCause() const {
    if (!data_) return nullptr;
    if (const auto* p = std::get_if<PathFailure>(&data_->v)) return &p->cause;
    if (const auto* l = std::get_if<LinkFailure>(&data_->v)) return &l->cause;
    if (const auto* j = std::get_if<Joined>(&data_->v)) {
        for (const Error& e : j->parts)
            if (const auto* c = e.osCause()) return c;
    }
    return nullptr;
}

std::string causeInSentence(std::string_view words) {
    while (!words.empty() && (words.back() == ' ' || words.back() == '\t')) words.remove_suffix(1);
    // "Access is denied." loses its period; "Wait..." has a period second to last and keeps all
    // three.
    const bool ellipsis = words.size() >= 2 && words[words.size() - 2] == '.';
    if (words.ends_with('.') && !ellipsis) words.remove_suffix(1);
    return std::string(words);
}

const Error ErrNotConnected = Error::message("LucidLink is not connected");
const Error ErrCancelled = Error::message("operation was cancelled");
const Error ErrStoppedResponding = Error::message("LucidLink stopped responding");

}  // namespace pixhaul::worker
