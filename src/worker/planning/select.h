#pragma once
// File-name rules of the copy engine: which names are images of the chosen file type, which
// names are versions of the same image and which version wins, and which PPID exports count.
// Pure functions that look only at names, never at the file system; safe from any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pixhaul::worker {

struct NameParts {
    std::string stem;
    std::string ext;  // from the last dot after the last "/" or "\", dot included; may be empty
};

struct VersionInfo {
    std::string base;  // as its nameKey, without the version token
    std::int64_t number = 0;
    bool found = false;
};

struct GroupInfo {
    std::string key;  // base (as its nameKey) + "|" + format key
    std::int64_t number = 0;
    bool found = false;
};

NameParts splitName(std::string_view name);
// The format key of an extension, looked up by its nameKey; empty when it is no image.
std::string formatOfExt(std::string_view ext);
// True when `name` is an image of `format` ("" or "all": any image type).
bool formatMatches(std::string_view name, std::string_view format);

bool isVersionSep(char c);
// The last token "v" + 2 or 3 digits, at the start or after a separator, that ends the stem
// or is followed by a separator.
VersionInfo parseVersion(std::string_view stem);
// Base name and format key joined by "|": names that differ only in letter case (in any
// script), in Unicode form (composed or decomposed) or in ".tif"/".tiff" fall together.
// The number and flag are those of parseVersion.
GroupInfo groupKey(std::string_view name);
// The newest version of each image plus unversioned images that have no versioned kin,
// sorted byte-wise ascending.
std::vector<std::string> selectLatest(const std::vector<std::string>& names);
// True when the stem has no letter that simple upper-casing would change (Unicode-wide).
bool isUpperStem(std::string_view name);

}  // namespace pixhaul::worker
