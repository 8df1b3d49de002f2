/*
 * Keeps a one-to-one pairing of file names and sources in memory and stores it as text, one
 * escaped, tab-separated pair per line below a header. Loading checks the file's kind and size,
 * reads it whole and parses it, and parsing enters each accepted line through the same assignment
 * that callers use. Two maps hold the pairing, one for each direction, and must change together,
 * since a lookup by source goes through both. Saving writes the whole text anew and then swaps it
 * in.
 */
#include "name_record.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

#include "file_io.h"
#include "file_stamp.h"
#include "long_path.h"
#include "paths.h"
#include "name_key.h"
#include "text.h"

namespace pixhaul::worker {

namespace fs = std::filesystem;

namespace {

// The first line; a file that does not start with it is not a record this program can read.
constexpr std::string_view kHeader = "pix-haul names 1";
// Far more than any folder's names need; a larger file is damaged, not read.
constexpr std::int64_t kMaxBytes = std::int64_t{16} << 20;
// Added to the record's own path, so both files share a folder and the rename stays within one
// file system.
constexpr const char* kTempSuffix = ".tmp";

// Tabs and line ends separate fields and entries, so inside a field they are escaped.
std::string escape(std::string_view s) {
    std::string out;
    for (const char c : s) {
        switch (c) {
            // The backslash needs escaping too: otherwise a field with a literal backslash
            // followed by t would come back with a tab.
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

// False for a lone backslash at the end or an unknown escape; `out` then holds only the part
// before it and must not be used.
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

// One element inside the folder: a record must never lead a name elsewhere.
bool plainName(const std::string& name) {
    // The explicit length 3 brings the NUL into the search; as a plain C string the set would end
    // before it.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

Error readAllOf(const std::string& path, std::string& out) {
    File in;
    if (Error err = File::openForReading(path, in)) return err;
    std::byte buf[64 * 1024];
    for (;;) {
        const ReadResult r = in.read(buf);
        out.append(reinterpret_cast<const char*>(buf), r.count);
        // Checked again while reading, because the file can grow after load looked at its size.
        // The text overshoots the limit by at most one buffer.
        if (static_cast<std::int64_t>(out.size()) > kMaxBytes)
            return Error::message("name record too large");
        if (r.error) return r.error;
        if (r.eof) return {};
    }
}

Error writeNew(const std::string& path, const std::string& text) {
    File out;
    if (Error err = File::createNew(path, out)) return err;
    Error err = out.write(std::as_bytes(std::span(text.data(), text.size())));
    // Closed even after a failed write; the write's error comes first, and a failure that shows
    // only at the close is still reported.
    Error closeErr = out.close();
    return err ? err : closeErr;
}

}  // namespace

NameRecord NameRecord::load(const std::string& folder) {
    const std::string path = joinPath(folder, kFileName);
    const PathStamp found = readStamp(longPath(pathOf(path)));
    NameRecord record;
    if (found.kind == PathKind::Missing) return record;
    std::string text;
    // The size is tested before the file is opened. A wrong kind, an oversized file or a read
    // error leaves the record empty, yet it counts as present.
    if (found.kind == PathKind::Regular && found.stamp.size <= kMaxBytes && !readAllOf(path, text))
        record = parse(text);
    record.present_ = true;
    return record;
}

const std::string* NameRecord::sourceOf(const std::string& name) const {
    // Looked up by key, so "Front.TIF" finds the entry recorded as "front.tif".
    const auto it = byName_.find(nameKey(name));
    return it == byName_.end() ? nullptr : &it->second.source;
}

const std::string* NameRecord::nameOf(const std::string& source) const {
    const auto it = nameKeyOf_.find(source);
    // `at` relies on every key in nameKeyOf_ having its entry in byName_, which assign maintains.
    return it == nameKeyOf_.end() ? nullptr : &byName_.at(it->second).name;
}

void NameRecord::assign(const std::string& name, const std::string& source) {
    const std::string key = nameKey(name);
    const auto held = byName_.find(key);
    if (held != byName_.end()) {
        if (held->second.name == name && held->second.source == source) return;
        // The name's former source loses its way back. With front.tif holding A and front_2.tif
        // holding B, giving front.tif to B erases A here and front_2.tif below, leaving the single
        // pair front.tif and B.
        nameKeyOf_.erase(held->second.source);
    }
    if (const auto had = nameKeyOf_.find(source); had != nameKeyOf_.end())
        byName_.erase(had->second);
    byName_[key] = {name, source};
    nameKeyOf_[source] = key;
    changed_ = true;
}

std::string NameRecord::serialize() const {
    std::string out(kHeader);
    out += '\n';
    // The map's order makes the text depend on the entries alone, not on the order they were
    // assigned in.
    for (const auto& [key, entry] : byName_)
        out += escape(entry.name) + '\t' + escape(entry.source) + '\n';
    return out;
}

NameRecord NameRecord::parse(const std::string& text) {
    NameRecord record;
    record.present_ = true;
    std::string_view rest = text;
    bool header = true;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        // Without a final line end `end` is npos, and substr takes all that remains, so the last
        // line still counts.
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);  // edited on Windows
        if (header) {
            if (line != kHeader) return record;
            header = false;
            continue;
        }
        const std::size_t tab = line.find('\t');
        // Exactly one raw tab is accepted; tabs inside a field are written escaped, so a second
        // one cannot come from serialize.
        if (tab == std::string_view::npos || line.find('\t', tab + 1) != std::string_view::npos)
            continue;
        std::string name;
        std::string source;
        if (!unescape(line.substr(0, tab), name) || !unescape(line.substr(tab + 1), source))
            continue;
        // If a name or source appears twice, the later line wins, as with any assignment.
        if (plainName(name) && !source.empty()) record.assign(name, source);
    }
    // assign has set the flag for entries that came from the text itself; they are no change to
    // save.
    record.changed_ = false;
    return record;
}

Error NameRecord::save(const std::string& folder) const {
    const std::string path = joinPath(folder, kFileName);
    const std::string temp = path + kTempSuffix;
    const fs::path tempPath = longPath(pathOf(temp));
    std::error_code ignored;
    fs::remove(tempPath, ignored);  // left by an interrupted save
    Error err = writeNew(temp, serialize());
    if (!err) {
        std::error_code ec;
        // The rename replaces an existing record in one step, and only once the new text has been
        // written and closed without error.
        fs::rename(tempPath, longPath(pathOf(path)), ec);
        if (ec) err = Error::link("rename", temp, path, ec);
    }
    // After a failure the half-made file goes and the error returned is still the first one, not
    // that of the removal.
    if (err) fs::remove(tempPath, ignored);
    return err;
}

}  // namespace pixhaul::worker
