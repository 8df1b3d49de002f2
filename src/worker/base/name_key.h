#pragma once
// The one key every comparison of names without regard to letter case goes through:
// reserved destination paths, version groups, the SKU prefix and extensions. Two names get
// the same key when Windows would take them for one file (its letter case covers the whole
// of Unicode) or when they are the same text in two Unicode forms, as Macs and Windows
// write the same name differently. The key is only compared, never shown or used as a
// path: destinations keep the source's own spelling. Pure function; safe from any thread.

#include <string>
#include <string_view>

namespace pixhaul::worker {

// The name in the composed form (NFC) with every letter replaced by its case key (lower
// case where there is one); bytes that are not valid UTF-8 stay as they are.
std::string nameKey(std::string_view name);

}  // namespace pixhaul::worker
