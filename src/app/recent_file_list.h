// The recent-file list of the File menu: the last drawings opened or saved,
// newest first, kept in the profile's "Recent File List" section.
#pragma once

#include "platform/cstring.h"

#include <vector>

class RecentFileList {
public:
    static constexpr int kDefaultSize = 4;
    // The menu commands of the entries, the first one's and on.
    static constexpr unsigned kFirstCommand = 57616;
    static constexpr unsigned kLastCommand = 57631;

    explicit RecentFileList(int size = kDefaultSize)
        : m_size(size)
    {
    }

    // A path already listed moves to the top; the oldest falls off the end.
    void Add(const char* path);
    void Remove(int index);
    int GetCount() const { return int(m_files.size()); }
    int GetSize() const { return m_size; }
    // The path of entry `index`, empty past the end.
    CString Get(int index) const;
    // The menu text of entry `index`: "&1 plan.tsy" (the file name only).
    CString GetMenuText(int index) const;

    // "Recent File List" / "File1" ... in the profile. Reading drops empty
    // and repeated entries.
    void ReadList();
    void WriteList() const;

private:
    int m_size;
    std::vector<CString> m_files;
};
