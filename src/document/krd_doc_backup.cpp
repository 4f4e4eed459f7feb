// The backup copy beside a saved drawing, and the document's hold on its
// own file.
#include "document/krd_doc.h"

#include "platform/atomic_file.h"
#include "platform/resources.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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

BOOL CopyFileTo(const char* source, const char* target)
{
    const int from = open(source, O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return FALSE;
    const int to = open(target, O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool copied = to >= 0 && CopyBytes(from, to);
    if (to >= 0 && close(to) != 0)
        copied = false;
    close(from);
    return copied ? TRUE : FALSE;
}

} // namespace

BOOL CDocFileLock::Open(const char* path)
{
    Close();
    if (path && *path)
        m_fd = open(path, O_RDONLY | O_CLOEXEC);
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

CString CDocBackup::PathFor(const char* path)
{
    CString extension;
    if (!LoadString(kIdsBackupExtension, extension))
        extension = ".dbk";
    return CString(path ? path : "") + extension;
}

BOOL CDocBackup::Write(const char* path)
{
    if (!path || !*path)
        return FALSE;
    const CString filePath = path;
    const CString backupPath = PathFor(filePath);
    timespec time {};
    const bool haveTime = ReadFileTime(filePath, time);
    const BOOL written = WriteFileAtomically(
        backupPath, [&filePath](const char* temporary) { return CopyFileTo(filePath, temporary); });
    if (!written)
        return FALSE;
    if (haveTime) {
        const timespec times[2] = { time, time };
        utimensat(AT_FDCWD, backupPath, times, 0);
    }
    // The backup of the file saved before under another name goes.
    if (!m_backupPath.IsEmpty() && m_backupPath != backupPath)
        unlink(m_backupPath);
    m_filePath = filePath;
    m_backupPath = backupPath;
    return TRUE;
}

void CDocBackup::Settle()
{
    if (m_backupPath.IsEmpty())
        return;
    // A rename puts the backup in place in one step: the file is never
    // missing, whatever happens in between.
    if (m_restore)
        std::rename(m_backupPath, m_filePath);
    else
        unlink(m_backupPath);
    m_backupPath.Empty();
    m_filePath.Empty();
    m_restore = FALSE;
}

BOOL CKrdDoc::WriteBackupCopy()
{
    return m_backup.Write(GetPathName());
}
