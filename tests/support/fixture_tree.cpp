/*
 * Lays out test files in a uniquely named folder under the system's temporary directory and reads
 * a tree back as a snapshot that can be compared. Names given relative to the root go through
 * pathOf before they are joined to it, and missing parent folders are made on the way.
 */
#include "support/fixture_tree.h"

#include <atomic>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include "worker/base/paths.h"

namespace pixhaul::testing {

namespace fs = std::filesystem;

TempTree::TempTree() {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    // The random number keeps test processes apart, the counter trees within one process.
    const auto name = "pixhaul-test-" + std::to_string(rd()) + "-" + std::to_string(counter++);
    root_ = fs::temp_directory_path() / name;
    fs::create_directories(root_);
}

TempTree::~TempTree() {
    // A destructor must not throw, so errors land in ec; the first one ends the walk, and removal
    // is tried regardless.
    std::error_code ec;
    // A test may have removed permissions; give them back so the tree can go.
    for (auto it = fs::recursive_directory_iterator(root_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(root_, ec);
}

std::string TempTree::path(const std::string& rel) const {
    if (rel.empty()) return worker::textOf(root_);
    return worker::textOf((root_ / worker::pathOf(rel)).make_preferred());
}

fs::path TempTree::file(const std::string& rel, std::int64_t size) const {
    std::string content(static_cast<size_t>(size), '\0');
    // Byte i is 'a' + i % 26, so 28 bytes read a to z, then "ab".
    for (std::int64_t i = 0; i < size; ++i) content[static_cast<size_t>(i)] = char('a' + i % 26);
    return file(rel, content);
}

fs::path TempTree::file(const std::string& rel, const std::string& content) const {
    const fs::path p = (root_ / worker::pathOf(rel)).make_preferred();
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << content;
    return p;
}

fs::path TempTree::dir(const std::string& rel) const {
    const fs::path p = (root_ / worker::pathOf(rel)).make_preferred();
    fs::create_directories(p);
    return p;
}

// A file that cannot be opened reads as empty text.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TreeShot shotOf(const fs::path& root) {
    TreeShot shot;
    if (!fs::exists(root)) return shot;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const bool file = e.is_regular_file();
        const std::u8string name = e.path().u8string();
        // Folders get size 0 and no bytes, as file_size is not defined for them.
        shot[std::string(name.begin(), name.end())] = {
            file, file ? e.file_size() : 0, e.last_write_time(), file ? readAll(e.path()) : ""};
    }
    return shot;
}

}  // namespace pixhaul::testing
