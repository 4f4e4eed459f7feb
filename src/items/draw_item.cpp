// CDrawItem: numbering, the base record and the frame rectangle.
#include "items/draw_item.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "items/draw_item_entity.h"
#include "platform/archive.h"
#include "platform/compound_file.h"
#include "platform/file.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <cstring>

// Keeps an item's content as named byte streams in memory and moves them between drawing files,
// flat archive images and global memory. On loading, Serialize first puts the item in a document,
// then reads marker, number and header; ReadStorage attaches the streams and LoadContents replays
// "Contents" through SerializeContent. On storing, WriteContents refreshes the streams before
// WriteStorage packs them into a flat archive or WriteItemStorage adds them to the drawing file.
// The item number names the sub-storage, so it must be known before the streams are looked up, and
// a new one is taken only afterwards.
IMPLEMENT_SERIAL(CDrawItem, CDocItem, VERSIONABLE_SCHEMA | 5)

namespace {

// Minus one means no override; zero or more replaces the entity's schema in LoadingSchema. The
// value is shared by all items and changed by CurrentSchemaScope.
int s_schemaOverride = -1;

constexpr char kContentsStream[] = "Contents";
// Flat images are read in pieces of this size, so that a size announced by
// clipboard or drag data is bounded by the bytes that really follow.
constexpr std::size_t kFlatPiece = 1 << 16;

// The streams of the sub-storage `name` of a drawing file; a missing
// sub-storage is an error of the file.
std::shared_ptr<CItemStorage> ReadFileStorage(const CCompoundFileReader* file, const CString& name)
{
    // A null file ends in the same archive error as a missing sub-storage, so ReadStorage can pass
    // on a null merge storage without a test of its own.
    if (!file || !file->HasStorage(name))
        AfxThrowArchiveException(CArchiveException::genericException);
    auto storage = std::make_shared<CItemStorage>();
    for (const CString& child : file->ListChildren(name)) {
        CString path;
        path.Format("%s/%s", name.GetString(), child.GetString());
        std::vector<BYTE> data;
        // Children that are not streams are skipped, but a stream that cannot be read fails the
        // whole load.
        if (file->HasStream(path)) {
            if (!file->ReadStream(path, data))
                AfxThrowArchiveException(CArchiveException::genericException);
            storage->streams[child.GetString()] = std::move(data);
        }
    }
    return storage;
}

// DWORD n, then n bytes of a compound file holding the item's streams.
std::shared_ptr<CItemStorage> ReadFlatStorage(CArchive& ar)
{
    UINT size = 0;
    ar >> size;
    std::vector<BYTE> image;
    // Memory grows only as bytes arrive: a size of 150000 is read as 65536, 65536 and 18928 bytes,
    // and a short read throws before the next piece is allocated.
    while (image.size() < size) {
        const std::size_t piece = std::min<std::size_t>(kFlatPiece, size - image.size());
        const std::size_t at = image.size();
        image.resize(at + piece);
        if (ar.Read(image.data() + at, UINT(piece)) != piece)
            AfxThrowArchiveException(CArchiveException::endOfFile);
    }
    CCompoundFileReader reader;
    if (!reader.OpenMemory(image.data(), image.size()))
        AfxThrowArchiveException(CArchiveException::genericException);
    auto storage = std::make_shared<CItemStorage>();
    for (const CString& child : reader.ListChildren()) {
        std::vector<BYTE> data;
        if (reader.HasStream(child) && reader.ReadStream(child, data))
            storage->streams[child.GetString()] = std::move(data);
    }
    return storage;
}

} // namespace

int CDrawItem::LoadingSchema()
{
    return s_schemaOverride >= 0 ? s_schemaOverride : CEntity::GetLoadingSchema();
}

CDrawItem::CurrentSchemaScope::CurrentSchemaScope()
    : m_previous(s_schemaOverride)
{
    // The largest int passes any test of the form schema >= n, so a record just written by the
    // present code is read with all its fields.
    s_schemaOverride = INT_MAX;
}

CDrawItem::CurrentSchemaScope::~CurrentSchemaScope()
{
    // Puts back the value found on entry rather than -1, so that scopes can be nested.
    s_schemaOverride = m_previous;
}

CDrawItem::CDrawItem(CKrdDoc* document)
{
    if (document)
        document->AddDrawItem(this);
}

CDrawItem::~CDrawItem()
{
    // The item leaves the list before it goes, so the document is not left with a pointer to a
    // deleted object.
    if (CKrdDoc* document = GetDrawingDocument())
        document->RemoveDrawItem(this);
}

CKrdDoc* CDrawItem::GetDrawingDocument() const
{
    return dynamic_cast<CKrdDoc*>(GetDocument());
}

CKrdDoc* CDrawItem::ArchiveDocument(CArchive& ar)
{
    if (auto* document = dynamic_cast<CKrdDoc*>(ar.m_pDocument))
        return document;
    return GetAppContext().GetActiveDocument();
}

void CDrawItem::JoinDocument(CKrdDoc* document)
{
    if (document && !GetDocument())
        document->AddDrawItem(this);
}

void CDrawItem::Serialize(CArchive& ar)
{
    // Comes before the base-record test so that kinds without that record join too, and before
    // ReadStorage, which needs the document for a new number and for the merge storage.
    if (ar.IsLoading())
        JoinDocument(ArchiveDocument(ar));
    if (!HasBaseRecord())
        return;
    if (ar.IsStoring()) {
        ar << UINT(kRecordMarker) << UINT(m_dwItemNumber);
        SerializeHeader(ar);
        WriteStorage(ar);
        return;
    }
    UINT marker = 0;
    UINT number = 0;
    ar >> marker;
    if (marker != kRecordMarker)
        AfxThrowArchiveException(CArchiveException::genericException);
    ar >> number;
    m_dwItemNumber = number;
    SerializeHeader(ar);
    ReadStorage(ar);
}

int CDrawItem::CreateContents()
{
    m_dwItemNumber = GetNewItemId();
    if (HasBaseRecord())
        CreateItemStorage();
    return 1;
}

void CDrawItem::CreateItemStorage()
{
    m_storage = std::make_shared<CItemStorage>();
}

void CDrawItem::ReadStorage(CArchive& ar)
{
    // Taken while the item still has its stored number, because the sub-storage was written under
    // that name. An item stored as 7 is looked up as "DrawItem 7" even if it then becomes 13 in a
    // drawing whose largest other number is 12.
    const CString name = GetItemName();
    if (ar.m_bForceFlat) {
        // A copy: a number and a storage of its own in the receiving drawing.
        std::shared_ptr<CItemStorage> storage = ReadFlatStorage(ar);
        // Number and storage change only once the image has been read, so an exception above
        // leaves both as they were.
        m_dwItemNumber = GetNewItemId();
        m_storage = std::move(storage);
    } else if (auto* document = dynamic_cast<CKrdDoc*>(ar.m_pDocument);
               document && document->GetLoadStorage()) {
        // The drawing's own file is being read, so the stored number stays valid and is kept.
        m_storage = ReadFileStorage(document->GetLoadStorage(), name);
    } else {
        // The drawing of another file inserted into this one (a symbol):
        // its storages are the merged file's; the item takes a new number.
        const CKrdDoc* target = GetDrawingDocument();
        std::shared_ptr<CItemStorage> storage
            = ReadFileStorage(target ? target->GetMergeStorage() : nullptr, name);
        m_dwItemNumber = GetNewItemId();
        m_storage = std::move(storage);
    }
    LoadContents();
}

void CDrawItem::WriteStorage(CArchive& ar)
{
    // Runs for every archive, flat or not, so the streams in memory are current even when nothing
    // is written here.
    WriteContents();
    if (!ar.m_bForceFlat)
        return;
    if (!m_storage)
        AfxThrowArchiveException(CArchiveException::genericException);
    CCompoundFileWriter writer;
    writer.CreateInMemory();
    for (const auto& [name, data] : m_storage->streams)
        if (!writer.AddStream(name.c_str(), data))
            AfxThrowArchiveException(CArchiveException::genericException);
    std::vector<BYTE> image;
    if (!writer.CommitToMemory(image))
        AfxThrowArchiveException(CArchiveException::genericException);
    ar << UINT(image.size());
    ar.Write(image.data(), UINT(image.size()));
}

const std::vector<BYTE>* CDrawItem::GetContents() const
{
    if (!m_storage)
        return nullptr;
    const auto it = m_storage->streams.find(kContentsStream);
    return it == m_storage->streams.end() ? nullptr : &it->second;
}

void CDrawItem::LoadContents()
{
    const std::vector<BYTE>* contents = GetContents();
    if (!contents)
        AfxThrowArchiveException(CArchiveException::badSchema);
    // An empty stream is valid, unlike a missing one: the item keeps its present state and
    // SerializeContent is not called.
    if (contents->empty())
        return;
    CMemFile file(contents->data(), UINT(contents->size()));
    CArchive ar(&file, CArchive::load, 4096);
    // Gives SerializeContent the same document as the item, for records that look it up through
    // the archive.
    ar.m_pDocument = GetDocument();
    SerializeContent(ar);
}

BOOL CDrawItem::WriteItemStorage(CCompoundFileWriter& writer)
{
    if (!HasBaseRecord())
        return TRUE;
    if (!m_storage)
        return FALSE;
    WriteContents();
    const CString name = GetItemName();
    if (writer.HasEntry(name)) {
        // An undo copy listed beside its original writes the same storage once.
        const CKrdDoc* document = GetDrawingDocument();
        std::size_t position = document ? document->GetFirstDrawItemPosition() : 0;
        while (position != 0) {
            const auto* item = dynamic_cast<const CDrawItem*>(document->GetNextDrawItem(position));
            // Only an item listed before this one can excuse a name already in the file, and it
            // must share both number and storage. Two items numbered 4 with different storages
            // would lose one content, so that case answers FALSE.
            if (item == this)
                break;
            if (item && item->m_dwItemNumber == m_dwItemNumber && item->m_storage == m_storage)
                return TRUE;
        }
        return FALSE;
    }
    if (!writer.AddStorage(name))
        return FALSE;
    for (const auto& [stream, data] : m_storage->streams) {
        CString path;
        path.Format("%s/%s", name.GetString(), stream.c_str());
        if (!writer.AddStream(path, data))
            return FALSE;
    }
    return TRUE;
}

BOOL CDrawItem::CopyFileToContents(const char* path)
{
    if (!path)
        return FALSE;
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return FALSE;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return FALSE;
    if (!m_storage)
        CreateItemStorage();
    // Replaced only after the whole file was read, so a failed read keeps the old content. Items
    // sharing this storage see the new bytes as well.
    m_storage->streams[kContentsStream].assign(bytes.begin(), bytes.end());
    return TRUE;
}

// The block is cleared first, so a failure never leaves an old handle in it. On success the caller
// owns the new block.
std::size_t CDrawItem::ReadContentsToGlobal(HGLOBAL* block) const
{
    if (block)
        *block = nullptr;
    const std::vector<BYTE>* contents = GetContents();
    if (!block || !contents)
        return 0;
    *block = GlobalAlloc(GHND, contents->size());
    if (!*block)
        return 0;
    if (!contents->empty())
        std::memcpy(GlobalLock(*block), contents->data(), contents->size());
    GlobalUnlock(*block);
    return contents->size();
}

void CDrawItem::Delete(BOOL autoDelete)
{
    // Drops this item's reference only; another item sharing the storage keeps the streams. After
    // autoDelete the pointer must not be used again.
    m_storage.reset();
    if (autoDelete)
        delete this;
}

DWORD CDrawItem::GetNewItemId()
{
    DWORD largest = 0;
    if (const CKrdDoc* document = GetDrawingDocument()) {
        std::size_t position = document->GetFirstDrawItemPosition();
        while (position != 0) {
            const auto* item = dynamic_cast<const CDrawItem*>(document->GetNextDrawItem(position));
            // The item itself is left out, so its old number does not push the new one up. Others
            // numbered 3 and 7 give 8, gaps are not filled, and an empty list gives 1.
            if (item && item != this)
                largest = std::max(largest, item->m_dwItemNumber);
        }
    }
    return largest + 1;
}

CString CDrawItem::GetItemName() const
{
    CString name;
    name.Format("DrawItem %lu", static_cast<unsigned long>(m_dwItemNumber));
    return name;
}

int CDrawItem::Draw(CDrawItemEntity* entity, CDC* dc, CViewPort* view)
{
    (void)entity, (void)dc, (void)view;
    return 0;
}

CRect CDrawItem::GetItemRect(CDrawItemEntity* entity, CViewPort* view)
{
    if (!entity || entity->GetPointCount() < 3)
        return CRect();
    const CPoint3D corners[2] = { entity->FramePoint(0), entity->FramePoint(2) };
    POINT device[2] {};
    ViewPortOf(view).WorldToDevicePoints(corners, device, 2);
    CRect rect(device[0].x, device[0].y, device[1].x, device[1].y);
    // Points 0 and 2 are opposite corners, but a turned or mirrored frame can put either one first
    // on the screen.
    rect.NormalizeRect();
    return rect;
}
