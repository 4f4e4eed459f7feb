// Small services of the document: its list of drawing items, the image of
// the last scanner acquisition and the compaction of a closed drawing file.
#include "document/krd_doc.h"

#include "platform/atomic_file.h"
#include "platform/compound_file.h"

#include <algorithm>
#include <cstdint>
#include <sys/stat.h>

namespace {

// Copies every stream of the storage, and the storages themselves so that
// empty ones survive, into the writer.
bool CopyStorage(const CCompoundFileReader& reader, CCompoundFileWriter& writer,
    const CString& storage, int depth)
{
    // Storages nest no deeper than a path inside a file can name.
    if (depth > 64)
        return false;
    for (const CString& child : reader.ListChildren(storage)) {
        const CString name = storage.IsEmpty() ? child : storage + "/" + child;
        if (reader.HasStorage(name)) {
            if (!writer.AddStorage(name) || !CopyStorage(reader, writer, name, depth + 1))
                return false;
            continue;
        }
        std::vector<BYTE> data;
        if (!reader.ReadStream(name, data) || !writer.AddStream(name, data))
            return false;
    }
    return true;
}

} // namespace

DWORD GetFileSizeByName(const char* path)
{
    struct stat info { };
    if (!path || stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    return DWORD(std::uint64_t(info.st_size) & 0xFFFFFFFFu);
}

void CKrdDoc::AddDrawItem(CDocItem* item)
{
    m_drawItems.items.push_back(item);
    item->SetDocument(this);
}

void CKrdDoc::RemoveDrawItem(CDocItem* item)
{
    auto& items = m_drawItems.items;
    const auto it = std::find(items.begin(), items.end(), item);
    if (it == items.end())
        return;
    items.erase(it);
    item->SetDocument(nullptr);
}

std::size_t CKrdDoc::GetFirstDrawItemPosition() const
{
    return m_drawItems.items.empty() ? 0 : 1;
}

CDocItem* CKrdDoc::GetNextDrawItem(std::size_t& position) const
{
    const auto& items = m_drawItems.items;
    if (position == 0 || position > items.size()) {
        position = 0;
        return nullptr;
    }
    CDocItem* item = items[position - 1];
    position = position < items.size() ? position + 1 : 0;
    return item;
}

CKrdDoc::DrawItemList::~DrawItemList()
{
    // An item leaves the list in its destructor: the list is emptied first
    // so that nothing is taken out of it while it is walked.
    std::vector<CDocItem*> listed;
    listed.swap(items);
    for (CDocItem* item : listed) {
        item->SetDocument(nullptr);
        delete item;
    }
}

void CKrdDoc::GlobalBlockFree::operator()(HGLOBAL block) const
{
    GlobalFree(block);
}

void CKrdDoc::SetAcquiredImage(HGLOBAL image)
{
    m_acquiredImage.reset(image);
}

int CKrdDoc::CopyToTempDocfile(const char* path)
{
    CCompoundFileReader reader;
    if (!path || !reader.Open(path))
        return 0;
    const DWORD oldSize = GetFileSizeByName(path);
    int saved = 0;
    // The copy is written beside the file and renamed over it only when it
    // is smaller; otherwise, and on any failure, it is removed and the file
    // stays as it was.
    const BOOL replaced = WriteFileAtomically(path, [&](const char* temporary) {
        CCompoundFileWriter writer;
        if (!writer.Create(temporary) || !CopyStorage(reader, writer, CString(), 0)
            || !writer.Commit())
            return FALSE;
        saved = int(oldSize - GetFileSizeByName(temporary));
        return saved > 0 ? TRUE : FALSE;
    });
    return replaced ? saved : std::min(saved, 0);
}
