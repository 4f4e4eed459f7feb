// The document's hold on its own file while a drawing is open, and the
// backup copy it keeps beside that file.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

// The document's file held open for reading, so that it stays there while
// the drawing is open.
class CDocFileLock {
public:
    CDocFileLock() = default;
    ~CDocFileLock() { Close(); }
    CDocFileLock(const CDocFileLock&) = delete;
    CDocFileLock& operator=(const CDocFileLock&) = delete;

    // Lets go of any file held first; FALSE, holding nothing, when the file
    // cannot be opened.
    BOOL Open(const char* path);
    void Close();
    BOOL IsOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// The backup copy that this document wrote in this run: a byte copy of its
// file as last saved. When the document goes, the copy is put back in place
// of the file if the user discarded the changes, else removed. Backups this
// run did not write are never touched.
class CDocBackup {
public:
    CDocBackup() = default;
    ~CDocBackup() { Settle(); }
    CDocBackup(const CDocBackup&) = delete;
    CDocBackup& operator=(const CDocBackup&) = delete;

    // The whole path followed by ".dbk" (string 68), so that plan.tsy and
    // plan.dxf keep apart: plan.tsy.dbk.
    static CString PathFor(const char* path);
    // Copies the file at `path` whole to its backup, replacing the backup of
    // an earlier save; the copy takes the file's creation time (its
    // modification time where the system keeps none). FALSE when the file
    // cannot be read or the copy written.
    BOOL Write(const char* path);
    const CString& GetBackupPath() const { return m_backupPath; }
    BOOL GetRestore() const { return m_restore; }
    void SetRestore(BOOL restore) { m_restore = restore ? TRUE : FALSE; }
    // Puts the backup back or removes it, as above; then there is none.
    void Settle();

private:
    CString m_filePath;
    CString m_backupPath;
    BOOL m_restore = FALSE;
};
