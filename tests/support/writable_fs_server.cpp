// A writable FUSE mirror of a folder, for destinations that behave as some network home
// folders do:
//
//   pixhaul_writable_fs_server <source folder> <mount point> <flock answer>
//
// <flock answer> is what every flock on the mount gets: "ok" (the kernel's own locks), or
// "ENOLCK" / "EOPNOTSUPP" (the file system takes no locks). A file without its owner's
// write permission cannot be opened for writing, even by root, as another user's file cannot.
// The server ends with the process that started it (or with its mount).

#define FUSE_USE_VERSION FUSE_MAKE_VERSION(3, 12)
#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

namespace {

std::string sourceRoot;
int flockAnswer = 0;  // 0: locks taken by the kernel; else the error every flock gets

std::string real(const char* path) { return sourceRoot + path; }

int fail() { return -errno; }

int getattr(const char* path, struct stat* st, fuse_file_info*) {
    return ::lstat(real(path).c_str(), st) == 0 ? 0 : fail();
}

int readdir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
    DIR* d = ::opendir(real(path).c_str());
    if (!d) return fail();
    while (const dirent* e = ::readdir(d)) fill(buf, e->d_name, nullptr, 0, fuse_fill_dir_flags{});
    ::closedir(d);
    return 0;
}

// Root passes every permission check; a file system on another machine does not.
bool mayWrite(const std::string& file, int flags) {
    if ((flags & O_ACCMODE) == O_RDONLY) return true;
    struct stat st {};
    return ::stat(file.c_str(), &st) != 0 || (st.st_mode & S_IWUSR) != 0;
}

int open(const char* path, fuse_file_info* fi) {
    const std::string file = real(path);
    if (!mayWrite(file, fi->flags)) return -EACCES;
    const int fd = ::open(file.c_str(), fi->flags);
    if (fd < 0) return fail();
    fi->fh = static_cast<std::uint64_t>(fd);
    return 0;
}

int create(const char* path, mode_t mode, fuse_file_info* fi) {
    const int fd = ::open(real(path).c_str(), fi->flags | O_CREAT, mode);
    if (fd < 0) return fail();
    fi->fh = static_cast<std::uint64_t>(fd);
    return 0;
}

int read(const char*, char* buf, size_t size, off_t offset, fuse_file_info* fi) {
    const ssize_t n = ::pread(static_cast<int>(fi->fh), buf, size, offset);
    return n < 0 ? fail() : static_cast<int>(n);
}

int write(const char*, const char* buf, size_t size, off_t offset, fuse_file_info* fi) {
    const ssize_t n = ::pwrite(static_cast<int>(fi->fh), buf, size, offset);
    return n < 0 ? fail() : static_cast<int>(n);
}

int release(const char*, fuse_file_info* fi) {
    ::close(static_cast<int>(fi->fh));
    return 0;
}

int fsync(const char*, int, fuse_file_info* fi) {
    return ::fsync(static_cast<int>(fi->fh)) == 0 ? 0 : fail();
}

int lock(const char*, fuse_file_info* fi, int op) {
    if (flockAnswer != 0) return -flockAnswer;
    return ::flock(static_cast<int>(fi->fh), op) == 0 ? 0 : fail();
}

int mkdir(const char* path, mode_t mode) {
    return ::mkdir(real(path).c_str(), mode) == 0 ? 0 : fail();
}
int unlink(const char* path) { return ::unlink(real(path).c_str()) == 0 ? 0 : fail(); }
int rmdir(const char* path) { return ::rmdir(real(path).c_str()) == 0 ? 0 : fail(); }
int rename(const char* from, const char* to, unsigned int flags) {
    if (flags != 0) return -EINVAL;
    return ::rename(real(from).c_str(), real(to).c_str()) == 0 ? 0 : fail();
}
int link(const char* from, const char* to) {
    return ::link(real(from).c_str(), real(to).c_str()) == 0 ? 0 : fail();
}
int chmod(const char* path, mode_t mode, fuse_file_info*) {
    return ::chmod(real(path).c_str(), mode) == 0 ? 0 : fail();
}
int truncate(const char* path, off_t size, fuse_file_info* fi) {
    const int r =
        fi ? ::ftruncate(static_cast<int>(fi->fh), size) : ::truncate(real(path).c_str(), size);
    return r == 0 ? 0 : fail();
}
int utimens(const char* path, const timespec tv[2], fuse_file_info*) {
    return ::utimensat(AT_FDCWD, real(path).c_str(), tv, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : fail();
}
int statfs(const char* path, struct statvfs* st) {
    return ::statvfs(real(path).c_str(), st) == 0 ? 0 : fail();
}

void* init(fuse_conn_info*, fuse_config* cfg) {
    // Every call reaches the server, so what a test reads back is what is on disk.
    cfg->entry_timeout = 0;
    cfg->attr_timeout = 0;
    cfg->negative_timeout = 0;
    cfg->use_ino = 1;
    return nullptr;
}

fuse_operations operations() {
    fuse_operations ops{};
    ops.init = &init;
    ops.getattr = &getattr;
    ops.readdir = &readdir;
    ops.open = &open;
    ops.create = &create;
    ops.read = &read;
    ops.write = &write;
    ops.release = &release;
    ops.fsync = &fsync;
    ops.flock = &lock;
    ops.mkdir = &mkdir;
    ops.unlink = &unlink;
    ops.rmdir = &rmdir;
    ops.rename = &rename;
    ops.link = &link;
    ops.chmod = &chmod;
    ops.truncate = &truncate;
    ops.utimens = &utimens;
    ops.statfs = &statfs;
    return ops;
}

int answerOf(const std::string& word) {
    if (word == "ENOLCK") return ENOLCK;
    if (word == "EOPNOTSUPP") return EOPNOTSUPP;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    // The test that started the server may die without unmounting: the mount goes with it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    sourceRoot = argv[1];
    flockAnswer = answerOf(argv[3]);
    char* fuseArgs[] = {argv[0], const_cast<char*>("-f"), const_cast<char*>("-s"), argv[2]};
    const fuse_operations ops = operations();
    return fuse_main(4, fuseArgs, &ops, nullptr);
}
