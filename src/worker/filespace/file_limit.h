#pragma once
// What the process's limit of open files leaves a run: how many folders it may hold open
// (FolderHandles) and how many files it may copy at once, each copy holding its source, its
// ".part" and the two folders they are in. A limit far below the usual (`ulimit -n 64`) then
// makes a run slower, never makes its files fail. On Windows handles have no such small limit.
//
// Thread-safety: pure functions over the limit, which is asked of the system on each call.

#include <cstddef>
#include <optional>
#include <system_error>

#include "worker/base/error.h"

namespace pixhaul::worker {

// The process's soft limit of open descriptors; nothing where it sets none.
std::optional<std::size_t> openFileLimit();

// The folders held open at most under `limit`: a quarter of it, at most `most`, at least 1.
std::size_t heldFoldersUnder(std::optional<std::size_t> limit, std::size_t most);
// The copies at once under `limit` with `folders` held besides: what is left after a share
// kept for the rest of the program, four descriptors a copy; at most `most`, at least 1.
int copiesUnder(std::optional<std::size_t> limit, std::size_t folders, int most);

// copiesUnder this process's limit, beside the folders FolderHandles holds under it.
int copiesAllowed(int most);

// The error is the process or the system out of descriptors (EMFILE, ENFILE).
bool outOfDescriptors(const Error& err);
bool outOfDescriptors(const std::error_code& cause);

// The folders the walk of the filespace lists at once at most under `limit`: each holds one
// descriptor while it lists, and the rest of the program keeps a share; at most `most`, at
// least 1.
int listingsUnder(std::optional<std::size_t> limit, int most);

}  // namespace pixhaul::worker
