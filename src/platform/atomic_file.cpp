// Replacing a file through a temporary beside it and a rename.
#include "platform/atomic_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

AtomicWriteFault g_fault = AtomicWriteFault::None;

AtomicWriteFault TakeFault()
{
    const AtomicWriteFault fault = g_fault;
    g_fault = AtomicWriteFault::None;
    return fault;
}

// The file a link at `path` names, so that saving through a link replaces
// the file and not the link.
std::string ResolveTarget(const char* path)
{
    char resolved[PATH_MAX];
    struct stat info { };
    if (lstat(path, &info) == 0 && S_ISLNK(info.st_mode) && realpath(path, resolved))
        return resolved;
    return path;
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

void SyncFolder(const std::string& target)
{
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace

void InjectAtomicWriteFault(AtomicWriteFault fault)
{
    g_fault = fault;
}

BOOL WriteFileAtomically(
    const char* path, const std::function<BOOL(const char* temporaryPath)>& writer)
{
    const AtomicWriteFault fault = TakeFault();
    if (!path || !*path || !writer || fault == AtomicWriteFault::CreateTemporary)
        return FALSE;
    const std::string target = ResolveTarget(path);
    std::string temporary = target + ".tmp-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return FALSE;
    TakeMode(fd, target);
    close(fd);

    BOOL written = FALSE;
    try {
        written = writer(temporary.c_str());
    } catch (...) {
        unlink(temporary.c_str());
        throw;
    }
    if (!written || !SyncFile(temporary) || fault == AtomicWriteFault::Rename
        || rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return FALSE;
    }
    SyncFolder(target);
    return TRUE;
}
