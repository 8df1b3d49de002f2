/*
 * Keeps one folder's pairs of file name and source in two maps and carries them to and from a
 * small text file. Reading goes from load to parse, which checks the first line and the CRC of the
 * body before it builds any entry; writing goes from save through serialize to a temporary file
 * and a rename. Both assign and parse change the maps by way of assign alone, so the two maps stay
 * mirror images. Fields are escaped on writing, which lets parse split on raw tabs and line feeds.
 */
#include "worker/planning/name_record.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

#include "worker/base/file_stamp.h"
#include "worker/base/long_path.h"
#include "worker/base/name_key.h"
#include "worker/base/paths.h"
#include "worker/base/text.h"
#include "worker/filespace/file_io.h"

#ifdef _WIN32
#include "worker/base/windows_api.h"
#endif

namespace pixhaul::worker {

namespace fs = std::filesystem;

namespace {

// The first line: the format and its version, a space and the check value of the rest.
constexpr std::string_view kFormat = "pix-haul names 2 ";
// The first version's whole first line; its records carry no check value.
constexpr std::string_view kFirstVersion = "pix-haul names 1";
// Far more than any folder's names need; a larger file is damaged, not read.
constexpr std::int64_t kMaxBytes = std::int64_t{16} << 20;
constexpr const char* kTempSuffix = ".tmp";

// Tabs and line ends separate fields and entries, so inside a field they are escaped.
std::string escape(std::string_view s) {
    std::string out;
    for (const char c : s) {
        switch (c) {
            // Escaped too, or a source holding a real backslash followed by t would come back with
            // a tab.
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Fails on a backslash at the end or before a letter that escape does not write; `out` then holds
// just the part decoded so far and must be dropped.
bool unescape(std::string_view s, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i == s.size()) return false;
        switch (s[i]) {
            case '\\':
                out += '\\';
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                return false;
        }
    }
    return true;
}

// CRC-32 (the polynomial of zip and PNG), enough to tell a cut, mixed or garbled file.
std::uint32_t crc32Of(std::string_view data) {
    // Built on the first call and kept: entry i is the remainder of the single byte i, so the loop
    // below takes a whole byte per step.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // With no data the two inversions cancel out, so an empty body has the check value 00000000.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : data)
        crc = table[(crc ^ static_cast<unsigned char>(ch)) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// The width is fixed and the digits are lower case because parse compares this text, not the
// number: 0x1A2B gives 00001a2b.
std::string hex8(std::uint32_t v) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(v));
    return buf;
}

// One element inside the folder: a record must never lead a name elsewhere.
bool plainName(const std::string& name) {
    // The length is passed because the list ends in a zero byte, which a plain literal would lose.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

Error readAllOf(const std::string& path, std::string& out) {
    File in;
    if (Error err = File::openForReading(path, in)) return err;
    std::byte buf[64 * 1024];
    for (;;) {
        // Bytes count even when they arrive with an error or the end of the file. The limit is
        // tested per block because the file can grow after load took its size.
        const ReadResult r = in.read(buf);
        out.append(reinterpret_cast<const char*>(buf), r.count);
        if (static_cast<std::int64_t>(out.size()) > kMaxBytes)
            return Error::message("name record too large");
        if (r.error) return r.error;
        if (r.eof) return {};
    }
}

// Hidden on Windows, where a leading dot does not hide a file; a dot-name is enough
// elsewhere. Set on the temporary file, so the record is hidden the moment it is there.
Error hide(const std::string& path) {
#ifdef _WIN32
    // The present attributes are read first so that adding the hidden flag keeps the others.
    const fs::path p = longPath(pathOf(path));
    const DWORD attributes = ::GetFileAttributesW(p.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        !::SetFileAttributesW(p.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN))
        return Error::path(
            "hide", path,
            std::error_code(static_cast<int>(::GetLastError()), std::system_category()));
#else
    (void)path;
#endif
    return {};
}

Error writeNew(const std::string& path, const std::string& text) {
    File out;
    if (Error err = File::createNew(path, out)) return err;
    Error err = out.write(std::as_bytes(std::span(text.data(), text.size())));
    // Closed after a failed write too. The write's error comes first; a failure that shows only on
    // closing is still reported.
    Error closeErr = out.close();
    return err ? err : closeErr;
}

}  // namespace

NameRecord NameRecord::load(const std::string& folder) {
    const std::string path = joinPath(folder, kFileName);
    const PathStamp found = readStamp(longPath(pathOf(path)));
    NameRecord record;
    // Only a missing path counts as absent. A folder of that name, an oversized file or a failed
    // read ends as Unreadable below.
    if (found.kind == PathKind::Missing) return record;
    std::string text;
    if (found.kind == PathKind::Regular && found.stamp.size <= kMaxBytes && !readAllOf(path, text))
        return parse(text);
    record.state_ = State::Unreadable;
    return record;
}

// The pointer leads into the map, so a later assign can change or free what it points to.
const std::string* NameRecord::sourceOf(const std::string& name) const {
    const auto it = byName_.find(nameKey(name));
    return it == byName_.end() ? nullptr : &it->second.source;
}

const std::string* NameRecord::nameOf(const std::string& source) const {
    const auto it = nameKeyOf_.find(source);
    // The lookup cannot miss: assign keeps every key stored in nameKeyOf_ present in byName_.
    return it == nameKeyOf_.end() ? nullptr : &byName_.at(it->second).name;
}

// Keeps the pairing one to one. If a.tif holds S1 and b.tif holds S2, assigning a.tif to S2 drops
// both old pairs and leaves a.tif with S2.
void NameRecord::assign(const std::string& name, const std::string& source) {
    const std::string key = nameKey(name);
    const auto held = byName_.find(key);
    if (held != byName_.end()) {
        // An exact repeat leaves changed_ alone; a new spelling of the same key goes on and
        // replaces the old one.
        if (held->second.name == name && held->second.source == source) return;
        nameKeyOf_.erase(held->second.source);
    }
    if (const auto had = nameKeyOf_.find(source); had != nameKeyOf_.end())
        byName_.erase(had->second);
    byName_[key] = {name, source};
    nameKeyOf_[source] = key;
    changed_ = true;
}

std::string NameRecord::serialize() const {
    std::string body;
    // The map's order makes the text depend on the pairs alone, not on the order they were
    // assigned in.
    for (const auto& [key, entry] : byName_)
        body += escape(entry.name) + '\t' + escape(entry.source) + '\n';
    return withCheck(body);
}

std::string NameRecord::withCheck(std::string_view body) {
    return std::string(kFormat) + hex8(crc32Of(body)) + '\n' + std::string(body);
}

NameRecord NameRecord::parse(const std::string& text) {
    NameRecord record;
    const std::size_t firstEnd = text.find('\n');
    // Without a line feed this is the whole text, so a first-version line with no line end is
    // still recognised.
    const std::string_view first = std::string_view(text).substr(0, firstEnd);
    if (first == kFirstVersion || first == std::string(kFirstVersion) + '\r') return record;
    record.state_ = State::Unreadable;
    if (firstEnd == std::string::npos || !first.starts_with(kFormat)) return record;
    const std::string_view body = std::string_view(text).substr(firstEnd + 1);
    if (first.substr(kFormat.size()) != hex8(crc32Of(body))) return record;
    // Entries gather here while `record` stays empty, so a bad line halfway through returns none
    // of the pairs before it.
    NameRecord read;
    std::string_view rest = body;
    // An empty body skips the loop and gives a Usable record without names.
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) return record;  // every entry ends its line
        const std::string_view line = rest.substr(0, end);
        rest = rest.substr(end + 1);
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos || line.find('\t', tab + 1) != std::string_view::npos)
            return record;
        std::string name;
        std::string source;
        // Duplicates are refused before assign, which would otherwise silently drop the earlier
        // pair; names differing only in letter case count as duplicates.
        if (!unescape(line.substr(0, tab), name) || !unescape(line.substr(tab + 1), source) ||
            !plainName(name) || source.empty() || read.sourceOf(name) || read.nameOf(source))
            return record;
        read.assign(name, source);
    }
    read.state_ = State::Usable;
    // assign set the flag, but these pairs are already in the file.
    read.changed_ = false;
    return read;
}

// Being const, this leaves changed_ as it was, so changed() still returns true after a successful
// save.
Error NameRecord::save(const std::string& folder) const {
    const std::string path = joinPath(folder, kFileName);
    const std::string temp = path + kTempSuffix;
    const fs::path tempPath = longPath(pathOf(temp));
    std::error_code ignored;
    fs::remove(tempPath, ignored);  // left by an interrupted save
    // Each step runs only if the one before succeeded, and the old record stays in place until the
    // rename. On failure the temporary file is removed, and the first error is what the caller
    // gets.
    Error err = writeNew(temp, serialize());
    if (!err) err = hide(temp);
    if (!err) err = renameReplacing(temp, path);
    if (err) fs::remove(tempPath, ignored);
    return err;
}

}  // namespace pixhaul::worker
