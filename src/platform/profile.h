// Settings in INI files: the private-profile functions over any file, and the
// program profile, the one file holding the user's settings.
#pragma once

#include "platform/cstring.h"

#include <memory>
#include <string>

class IniDocument;

// Reading and writing follow IniDocument's rules (see ini_document.h). A
// missing or unreadable file reads as empty; a null file name names no file.
// Parsed files are cached, and re-read only when the file on disk changes.

// Copies the value, or `def` without its trailing blanks when the key is
// missing, truncated to size-1 bytes plus a NUL; returns the bytes copied.
// A null `section` lists the section names, a null `key` the key names of
// the section: each name ends in a NUL and the list in one more, a truncated
// list ends in two NULs after a cut name and returns size-2.
DWORD GetPrivateProfileString(
    LPCTSTR section, LPCTSTR key, LPCTSTR def, LPTSTR buffer, DWORD size, LPCTSTR file);
// The same without a length limit; a list comes back with each name followed
// by a NUL.
CString GetPrivateProfileString(LPCTSTR section, LPCTSTR key, LPCTSTR def, LPCTSTR file);
// An optional sign and the decimal digits that start the value (0 when none);
// `def` when the key is missing or its value empty.
UINT GetPrivateProfileInt(LPCTSTR section, LPCTSTR key, int def, LPCTSTR file);
// A null `key` removes the section, a null `value` the key. The file is
// written whole to a temporary file beside it and renamed over it, so it is
// either replaced or left as it was; FALSE in the second case.
BOOL WritePrivateProfileString(LPCTSTR section, LPCTSTR key, LPCTSTR value, LPCTSTR file);

// The program profile: $XDG_CONFIG_HOME/tessaly/tessaly.ini (XDG_CONFIG_HOME
// defaults to ~/.config) unless set here; null or "" goes back to that.
void SetProfilePath(LPCTSTR path);
CString GetProfilePath();
// `name` in the profile's folder: where the user's own files lie.
CString ProfileFolderFile(LPCTSTR name);

CString GetProfileString(LPCTSTR section, LPCTSTR key, LPCTSTR def = "");
UINT GetProfileInt(LPCTSTR section, LPCTSTR key, int def);
// These create the profile's folder when it does not exist yet.
BOOL WriteProfileString(LPCTSTR section, LPCTSTR key, LPCTSTR value);
BOOL WriteProfileInt(LPCTSTR section, LPCTSTR key, int value);

// One file as it was when the snapshot was taken, read by the same rules as
// the functions above; for readers of many keys, which would otherwise look
// at the file once a key. Null `key` lists the section's key names.
class ProfileSnapshot {
public:
    explicit ProfileSnapshot(LPCTSTR file);
    CString GetString(LPCTSTR section, LPCTSTR key, LPCTSTR def = "") const;
    UINT GetInt(LPCTSTR section, LPCTSTR key, int def) const;

private:
    std::shared_ptr<const IniDocument> m_doc;
};

// Holds back the writes to one file and replaces the file once when the
// batch ends, instead of once a key: each replacement is a whole atomic
// rewrite with an fsync, which costs far more than the change itself. While
// a batch of a file is open, every write to that file (the private-profile
// and program-profile functions) changes a copy that the reads of the file
// see; a write answers as it would have, but the file is written only at the
// end. Changes another program made to the file meanwhile are kept: the held
// writes are made again over the file as it is then. Batches of one file
// nest; the outermost one writes. The same path must be used to write.
class ProfileWriteBatch {
public:
    // The program profile (its path now) when `file` is null.
    explicit ProfileWriteBatch(LPCTSTR file = nullptr);
    ProfileWriteBatch(const ProfileWriteBatch&) = delete;
    ProfileWriteBatch& operator=(const ProfileWriteBatch&) = delete;
    ~ProfileWriteBatch();

    // Ends the batch now (the destructor then does nothing). FALSE when the
    // file could not be replaced: it is then as it was before the batch.
    BOOL Commit();

private:
    std::string m_path;
    bool m_open = false;
};
