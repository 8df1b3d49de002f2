/*
 * Reads folders, links and single paths through the Windows API. readFolder opens the folder,
 * confirms that it is a directory and compares its location with `within` before listing anything.
 * listEntries then passes each found record to addEntry, which follows links and filters by name
 * and kind, and keepPicked trims the finished list. Locations of folders and of link targets both
 * come from locationOfOpen, so they can be compared with each other.
 */
#include <cstdint>
#include <string_view>
#include <vector>

#include "worker/base/long_path.h"
#include "worker/base/paths.h"
#include "worker/base/windows_api.h"
#include "worker/filespace/folder_reader.h"

namespace pixhaul::worker {

namespace {

// Sharing everything, deletion included, lets other programs go on writing, renaming or deleting
// what is open here.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Win32 codes belong to the system category, which is also the one outOfDescriptors insists on.
std::error_code windowsError(DWORD code) {
    return std::error_code(static_cast<int>(code), std::system_category());
}

// Owns a handle from CreateFileW, whose failure value is INVALID_HANDLE_VALUE rather than null.
// Copying is disabled so that a handle is closed once.
class Handle {
  public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() {
        if (ok()) ::CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return h_; }

  private:
    HANDLE h_;
};

// Opens what `path` names, through links, for its information only; folders included.
HANDLE openForInfo(const std::string& path, DWORD access) {
    // CreateFileW opens a directory only with FILE_FLAG_BACKUP_SEMANTICS. Leaving out
    // FILE_FLAG_OPEN_REPARSE_POINT is what makes it follow links.
    return ::CreateFileW(exactPath(pathOf(path)).c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::int64_t join64(DWORD high, DWORD low) {
    // Widening comes before the shift, since shifting a 32-bit value by 32 is undefined. High 1
    // and low 5 give 4294967301.
    return static_cast<std::int64_t>((std::uint64_t{high} << 32) | low);
}

EntryKind kindOf(DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return EntryKind::Other;
    return EntryKind::File;
}

// The final path in the system's own volume naming, which every location shares whether or
// not its volume has a drive letter.
std::string locationOfOpen(HANDLE h) {
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        const DWORD n = ::GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()),
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_NT);
        if (n == 0) return {};
        // On success the count leaves out the terminator, so it is below the buffer size.
        // Otherwise it is the size needed, and the loop asks again with a larger buffer, which
        // also covers a path that grew between the calls.
        if (n < buf.size()) {
            std::string out;
            utf8OfWide(std::wstring_view(buf.data(), n), out);
            return out;
        }
        buf.resize(n + 1);
    }
}

// A link or junction: something that names another place. Other reparse points (cloud
// placeholders, deduplicated files) are what their attributes say. A tag of 0 is a file
// system that does not report it, so the entry is looked at to be sure.
bool isLink(DWORD attributes, DWORD tag) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
           (tag == 0 || IsReparseTagNameSurrogate(tag));
}

// Follows a link entry: what it leads to and where.
void describeLink(const std::string& dir, FolderEntry& entry) {
    entry.link = true;
    const Handle h(openForInfo(joinPath(dir, entry.name), FILE_READ_ATTRIBUTES));
    BY_HANDLE_FILE_INFORMATION info;
    // A link that leads nowhere fails to open. It stays in the result as unreadable, with kind
    // Other, and `wanted` lets it through whatever is looked for.
    if (!h.ok() || !::GetFileInformationByHandle(h.get(), &info)) {
        entry.infoReadable = false;
        return;
    }
    entry.target = locationOfOpen(h.get());
    entry.kind = kindOf(info.dwFileAttributes);
    entry.stamp = {join64(info.nFileSizeHigh, info.nFileSizeLow),
                   modTimeFromWindowsTicks(join64(info.ftLastWriteTime.dwHighDateTime,
                                                  info.ftLastWriteTime.dwLowDateTime))};
}

bool wanted(const FolderEntry& e, Looking looking) {
    return !e.infoReadable ||
           e.kind == (looking == Looking::Folders ? EntryKind::Folder : EntryKind::File);
}

void addEntry(const std::string& dir, const WIN32_FIND_DATAW& found, Looking looking,
              const NameFilter& keep, const AnsweredFn& answered, FolderRead& out) {
    const std::wstring_view wide(found.cFileName);
    if (wide == L"." || wide == L"..") return;
    FolderEntry entry;
    entry.nameReadable = utf8OfWide(wide, entry.name);
    if (!keep(entry.name)) return;
    // The tag of a reparse point comes in the first reserved field.
    if (entry.nameReadable && isLink(found.dwFileAttributes, found.dwReserved0)) {
        describeLink(dir, entry);
        if (answered) answered();
    } else {
        entry.kind = kindOf(found.dwFileAttributes);
        entry.stamp = {join64(found.nFileSizeHigh, found.nFileSizeLow),
                       modTimeFromWindowsTicks(join64(found.ftLastWriteTime.dwHighDateTime,
                                                      found.ftLastWriteTime.dwLowDateTime))};
    }
    if (wanted(entry, looking)) out.entries.push_back(std::move(entry));
}

// The entries `pick` keeps; those whose information could not be read always stay.
void keepPicked(const PickFn& pick, std::vector<FolderEntry>& entries) {
    if (!pick) return;
    const std::vector<bool> picked = pick(entries);
    std::vector<FolderEntry> kept;
    // An answer shorter than the list counts as not picked for the entries beyond its end.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if ((i < picked.size() && picked[i]) || !entries[i].infoReadable)
            kept.push_back(std::move(entries[i]));
    entries = std::move(kept);
}

// Lists `dir` by name with the system's basic information, which holds every entry's
// attributes, size and time (no short names), fetched in large batches.
void listEntries(const std::string& dir, Looking looking, const NameFilter& keep,
                 const AnsweredFn& answered, FolderRead& out) {
    const std::wstring pattern = (exactPath(pathOf(dir)) / L"*").native();
    WIN32_FIND_DATAW found;
    const HANDLE find =
        ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                           FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        // An empty drive root has no "." entry, so the search finds nothing and reports
        // ERROR_FILE_NOT_FOUND. That is an empty folder, not a failure to list.
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_NO_MORE_FILES)
            out.cause = windowsError(code);
        return;
    }
    do {
        if (answered) answered();
        addEntry(dir, found, looking, keep, answered, out);
    } while (::FindNextFileW(find, &found));
    // The loop ends on the last entry and on an error alike, and only this code tells them apart.
    // It is read before FindClose, which could replace it. Entries gathered before an error stay
    // in `out` beside the cause.
    const DWORD code = ::GetLastError();
    if (code != ERROR_NO_MORE_FILES) out.cause = windowsError(code);
    ::FindClose(find);
}

bool isMissing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

}  // namespace

bool utf8OfWide(std::wstring_view wide, std::string& out) {
    out.clear();
    // The conversion call returns 0 for empty input, which would be taken below for a stray half.
    if (wide.empty()) return true;
    const int len = static_cast<int>(wide.size());
    bool exact = true;
    // The first call only measures, and with WC_ERR_INVALID_CHARS it returns 0 on a stray half.
    // For "a" followed by a lone surrogate, the second measurement gives 4 bytes: one for the
    // letter and three for U+FFFD. The final call has to use the same flags as the measurement
    // that succeeded.
    int n = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), len, nullptr, 0,
                                  nullptr, nullptr);
    DWORD flags = WC_ERR_INVALID_CHARS;
    if (n == 0) {
        exact = false;
        flags = 0;  // stray halves become U+FFFD
        n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), len, nullptr, 0, nullptr, nullptr);
    }
    out.resize(static_cast<std::size_t>(n));
    ::WideCharToMultiByte(CP_UTF8, flags, wide.data(), len, out.data(), n, nullptr, nullptr);
    return exact;
}

FolderRead readFolder(const std::string& dir, Looking looking, const NameFilter& keep,
                      const std::string& within, const AnsweredFn& answered, const PickFn& pick) {
    FolderRead out;
    // Asking for the right to list already at the open makes a folder that denies it fail here,
    // with its cause, before its location is looked up.
    const Handle h(openForInfo(dir, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE));
    if (!h.ok()) {
        const DWORD code = ::GetLastError();
        if (isMissing(code)) {
            out.missing = true;
        } else {
            out.cause = windowsError(code);
        }
        return out;
    }
    BY_HANDLE_FILE_INFORMATION self;
    if (!::GetFileInformationByHandle(h.get(), &self)) {
        out.cause = windowsError(::GetLastError());
        return out;
    }
    // The open succeeds on a regular file too, as FILE_LIST_DIRECTORY has the same value as
    // FILE_READ_DATA, so the attribute has to be checked.
    if (!(self.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        out.cause = windowsError(ERROR_DIRECTORY);  // "The directory name is invalid."
        return out;
    }
    if (answered) answered();
    out.location = locationOfOpen(h.get());
    if (!isWithin(out.location, within)) {
        out.outside = true;
        return out;
    }
    listEntries(dir, looking, keep, answered, out);
    // The listing has already supplied sizes and times, so picking only trims the list here and
    // asks the file system nothing more.
    keepPicked(pick, out.entries);
    return out;
}

std::string locationOf(const std::string& path) {
    const Handle h(openForInfo(path, FILE_READ_ATTRIBUTES));
    return h.ok() ? locationOfOpen(h.get()) : std::string();
}

PathInfo infoOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(exactPath(pathOf(path)).c_str(), GetFileExInfoStandard, &data))
        return {};
    // GetFileAttributesExW describes a link itself, not its target. Plain entries are answered
    // from that one call, while any reparse point is opened and judged by what the open reaches.
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return {true, kindOf(data.dwFileAttributes)};
    // A link: what it leads to.
    const Handle h(openForInfo(path, FILE_READ_ATTRIBUTES));
    BY_HANDLE_FILE_INFORMATION info;
    if (!h.ok() || !::GetFileInformationByHandle(h.get(), &info)) return {};
    return {true, kindOf(info.dwFileAttributes)};
}

}  // namespace pixhaul::worker
