#pragma once
// Whether files already in a destination folder hold exactly a source's bytes: the last
// word on a name whose file the folder's name record cannot vouch for. The source is read
// once, whatever the number of files it is compared with; each file is dropped from the
// comparison at its first difference. Blocking file reads on the caller's thread; safe
// from any thread.

#include <functional>
#include <string>
#include <vector>

namespace pixhaul::worker {

// One flag per candidate, in order: true when it holds the same bytes as `source`, neither
// more nor fewer. A candidate or a source that cannot be read holds nothing the same.
// `progress`, if set, is called after every piece of the source read, so a caller that
// bounds the wait can tell a slow read from a hung one.
std::vector<bool> sameBytes(const std::string& source, const std::vector<std::string>& candidates,
                            const std::function<void()>& progress = {});

}  // namespace pixhaul::worker
