#pragma once
// A temporary folder for one test, removed with everything in it when the object dies,
// and small helpers to lay out files in it.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>

namespace pixhaul::testing {

class TempTree {
  public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::filesystem::path& root() const { return root_; }
    // UTF-8 text of root / rel ("/" in rel is a separator).
    std::string path(const std::string& rel = {}) const;
    // Creates the file and its folders; `size` bytes of a repeating pattern.
    std::filesystem::path file(const std::string& rel, std::int64_t size = 0) const;
    std::filesystem::path file(const std::string& rel, const std::string& content) const;
    std::filesystem::path dir(const std::string& rel) const;

  private:
    std::filesystem::path root_;
};

std::string readAll(const std::filesystem::path& p);

// Everything below a folder: each path with its kind (a file or not), size, time and, for
// files, bytes; two snapshots are equal only when nothing there changed.
using TreeShot =
    std::map<std::string,
             std::tuple<bool, std::uintmax_t, std::filesystem::file_time_type, std::string>>;
TreeShot shotOf(const std::filesystem::path& root);

}  // namespace pixhaul::testing
