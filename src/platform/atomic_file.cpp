// Replacing a file through a temporary beside it and a rename, and removing
// the temporaries of writes that never finished.
#include "platform/atomic_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

AtomicWriteFault g_fault = AtomicWriteFault::None;

constexpr std::string_view kTemporaryMark = ".tmp-";
// mkstemp replaces the six X by letters and digits.
constexpr std::size_t kTemporaryTail = 6;
// The system's own limit on links followed in one path.
constexpr int kMaxLinks = 40;
// A temporary younger than this may belong to a write that has created it
// and not yet locked it. The time also absorbs clocks of network file
// systems that run a little behind ours.
constexpr time_t kStaleAfterSeconds = 60;

AtomicWriteFault TakeFault()
{
    const AtomicWriteFault fault = g_fault;
    g_fault = AtomicWriteFault::None;
    return fault;
}

// The file a link at `path` names, followed through further links, so that
// saving through a link replaces (or creates) the file and not the link.
// Nothing for a loop of links or a link that cannot be read.
std::optional<std::string> ResolveTarget(const char* path)
{
    std::string current = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat info { };
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = readlink(current.c_str(), target.data(), target.size());
        if (length <= 0 || std::size_t(length) >= target.size())
            return std::nullopt;
        target.resize(std::size_t(length));
        if (target.front() != '/') {
            // Relative to the folder that holds the link.
            const std::size_t slash = current.rfind('/');
            target.insert(0, slash == std::string::npos ? "" : current.substr(0, slash + 1));
        }
        current = std::move(target);
    }
    return std::nullopt;
}

// The rename keeps the temporary's mode: give it the old file's, or what a
// new file would get under the umask.
void TakeMode(int fd, const std::string& target)
{
    struct stat info { };
    if (stat(target.c_str(), &info) == 0) {
        fchmod(fd, info.st_mode & 07777);
        return;
    }
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
}

// The data reaches the disk before the rename makes it the file.
bool SyncFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

std::string FolderOf(const std::string& target)
{
    const std::size_t slash = target.rfind('/');
    return slash == std::string::npos ? "." : target.substr(0, slash + 1);
}

void SyncFolder(const std::string& target)
{
    const int fd = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

bool IsTemporaryName(std::string_view entry, std::string_view fileName)
{
    if (entry.size() != fileName.size() + kTemporaryMark.size() + kTemporaryTail
        || !entry.starts_with(fileName)
        || entry.substr(fileName.size(), kTemporaryMark.size()) != kTemporaryMark)
        return false;
    for (const char c : entry.substr(entry.size() - kTemporaryTail)) {
        const bool letterOrDigit
            = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit)
            return false;
    }
    return true;
}

// Removes the temporary `entry` of folder `dir` when it is stale: a plain
// file of this user, old enough, that no write holds locked.
bool RemoveIfStale(int dir, const char* entry, time_t now)
{
    const int fd = openat(dir, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat info { };
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid()
        && info.st_nlink == 1 && now - info.st_mtim.tv_sec >= kStaleAfterSeconds
        && flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // Still the same file under that name, so the lock held covers what
        // is removed.
        struct stat named { };
        if (fstatat(dir, entry, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == info.st_dev
            && named.st_ino == info.st_ino)
            removed = unlinkat(dir, entry, 0) == 0;
    }
    close(fd);
    return removed;
}

int RemoveStaleTemporariesOf(const std::string& target)
{
    const std::size_t slash = target.rfind('/');
    const std::string fileName = slash == std::string::npos ? target : target.substr(slash + 1);
    if (fileName.empty())
        return 0;
    DIR* folder = opendir(FolderOf(target).c_str());
    if (!folder)
        return 0;
    const time_t now = time(nullptr);
    int removed = 0;
    while (const dirent* entry = readdir(folder)) {
        if (IsTemporaryName(entry->d_name, fileName)
            && RemoveIfStale(dirfd(folder), entry->d_name, now))
            ++removed;
    }
    closedir(folder);
    return removed;
}

} // namespace

void InjectAtomicWriteFault(AtomicWriteFault fault)
{
    g_fault = fault;
}

int RemoveStaleTemporaries(const char* path)
{
    if (!path || !*path)
        return 0;
    const std::optional<std::string> target = ResolveTarget(path);
    return target ? RemoveStaleTemporariesOf(*target) : 0;
}

BOOL WriteFileAtomically(
    const char* path, const std::function<BOOL(const char* temporaryPath)>& writer)
{
    const AtomicWriteFault fault = TakeFault();
    if (!path || !*path || !writer || fault == AtomicWriteFault::CreateTemporary)
        return FALSE;
    const std::optional<std::string> resolved = ResolveTarget(path);
    if (!resolved)
        return FALSE;
    const std::string& target = *resolved;
    RemoveStaleTemporariesOf(target);
    std::string temporary = target + std::string(kTemporaryMark) + "XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return FALSE;
    // Held until the temporary is renamed or removed: a locked temporary is
    // never taken for a stale one.
    flock(fd, LOCK_EX | LOCK_NB);
    TakeMode(fd, target);

    BOOL written = FALSE;
    try {
        written = writer(temporary.c_str());
    } catch (...) {
        unlink(temporary.c_str());
        close(fd);
        throw;
    }
    if (!written || !SyncFile(temporary) || fault == AtomicWriteFault::Rename
        || rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        close(fd);
        return FALSE;
    }
    close(fd);
    SyncFolder(target);
    return TRUE;
}
