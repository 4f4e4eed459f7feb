// The document's hold on its own file while a drawing is open, and the
// backup copy it keeps beside that file.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

#include <cstdint>

// The document's file held open for reading while the drawing is open, under
// a shared advisory lock (flock). A save of the program takes the file's lock
// alone before it replaces the file (CDocSaveLock), so no window of the
// program, in this copy or another, writes over a file another window holds.
// Programs that do not ask for the lock are not stopped by it.
class CDocFileLock {
public:
    CDocFileLock() = default;
    ~CDocFileLock() { Close(); }
    CDocFileLock(const CDocFileLock&) = delete;
    CDocFileLock& operator=(const CDocFileLock&) = delete;

    // Lets go of any file held first; FALSE, holding nothing, when the file
    // cannot be opened or a save of the program is replacing it right now.
    BOOL Open(const char* path);
    void Close();
    BOOL IsOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// A save's hold on the file it replaces, from before the write to after the
// rename: the file's lock taken alone. Refused while any other window of the
// program holds the file; a path where there is no file yet, or a file whose
// lock cannot be asked for, is not held and not refused.
class CDocSaveLock {
public:
    CDocSaveLock() = default;
    ~CDocSaveLock() { Release(); }
    CDocSaveLock(const CDocSaveLock&) = delete;
    CDocSaveLock& operator=(const CDocSaveLock&) = delete;

    // FALSE when another window of the program holds the file at `path`.
    BOOL Take(const char* path);
    void Release();

private:
    int m_fd = -1;
};

// One state of a file on the disk: the same file (device and inode) with the
// same size and modification time.
struct FileVersion {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    // The file at `path` as it is now (the file a link there names, unless
    // `followLinks` is false); size -1 when there is none.
    static FileVersion Of(const char* path, bool followLinks = true);
    bool IsKnown() const { return size >= 0; }
    bool operator==(const FileVersion&) const = default;
};

// The backup copy that this document wrote in this run: a byte copy of its
// file as last saved. When the document goes, the copy is put back in place
// of the file if the user discarded the changes, else removed. The copy goes
// back only over the file as this document last wrote it, and only while no
// other window of the program holds that file: a file another program saved
// or changed since keeps what it holds. Backups this run did not write, or
// that were replaced since, are never touched.
class CDocBackup {
public:
    CDocBackup() = default;
    ~CDocBackup() { Settle(); }
    CDocBackup(const CDocBackup&) = delete;
    CDocBackup& operator=(const CDocBackup&) = delete;

    // The whole path followed by ".dbk" (string 68), so that plan.tsy and
    // plan.dxf keep apart: plan.tsy.dbk.
    static CString PathFor(const char* path);
    // After every save that replaced the document's file at `path`: the file
    // as it is now is the one this document wrote.
    void NoteFileWritten(const char* path);
    // Copies the file at `path` whole to its backup, replacing the backup of
    // an earlier save; the copy takes the file's creation time (its
    // modification time where the system keeps none). FALSE when the file
    // cannot be read, is no longer the one this document wrote, or the copy
    // cannot be written.
    BOOL Write(const char* path);
    const CString& GetBackupPath() const { return m_backupPath; }
    BOOL GetRestore() const { return m_restore; }
    void SetRestore(BOOL restore) { m_restore = restore ? TRUE : FALSE; }
    // Puts the backup back or removes it, as above; then there is none.
    void Settle();

private:
    CString m_filePath;
    CString m_backupPath;
    // The document's file as this document last wrote it, and the backup as
    // written.
    CString m_writtenPath;
    FileVersion m_written;
    FileVersion m_backupVersion;
    BOOL m_restore = FALSE;
};
