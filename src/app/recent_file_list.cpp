/*
 * Keeps a bounded list of distinct paths, newest first, and mirrors it in numbered profile keys.
 * Changes stay in memory until WriteList is called, and ReadList replaces whatever the list held.
 */
#include "app/recent_file_list.h"

#include "platform/profile.h"

#include <algorithm>
#include <string>

namespace {

constexpr const char* kSection = "Recent File List";

std::string EntryKey(int index)
{
    // Keys count from 1, so index 0 is "File1".
    return "File" + std::to_string(index + 1);
}

} // namespace

void RecentFileList::Add(const char* path)
{
    if (!path || !*path || m_size <= 0)
        return;
    // Copied before the erase, so path may point into an entry of this very list.
    const CString entry = path;
    m_files.erase(std::remove(m_files.begin(), m_files.end(), entry), m_files.end());
    m_files.insert(m_files.begin(), entry);
    if (int(m_files.size()) > m_size)
        m_files.resize(std::size_t(m_size));
}

void RecentFileList::Remove(int index)
{
    if (index >= 0 && index < GetCount())
        m_files.erase(m_files.begin() + index);
}

CString RecentFileList::Get(int index) const
{
    return index >= 0 && index < GetCount() ? m_files[std::size_t(index)] : CString();
}

CString RecentFileList::GetMenuText(int index) const
{
    const CString path = Get(index);
    if (path.IsEmpty())
        return path;
    // Without a slash this is -1, and Mid(0) then takes the whole path.
    const int slash = path.ReverseFind('/');
    CString text;
    text.Format("&%d %s", index + 1, path.Mid(slash + 1).GetString());
    return text;
}

void RecentFileList::ReadList()
{
    m_files.clear();
    for (int i = 0; i < m_size; ++i) {
        const CString path = GetProfileString(kSection, EntryKey(i).c_str(), "");
        if (!path.IsEmpty() && std::find(m_files.begin(), m_files.end(), path) == m_files.end())
            m_files.push_back(path);
    }
}

void RecentFileList::WriteList() const
{
    // Runs over all slots, not just the used ones: a null value deletes the key, so a shortened
    // list leaves no old entries behind.
    for (int i = 0; i < m_size; ++i) {
        if (i < GetCount())
            WriteProfileString(kSection, EntryKey(i).c_str(), m_files[std::size_t(i)]);
        else
            WriteProfileString(kSection, EntryKey(i).c_str(), nullptr);
    }
}
