// The backup copy beside a saved drawing, and the document's hold on its
// own file.
#include "document/krd_doc.h"

#include "platform/atomic_file.h"
#include "platform/resources.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr UINT kIdsBackupExtension = 68;

// The file's creation time, or its modification time where the system keeps
// no creation time.
bool ReadFileTime(const char* path, timespec& time)
{
    struct statx info { };
    if (statx(AT_FDCWD, path, 0, STATX_BTIME | STATX_MTIME, &info) != 0)
        return false;
    const statx_timestamp& stamp = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
    time.tv_sec = stamp.tv_sec;
    time.tv_nsec = stamp.tv_nsec;
    return true;
}

bool WriteAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, std::size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

bool CopyBytes(int from, int to)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!WriteAll(to, buffer, got))
            return false;
    }
}

// Copies what `from` holds, from its start, into the file at `target`.
BOOL CopyFileTo(int from, const char* target)
{
    const int to = open(target, O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool copied = to >= 0 && lseek(from, 0, SEEK_SET) == 0 && CopyBytes(from, to);
    if (to >= 0 && close(to) != 0)
        copied = false;
    return copied ? TRUE : FALSE;
}

FileVersion VersionOf(const struct stat& info)
{
    FileVersion version;
    version.device = info.st_dev;
    version.inode = info.st_ino;
    version.size = info.st_size;
    version.modifiedSeconds = info.st_mtim.tv_sec;
    version.modifiedNanoseconds = info.st_mtim.tv_nsec;
    return version;
}

// A file of the program's is opened without waiting, whatever is found at
// its name.
int OpenWithoutWaiting(const char* path)
{
    return open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

bool IsSymbolicLink(const char* path)
{
    struct stat info { };
    return lstat(path, &info) == 0 && S_ISLNK(info.st_mode);
}

// Puts what the backup holds into the file `path` names after its links.
bool CopyBackupThroughLink(const char* backupPath, const char* path)
{
    const int source = OpenWithoutWaiting(backupPath);
    if (source < 0)
        return false;
    const BOOL copied = WriteFileAtomically(
        path, [source](const char* temporary) { return CopyFileTo(source, temporary); });
    close(source);
    return copied != FALSE;
}

} // namespace

BOOL CDocFileLock::Open(const char* path)
{
    Close();
    if (!path || !*path)
        return FALSE;
    m_fd = OpenWithoutWaiting(path);
    // A save of the program holds the lock alone while it replaces the file;
    // what is held here would be the file it is about to replace.
    if (m_fd >= 0 && flock(m_fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        Close();
    return IsOpen();
}

void CDocFileLock::Close()
{
    // Reset at once, so that the number is never closed twice after the
    // system has handed it to another file.
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

BOOL CDocSaveLock::Take(const char* path)
{
    Release();
    if (!path || !*path)
        return TRUE;
    const int fd = OpenWithoutWaiting(path);
    if (fd < 0)
        return TRUE;
    struct stat info { };
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return TRUE;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        return held ? FALSE : TRUE;
    }
    m_fd = fd;
    return TRUE;
}

void CDocSaveLock::Release()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

FileVersion FileVersion::Of(const char* path, bool followLinks)
{
    struct stat info { };
    if (!path || !*path || (followLinks ? stat(path, &info) : lstat(path, &info)) != 0)
        return {};
    return VersionOf(info);
}

CString CDocBackup::PathFor(const char* path)
{
    CString extension;
    if (!LoadString(kIdsBackupExtension, extension))
        extension = ".dbk";
    return CString(path ? path : "") + extension;
}

void CDocBackup::NoteFileWritten(const char* path)
{
    m_writtenPath = path ? path : "";
    m_written = FileVersion::Of(path);
}

BOOL CDocBackup::Write(const char* path)
{
    if (!path || !*path || m_writtenPath != path)
        return FALSE;
    const CString filePath = path;
    const CString backupPath = PathFor(filePath);
    // The copy is taken from the file opened here, and only while it is
    // the file this document wrote.
    const int source = OpenWithoutWaiting(filePath);
    if (source < 0)
        return FALSE;
    struct stat info { };
    if (fstat(source, &info) != 0 || !S_ISREG(info.st_mode) || VersionOf(info) != m_written) {
        close(source);
        return FALSE;
    }
    timespec time {};
    const bool haveTime = ReadFileTime(filePath, time);
    const BOOL written = WriteFileAtomically(
        backupPath, [source](const char* temporary) { return CopyFileTo(source, temporary); });
    close(source);
    if (!written)
        return FALSE;
    if (haveTime) {
        const timespec times[2] = { time, time };
        utimensat(AT_FDCWD, backupPath, times, 0);
    }
    // The backup of the file saved before under another name goes.
    if (!m_backupPath.IsEmpty() && m_backupPath != backupPath
        && FileVersion::Of(m_backupPath, false) == m_backupVersion)
        unlink(m_backupPath);
    m_filePath = filePath;
    m_backupPath = backupPath;
    m_backupVersion = FileVersion::Of(backupPath, false);
    return TRUE;
}

void CDocBackup::Settle()
{
    if (m_backupPath.IsEmpty())
        return;
    const bool ownBackup = FileVersion::Of(m_backupPath, false) == m_backupVersion;
    if (ownBackup && m_restore && m_writtenPath == m_filePath) {
        // Held alone for the restore, as a save holds it: a file another
        // window of the program holds is not taken from under it. A rename
        // puts the backup in place in one step: the file is never missing,
        // whatever happens in between.
        CDocSaveLock hold;
        if (FileVersion::Of(m_filePath) == m_written && hold.Take(m_filePath)
            && FileVersion::Of(m_filePath) == m_written) {
            // A drawing opened through a link goes back into the file the
            // link names, and the link stays; the backup goes below.
            if (IsSymbolicLink(m_filePath))
                CopyBackupThroughLink(m_backupPath, m_filePath);
            else if (std::rename(m_backupPath, m_filePath) == 0)
                m_backupPath.Empty();
        }
    }
    if (ownBackup && !m_backupPath.IsEmpty())
        unlink(m_backupPath);
    m_backupPath.Empty();
    m_filePath.Empty();
    m_restore = FALSE;
}

BOOL CKrdDoc::WriteBackupCopy()
{
    return m_backup.Write(GetPathName());
}
