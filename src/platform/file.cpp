// CFile over POSIX descriptors, the memory file and the line-reading file.
#include "platform/file.h"

#include "platform/text_lines.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The index is the cause number, so the order of the texts must follow the causes of
// CFileException. Numbers outside the table get the generic text.
const char* causeText(int cause)
{
    static const char* const texts[] = {
        "no error",
        "unspecified error",
        "file not found",
        "path not found",
        "too many open files",
        "access denied",
        "invalid file handle",
        "the current directory cannot be removed",
        "directory full",
        "seek failed",
        "hardware input/output error",
        "sharing violation",
        "locking violation",
        "disk full",
        "end of file reached",
    };
    if (cause < 0 || cause >= int(std::size(texts)))
        return texts[CFileException::genericException];
    return texts[cause];
}

std::string fileMessage(int cause, const char* fileName)
{
    std::string text = causeText(cause);
    if (fileName && *fileName)
        return std::string(fileName) + ": " + text;
    return text;
}

// One read(2), retried when a signal interrupts it; -1 on failure.
ssize_t readSome(int fd, void* buffer, std::size_t count)
{
    ssize_t n;
    do {
        n = ::read(fd, buffer, count);
    } while (n < 0 && errno == EINTR);
    return n;
}

// A missing file in an existing directory is "not found"; a missing
// directory on the way to it makes the path itself bad.
int openFailureCause(int osError, const char* path)
{
    // With "/a/b.txt" and no directory /a the cause is badPath; if /a exists it is fileNotFound. A
    // bare "b.txt" has an empty parent and skips the test.
    if (osError == ENOENT) {
        std::error_code ec;
        std::filesystem::path parent = std::filesystem::path(path).parent_path();
        if (!parent.empty() && !std::filesystem::is_directory(parent, ec))
            return CFileException::badPath;
    }
    return CFileException::OsErrorToException(osError);
}

// Makes the name absolute without needing the file to exist; if that fails, the path is kept as
// given.
CString absolutePath(const char* path)
{
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    return CString(ec ? std::string(path) : full.string());
}

} // namespace

CFileException::CFileException(int cause, LONG osError, const char* fileName)
    : CException(fileMessage(cause, fileName))
    , m_cause(cause)
    , m_lOsError(osError)
    , m_strFileName(fileName)
{
}

// Several system errors share one cause, and unlisted ones become genericException. The original
// number stays available in m_lOsError of an exception built by throwOsError.
int CFileException::OsErrorToException(LONG osError)
{
    switch (osError) {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
        return accessDenied;
    case EBADF:
        return invalidFile;
    case ESPIPE:
        return badSeek;
    case EIO:
        return hardIO;
    case EBUSY:
    case ETXTBSY:
        return sharingViolation;
    case EDEADLK:
    case ENOLCK:
        return lockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return diskFull;
    default:
        return genericException;
    }
}

void AfxThrowFileException(int cause, LONG osError, const char* fileName)
{
    throw CFileException(cause, osError, fileName);
}

// Open leaves no descriptor behind when it fails, so nothing leaks although the destructor does
// not run after this throw.
CFile::CFile(const char* path, UINT openFlags)
{
    CFileException error;
    if (!Open(path, openFlags, &error))
        throw error;
}

// Errors from closing are lost here; a caller that must know about them calls Close first.
CFile::~CFile()
{
    if (m_hFile != hFileNull)
        ::close(m_hFile);
}

void CFile::throwOsError(int osError) const
{
    throw CFileException(CFileException::OsErrorToException(osError), osError, m_strFilePath);
}

// Gives up any file still open, even if the new open then fails. A failure returns FALSE and fills
// `error` when there is one; a null path is tried as an empty name and fails. O_CLOEXEC keeps the
// descriptor out of programs started later.
BOOL CFile::Open(const char* path, UINT openFlags, CFileException* error)
{
    if (m_hFile != hFileNull)
        Abort();
    if (!path)
        path = "";
    int flags = O_CLOEXEC;
    if ((openFlags & 3) == modeWrite)
        flags |= O_WRONLY;
    else if ((openFlags & 3) == modeReadWrite)
        flags |= O_RDWR;
    else
        flags |= O_RDONLY;
    if (openFlags & modeCreate)
        flags |= O_CREAT | ((openFlags & modeNoTruncate) ? 0 : O_TRUNC);

    int fd;
    do {
        fd = ::open(path, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    int osError = fd < 0 ? errno : 0;
    struct stat st;
    // POSIX lets a directory be opened for reading, so it has to be refused here; EISDIR is
    // reported as accessDenied.
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        osError = EISDIR;
    }
    if (osError != 0) {
        if (error)
            *error = CFileException(openFailureCause(osError, path), osError, path);
        return FALSE;
    }
    m_hFile = fd;
    m_strFilePath = absolutePath(path);
    return TRUE;
}

// One read may deliver less than asked, from a pipe for instance, so it repeats. A result below
// `count` therefore means the end of the data.
UINT CFile::Read(void* buffer, UINT count)
{
    auto* out = static_cast<char*>(buffer);
    UINT done = 0;
    while (done < count) {
        ssize_t n = readSome(m_hFile, out + done, count - done);
        if (n < 0)
            throwOsError(errno);
        if (n == 0)
            break;
        done += UINT(n);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count)
{
    auto* in = static_cast<const char*>(buffer);
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::write(m_hFile, in + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing is treated as a full disk; trying again could loop forever.
        if (n <= 0)
            throwOsError(n < 0 ? errno : ENOSPC);
        done += UINT(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    static constexpr int whence[] = { SEEK_SET, SEEK_CUR, SEEK_END };
    off_t pos = from > end ? -1 : ::lseek(m_hFile, offset, whence[from]);
    int osError = from > end ? EINVAL : errno;
    if (pos >= 0)
        return ULONGLONG(pos);
    // OsErrorToException would make these two generic, so the cause badSeek is given directly.
    // `from` is tested before it indexes the table, which needs begin, current and end to be 0, 1
    // and 2.
    if (osError == EINVAL || osError == EOVERFLOW)
        throw CFileException(CFileException::badSeek, osError, m_strFilePath);
    throwOsError(osError);
}

ULONGLONG CFile::GetPosition() const
{
    off_t pos = ::lseek(m_hFile, 0, SEEK_CUR);
    if (pos < 0)
        throwOsError(errno);
    return ULONGLONG(pos);
}

ULONGLONG CFile::GetLength() const
{
    struct stat st;
    if (::fstat(m_hFile, &st) != 0)
        throwOsError(errno);
    if (!S_ISREG(st.st_mode))
        throwOsError(ESPIPE);
    return ULONGLONG(st.st_size);
}

void CFile::SetLength(ULONGLONG newLength)
{
    if (newLength > ULONGLONG(std::numeric_limits<off_t>::max()))
        throwOsError(EFBIG);
    if (::ftruncate(m_hFile, off_t(newLength)) != 0)
        throwOsError(errno);
    // Cutting a file does not move its position: with the position at 100 and a new length of 40
    // it is set to 40, while a position of 20 stays.
    if (GetPosition() > newLength)
        Seek(LONGLONG(newLength), begin);
}

void CFile::Flush()
{
    // Pipes and the like cannot be synchronised and need not be.
    if (::fsync(m_hFile) != 0 && errno != EINVAL && errno != EROFS)
        throwOsError(errno);
}

void CFile::Close()
{
    if (m_hFile == hFileNull)
        return;
    int fd = m_hFile;
    // Cleared before closing, so that the destructor cannot close the number again if this throws.
    // The path is emptied only after success, because throwOsError puts it into the exception.
    m_hFile = hFileNull;
    // After EINTR the descriptor is gone on Linux; retrying could close another.
    if (::close(fd) != 0 && errno != EINTR)
        throwOsError(errno);
    m_strFilePath.Empty();
}

void CFile::Abort()
{
    if (m_hFile != hFileNull)
        ::close(m_hFile);
    m_hFile = hFileNull;
    m_strFilePath.Empty();
}

CString CFile::GetFileName() const
{
    return m_strFilePath.Mid(m_strFilePath.ReverseFind('/') + 1);
}

void CFile::Remove(const char* path)
{
    if (::unlink(path) != 0) {
        int osError = errno;
        throw CFileException(CFileException::OsErrorToException(osError), osError, path);
    }
}

void CFile::Rename(const char* oldPath, const char* newPath)
{
    int result = ::renameat2(AT_FDCWD, oldPath, AT_FDCWD, newPath, RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // The file system cannot refuse to replace by itself.
        struct stat st;
        // lstat does not follow links, so a link that leads nowhere also counts as an existing
        // name. `result` is still -1 then, and EEXIST is thrown as accessDenied.
        if (::lstat(newPath, &st) == 0)
            errno = EEXIST;
        else
            result = std::rename(oldPath, newPath);
    }
    if (result != 0) {
        int osError = errno;
        throw CFileException(CFileException::OsErrorToException(osError), osError, oldPath);
    }
}

// Null data gives an empty file, whatever `size` says.
CMemFile::CMemFile(const BYTE* data, UINT size)
    : m_data(data, data + (data ? size : 0))
{
}

CMemFile::CMemFile(std::vector<BYTE> data)
    : m_data(std::move(data))
{
}

// Never shrinks; added bytes are zero. Both a size beyond the vector's limit and a failed
// allocation end as the memory exception.
void CMemFile::growTo(ULONGLONG size)
{
    if (size <= m_data.size())
        return;
    try {
        if (size > m_data.max_size())
            throw std::length_error("memory file too long");
        m_data.resize(std::size_t(size));
    } catch (const std::exception&) {
        AfxThrowMemoryException();
    }
}

UINT CMemFile::Read(void* buffer, UINT count)
{
    if (m_position >= m_data.size())
        return 0;
    UINT n = UINT(std::min<std::size_t>(count, m_data.size() - m_position));
    std::memcpy(buffer, m_data.data() + m_position, n);
    m_position += n;
    return n;
}

// Bytes past the end are appended rather than zero-filled first and then
// copied over; the vector's capacity grows geometrically, so a file written
// in small pieces is copied a bounded number of times.
void CMemFile::Write(const void* buffer, UINT count)
{
    if (count == 0)
        return;
    // A seek may have left the position past the end: at position 10 in 4 bytes, 6 zeros are added
    // first.
    if (m_position > m_data.size())
        growTo(m_position);
    const auto* in = static_cast<const BYTE*>(buffer);
    // With 10 bytes, position 8 and a count of 5, two bytes are overwritten and three appended,
    // and the position becomes 13. The step above ensures that the subtraction cannot wrap.
    const std::size_t overwrite = std::min<std::size_t>(count, m_data.size() - m_position);
    if (overwrite > 0)
        std::memcpy(m_data.data() + m_position, in, overwrite);
    if (overwrite < count) {
        try {
            if (ULONGLONG(m_position) + count > m_data.max_size())
                throw std::length_error("memory file too long");
            m_data.insert(m_data.end(), in + overwrite, in + count);
        } catch (const std::exception&) {
            AfxThrowMemoryException();
        }
    }
    m_position += count;
}

// A position past the end is accepted and changes no data: Read then returns 0, and Write fills
// the gap. Overflowing or negative results throw and leave the position alone.
ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from)
{
    const LONGLONG base = from == begin ? 0
        : from == current               ? LONGLONG(m_position)
                                        : LONGLONG(m_data.size());
    LONGLONG pos;
    if (from > end || __builtin_add_overflow(base, offset, &pos) || pos < 0)
        throw CFileException(CFileException::badSeek, EINVAL);
    m_position = std::size_t(pos);
    return ULONGLONG(pos);
}

void CMemFile::SetLength(ULONGLONG newLength)
{
    // Growing goes through growTo so that a failure becomes the memory exception; the resize below
    // then has only shrinking left to do.
    growTo(newLength);
    m_data.resize(std::size_t(newLength));
    m_position = std::min<std::size_t>(m_position, m_data.size());
}

void CMemFile::Close()
{
    m_data.clear();
    m_data.shrink_to_fit();
    m_position = 0;
}

// Hands the bytes over without copying; Close then resets the position and leaves an empty file.
std::vector<BYTE> CMemFile::Detach()
{
    std::vector<BYTE> out = std::move(m_data);
    Close();
    return out;
}

CStdioFile::CStdioFile(const char* path, UINT openFlags)
{
    CFileException error;
    if (!Open(path, openFlags, &error))
        throw error;
}

BOOL CStdioFile::Open(const char* path, UINT openFlags, CFileException* error)
{
    m_next = m_end = 0;
    return CFile::Open(path, openFlags, error);
}

// Call it only when m_next equals m_end, since unread bytes would be overwritten. It does a single
// read, so the descriptor runs ahead of the reader by m_end - m_next bytes. False means the end of
// the file, with both offsets at 0.
bool CStdioFile::refill()
{
    constexpr std::size_t bufferSize = 4096;
    m_buffer.resize(bufferSize);
    ssize_t n = readSome(m_hFile, m_buffer.data(), m_buffer.size());
    if (n < 0)
        throwOsError(errno);
    m_next = 0;
    m_end = std::size_t(n);
    return n > 0;
}

// A line may span several buffers, so `text` is carried from round to round until its ending is
// found. readAny tells an empty line (TRUE, empty text) from the end of the file (FALSE); a last
// line without an ending still counts as read.
BOOL CStdioFile::ReadString(CString& line)
{
    std::string text;
    bool readAny = false;
    for (;;) {
        if (m_next == m_end && !refill())
            break;
        readAny = true;
        bool ended = false;
        m_next += TakeTextLine(text, m_buffer.data() + m_next, m_buffer.data() + m_end, ended);
        if (ended)
            break;
    }
    line = CString(std::move(text));
    return readAny ? TRUE : FALSE;
}

void CStdioFile::WriteString(const char* text)
{
    if (text)
        Write(text, UINT(std::strlen(text)));
}

// Moves the descriptor back to where the reader is: with 4096 bytes buffered and 100 used, it
// seeks back 3996. With nothing unread it does not seek, so writing to a pipe that was not read
// ahead still works.
void CStdioFile::dropReadAhead()
{
    if (m_next < m_end)
        CFile::Seek(-LONGLONG(m_end - m_next), current);
    m_next = m_end = 0;
}

// Takes the read-ahead bytes first, then reads the rest straight from the descriptor, so line
// reads and block reads can be mixed.
UINT CStdioFile::Read(void* buffer, UINT count)
{
    UINT buffered = UINT(std::min<std::size_t>(count, m_end - m_next));
    if (buffered > 0)
        std::memcpy(buffer, m_buffer.data() + m_next, buffered);
    m_next += buffered;
    if (buffered == count)
        return count;
    return buffered + CFile::Read(static_cast<char*>(buffer) + buffered, count - buffered);
}

void CStdioFile::Write(const void* buffer, UINT count)
{
    dropReadAhead();
    CFile::Write(buffer, count);
}

ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from)
{
    dropReadAhead();
    return CFile::Seek(offset, from);
}

// The descriptor stands behind the read-ahead: at 4096 with 3996 bytes unread, the reader is at
// 100.
ULONGLONG CStdioFile::GetPosition() const
{
    return CFile::GetPosition() - (m_end - m_next);
}

void CStdioFile::SetLength(ULONGLONG newLength)
{
    // Buffered bytes might lie past the new end, and the base method compares the descriptor's
    // position, which must match the reader's.
    dropReadAhead();
    CFile::SetLength(newLength);
}

void CStdioFile::Close()
{
    m_next = m_end = 0;
    CFile::Close();
}

void CStdioFile::Abort()
{
    m_next = m_end = 0;
    CFile::Abort();
}

namespace {

// Sorts errors from stat and open by what a user can be told; unlisted ones count as Unreadable.
FileReadProblem ProblemOfError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
        return FileReadProblem::NotFound;
    case EACCES:
    case EPERM:
        return FileReadProblem::AccessDenied;
    case EISDIR:
        return FileReadProblem::Folder;
    case ENXIO:
    case ENODEV:
        return FileReadProblem::NotAFile;
    default:
        return FileReadProblem::Unreadable;
    }
}

} // namespace

// stat sorts out folders and special files without opening them; opening then tests the right to
// read. The answer holds for the moment of the call, and no descriptor is kept.
FileReadProblem CheckFileForReading(const char* path)
{
    if (!path || !*path)
        return FileReadProblem::NotFound;
    struct stat info { };
    if (stat(path, &info) != 0)
        return ProblemOfError(errno);
    if (S_ISDIR(info.st_mode))
        return FileReadProblem::Folder;
    if (!S_ISREG(info.st_mode))
        return FileReadProblem::NotAFile;
    // Without blocking, in case the name was given to a pipe meanwhile.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return ProblemOfError(errno);
    const bool plain = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    close(fd);
    return plain ? FileReadProblem::None : FileReadProblem::NotAFile;
}
