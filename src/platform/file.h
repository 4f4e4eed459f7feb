// Files: CFile over a POSIX file descriptor, CMemFile in memory, and
// CStdioFile for text lines; CFileException for their failures.
#pragma once

#include "platform/cstring.h"
#include "platform/object.h"
#include "platform/types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;

class CFileException : public CException {
public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    explicit CFileException(int cause = none, LONG osError = -1, const char* fileName = nullptr);

    // The cause that best describes a failed system call's errno.
    static int OsErrorToException(LONG osError);

    int m_cause;
    LONG m_lOsError; // errno, or -1
    CString m_strFileName;
};

[[noreturn]] void AfxThrowFileException(
    int cause, LONG osError = -1, const char* fileName = nullptr);

// What stands in the way of reading a path as a document: only a plain
// file (or a link to one) can be. Nothing but a plain file is ever opened
// to find out, so a pipe cannot block the check and a device is not read.
enum class FileReadProblem {
    None,
    NotFound, // missing, or a link that leads nowhere or in a loop
    AccessDenied,
    Folder,
    NotAFile, // a device, a pipe or a socket
    Unreadable, // any other failure of the system
};
FileReadProblem CheckFileForReading(const char* path);

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        // Sharing modes have no equivalent for POSIX descriptors; accepted
        // and ignored.
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        // Descriptors are always closed on exec; accepted.
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        // Text and binary files are alike here: no line-end translation.
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };
    static constexpr int hFileNull = -1;

    CFile() = default;
    // Opens or throws CFileException.
    CFile(const char* path, UINT openFlags);
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // FALSE with `error` filled in when the file cannot be opened. A file
    // already open is closed first.
    virtual BOOL Open(const char* path, UINT openFlags, CFileException* error = nullptr);

    // Bytes read: fewer than asked only at the end of the file.
    virtual UINT Read(void* buffer, UINT count);
    // Writes everything or throws.
    virtual void Write(const void* buffer, UINT count);
    // The new position; seeking past the end is allowed, before 0 throws.
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetPosition() const;
    // Throws for files without a length, such as pipes.
    virtual ULONGLONG GetLength() const;
    // Cuts or zero-extends the file; a position past the new end moves to it.
    virtual void SetLength(ULONGLONG newLength);
    // Commits written data to the device.
    virtual void Flush();
    // Close throws when the system reports a failure; Abort never throws.
    virtual void Close();
    virtual void Abort();

    CString GetFilePath() const { return m_strFilePath; }
    // The last component of the path.
    CString GetFileName() const;

    static void Remove(const char* path);
    // Fails when `newPath` exists, as the rename of the original platform did.
    static void Rename(const char* oldPath, const char* newPath);

    int m_hFile = hFileNull;

protected:
    [[noreturn]] void throwOsError(int osError) const;

    CString m_strFilePath;
};

// A growable file in memory. Writing past the end zero-fills the gap.
class CMemFile : public CFile {
public:
    CMemFile() = default;
    // Copies `size` bytes to read from.
    CMemFile(const BYTE* data, UINT size);
    explicit CMemFile(std::vector<BYTE> data);

    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override { return m_position; }
    ULONGLONG GetLength() const override { return m_data.size(); }
    void SetLength(ULONGLONG newLength) override;
    void Flush() override { }
    // Both empty the file.
    void Close() override;
    void Abort() override { Close(); }

    const BYTE* GetBuffer() const { return m_data.data(); }
    // Takes the bytes out, leaving the file empty.
    std::vector<BYTE> Detach();

private:
    // Zero-extends the contents to `size` bytes; CMemoryException when the
    // memory cannot be had.
    void growTo(ULONGLONG size);

    std::vector<BYTE> m_data;
    std::size_t m_position = 0;
};

// A disk file read a line at a time, through a buffer of its own.
class CStdioFile : public CFile {
public:
    CStdioFile() = default;
    CStdioFile(const char* path, UINT openFlags);

    BOOL Open(const char* path, UINT openFlags, CFileException* error = nullptr) override;

    // The next line without its LF or CRLF; FALSE (and `line` empty) at the
    // end of the file. A last line without a line end is still a line.
    BOOL ReadString(CString& line);
    // Writes the bytes as they are; add "\n" for a line end.
    void WriteString(const char* text);

    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override;
    void SetLength(ULONGLONG newLength) override;
    void Close() override;
    void Abort() override;

private:
    // Puts the descriptor back where the reader has got to and empties the
    // buffer, before anything that moves or changes the file.
    void dropReadAhead();
    bool refill();

    std::vector<char> m_buffer;
    std::size_t m_next = 0; // first unread byte of m_buffer
    std::size_t m_end = 0; // end of the bytes read into m_buffer
};
