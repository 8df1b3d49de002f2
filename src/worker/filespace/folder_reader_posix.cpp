#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "worker/base/paths.h"
#include "worker/filespace/folder_reader.h"

namespace pixhaul::worker {

namespace {

std::error_code lastError() { return std::error_code(errno, std::system_category()); }

EntryKind kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return EntryKind::Folder;
    if (S_ISREG(mode)) return EntryKind::File;
    return EntryKind::Other;
}

// Where an open folder is. The kernel knows the path it resolved to, so asking it costs the
// file system nothing; elsewhere the path is resolved again.
std::string locationOfOpen(int fd, const std::string& dir) {
#ifdef __linux__
    char buf[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
    // readlink adds no terminator and cuts a long path without saying so, so a result that fills
    // the buffer counts as cut off. That, or text that is no absolute path, falls back to
    // resolving `dir`.
    if (n > 0 && static_cast<std::size_t>(n) < sizeof buf && buf[0] == '/')
        return std::string(buf, static_cast<std::size_t>(n));
#else
    (void)fd;
#endif
    return locationOf(dir);
}

// DT_LNK and DT_UNKNOWN are left out because either may turn out to be a folder; describe settles
// those.
bool knownNotFolder(unsigned char type) {
    return type == DT_REG || type == DT_FIFO || type == DT_SOCK || type == DT_CHR || type == DT_BLK;
}

// Fills in what the entry is; false when it is not the kind looked for.
bool describe(int dirFd, const std::string& dir, FolderEntry& entry, Looking looking) {
    struct stat st {};
    if (::fstatat(dirFd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        entry.infoReadable = false;
        return true;
    }
    // The first look was at the entry itself, to notice a link. The second overwrites `st` with
    // what the link leads to, so the kind and stamp below are the target's.
    if (S_ISLNK(st.st_mode)) {
        entry.link = true;
        entry.target = locationOf(joinPath(dir, entry.name));
        if (::fstatat(dirFd, entry.name.c_str(), &st, 0) != 0) {
            entry.infoReadable = false;  // it leads nowhere
            return true;
        }
    }
    entry.kind = kindOf(st.st_mode);
    if (entry.kind != (looking == Looking::Folders ? EntryKind::Folder : EntryKind::File))
        return false;
    if (entry.kind == EntryKind::File) entry.stamp = stampOfStat(st).stamp;
    return true;
}

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

// Reads the size and time of a regular file the listing named; false when it is no regular
// file any more.
bool stampFile(int dirFd, FolderEntry& entry) {
    struct stat st {};
    if (::fstatat(dirFd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        entry.infoReadable = false;
        return true;
    }
    if (!S_ISREG(st.st_mode)) return false;
    entry.stamp = stampOfStat(st).stamp;
    return true;
}

// The picked entries; regular files the listing named get their stamps now.
void keepPicked(int dirFd, const PickFn& pick, const std::vector<bool>& unstamped,
                const std::function<void()>& answer, std::vector<FolderEntry>& entries) {
    const std::vector<bool> picked = pick ? pick(entries) : std::vector<bool>();
    std::vector<FolderEntry> kept;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (pick && (i >= picked.size() || !picked[i]) && entries[i].infoReadable) continue;
        if (unstamped[i]) {
            const bool still = stampFile(dirFd, entries[i]);
            answer();
            if (!still) continue;
        }
        kept.push_back(std::move(entries[i]));
    }
    entries = std::move(kept);
}

}  // namespace

FolderRead readFolder(const std::string& dir, Looking looking, const NameFilter& keep,
                      const std::string& within, const AnsweredFn& answered, const PickFn& pick) {
    const auto answer = [&answered] {
        if (answered) answered();
    };
    FolderRead out;
    const int fd = ::open(pathOf(dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            out.missing = true;
        } else {
            out.cause = lastError();
        }
        return out;
    }
    answer();
    out.location = locationOfOpen(fd, dir);
    if (!isWithin(out.location, within)) {
        out.outside = true;
        ::close(fd);
        return out;
    }
    const std::unique_ptr<DIR, DirCloser> d(::fdopendir(fd));
    if (!d) {
        out.cause = lastError();
        ::close(fd);
        return out;
    }
    // Regular files named as such by the listing, whose stamps are read once picked.
    std::vector<bool> unstamped;
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(d.get());
        if (!e) {
            if (errno != 0) out.cause = lastError();
            break;
        }
        answer();
        const std::string_view name(e->d_name);
        if (name == "." || name == ".." || !keep(name)) continue;
        if (looking == Looking::Folders && knownNotFolder(e->d_type)) continue;
        if (looking == Looking::Files && e->d_type == DT_DIR) continue;
        FolderEntry entry;
        entry.name = std::string(name);
        const bool plainFile = looking == Looking::Files && e->d_type == DT_REG;
        if (e->d_type == DT_DIR) {
            entry.kind = EntryKind::Folder;  // a plain folder: nothing more to ask
        } else if (plainFile) {
            entry.kind = EntryKind::File;  // its stamp only if it is picked
        } else {
            const bool kept = describe(fd, dir, entry, looking);
            answer();
            if (!kept) continue;
        }
        out.entries.push_back(std::move(entry));
        unstamped.push_back(plainFile);
    }
    keepPicked(::dirfd(d.get()), pick, unstamped, answer, out.entries);
    return out;
}

std::string locationOf(const std::string& path) {
    // Given a null buffer, realpath allocates the result with malloc, hence std::free.
    const std::unique_ptr<char, decltype(&std::free)> resolved(
        ::realpath(pathOf(path).c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

PathInfo infoOf(const std::string& path) {
    struct stat st {};
    if (::stat(pathOf(path).c_str(), &st) != 0) return {};
    return {true, kindOf(st.st_mode)};
}

}  // namespace pixhaul::worker
