// COleClientItem: the record, the storage kept byte for byte, the cached
// presentation, and the copy handed to the default program.
#include "items/ole_client_item.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "platform/archive.h"
#include "platform/compound_file.h"
#include "platform/cstring_qt.h"
#include "platform/dc.h"
#include "platform/file.h"
#include "platform/desktop_open.h"
#include "raster/pics.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <exception>

// Holds an embedded file as a storage in memory with two streams of its own, the file's bytes and
// a cached picture, which several items may share. New bytes from a file, from memory or from an
// edited copy go through ReplaceContents, which builds a new storage, so that items sharing the
// old one keep it. Serialize writes a small record; the storage follows it in a flat archive and
// is otherwise written by WriteItemStorage under a name made from the item number. Open hands a
// temporary copy to the default program, and a file watcher brings its changes back. The picture
// is decoded when first needed, so code that changes the storage must also call DropPresentation.
IMPLEMENT_DYNAMIC(COleClientItem, CDocItem)

namespace {

// Flat forms and description blocks are read in pieces of this size, so
// that a size announced by outside data is bounded by the bytes that follow.
constexpr std::size_t kPiece = 1 << 16;
// The longest side of a presentation made from a picture, in pixels.
constexpr int kPresentationSide = 1024;
// Pictures larger than this are shown by their icon instead.
constexpr int kLargestPicture = 16384;
// The icon is centred across the cell, (96 - 48) / 2 = 24 pixels from each side, and the name
// takes the space below it.
constexpr int kIconSize = 48;
constexpr int kIconCell = 96;
// Pixels per inch of a presentation; HIMETRIC are 2540 a inch.
constexpr int kPresentationDpi = 96;

// Grows the buffer one piece at a time: 150000 bytes come as 65536, 65536 and 18928. A size far
// beyond the real data therefore fails at the first short read, before much memory is taken.
std::vector<BYTE> ReadBounded(CArchive& ar, UINT size)
{
    std::vector<BYTE> bytes;
    while (bytes.size() < size) {
        const std::size_t piece = std::min<std::size_t>(kPiece, size - bytes.size());
        const std::size_t at = bytes.size();
        bytes.resize(at + piece);
        if (ar.Read(bytes.data() + at, UINT(piece)) != piece)
            AfxThrowArchiveException(CArchiveException::endOfFile);
    }
    return bytes;
}

// Walks the tree depth first. `path` is the place in the compound file and `relative` the same
// place seen from the item's storage, so "Embedding 3/A/B" is kept as "A/B" and can be written
// back under another number.
void ReadStorageInto(const CCompoundFileReader& file, const CString& path,
    const std::string& relative, CObjectStorage& storage)
{
    const std::vector<CString> children = file.ListChildren(path);
    // A storage without children appears in no stream path and would be lost unless listed. The
    // item's own root is left out.
    if (children.empty() && !relative.empty())
        storage.emptyStorages.push_back(relative);
    for (const CString& child : children) {
        CString childPath;
        if (path.IsEmpty())
            childPath = child;
        else
            childPath.Format("%s/%s", path.GetString(), child.GetString());
        const std::string childRelative = relative.empty() ? std::string(child.GetString())
                                                           : relative + "/" + child.GetString();
        if (file.HasStream(childPath)) {
            std::vector<BYTE> data;
            if (!file.ReadStream(childPath, data))
                AfxThrowArchiveException(CArchiveException::genericException);
            storage.streams[childRelative] = std::move(data);
        } else if (file.HasStorage(childPath)) {
            ReadStorageInto(file, childPath, childRelative, storage);
        }
    }
}

// Adds the storage's entries below `prefix` ("" for the root).
BOOL WriteStorageEntries(
    CCompoundFileWriter& writer, const CObjectStorage& storage, const CString& prefix)
{
    const auto full = [&prefix](const std::string& path) {
        if (prefix.IsEmpty())
            return CString(path.c_str());
        CString name;
        name.Format("%s/%s", prefix.GetString(), path.c_str());
        return name;
    };
    // Only storages without children are listed, so the other nested ones reach the writer solely
    // as parts of the stream paths.
    for (const std::string& empty : storage.emptyStorages)
        if (!writer.AddStorage(full(empty)))
            return FALSE;
    for (const auto& [path, data] : storage.streams)
        if (!writer.AddStream(full(path), data))
            return FALSE;
    return TRUE;
}

std::vector<BYTE> PngOf(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<BYTE>(png.begin(), png.end());
}

// The picture of the bytes when Qt's readers take them; null otherwise.
QImage PictureOf(const std::vector<BYTE>& bytes)
{
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Asked for before decoding, so that an oversized picture is refused without its pixels being
    // read. Some formats give no size in advance; those pass and are decoded.
    const QSize size = reader.size();
    if (!reader.canRead()
        || (size.isValid() && (size.width() > kLargestPicture || size.height() > kLargestPicture)))
        return QImage();
    QImage image = reader.read();
    if (image.isNull())
        return image;
    // Only shrinks, and keeps the proportions: 4096 by 2048 becomes 1024 by 512.
    if (image.width() > kPresentationSide || image.height() > kPresentationSide)
        image = image.scaled(
            kPresentationSide, kPresentationSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The icon of the file's type over its name, on white.
QImage IconOf(const QString& name, const QString& mimeName)
{
    QImage image(kIconCell, kIconCell, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QMimeType mime = QMimeDatabase().mimeTypeForName(mimeName);
    QIcon icon = QIcon::fromTheme(mime.iconName());
    // The theme may lack an icon for the exact type, so the generic one is tried next and a drawn
    // sheet is the last resort.
    if (icon.isNull())
        icon = QIcon::fromTheme(mime.genericIconName());
    const QRect iconRect((kIconCell - kIconSize) / 2, 8, kIconSize, kIconSize);
    if (!icon.isNull()) {
        icon.paint(&painter, iconRect);
    } else {
        // A sheet with a folded corner.
        const int fold = 12;
        const QPolygon sheet({ iconRect.topLeft(), QPoint(iconRect.right() - fold, iconRect.top()),
            QPoint(iconRect.right(), iconRect.top() + fold), iconRect.bottomRight(),
            iconRect.bottomLeft() });
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        painter.drawPolygon(sheet);
        painter.drawPolyline(QPolygon({ QPoint(iconRect.right() - fold, iconRect.top()),
            QPoint(iconRect.right() - fold, iconRect.top() + fold),
            QPoint(iconRect.right(), iconRect.top() + fold) }));
    }
    painter.setPen(Qt::black);
    // The icon's last row is 8 + 48 - 1 = 55, so the text starts at 59 with a height of 35 and
    // ends 2 pixels above the cell's edge.
    const QRect textRect(
        2, iconRect.bottom() + 4, kIconCell - 4, kIconCell - iconRect.bottom() - 6);
    // The name is shortened to twice the width of the text box, as it may wrap onto a second line.
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere,
        painter.fontMetrics().elidedText(name, Qt::ElideMiddle, 2 * textRect.width()));
    // The painter has to let go of the image before it is returned.
    painter.end();
    return image;
}

// 96 pixels give 2540 units; a side of 1024 gives 27093, the fraction dropped.
CSize HimetricOf(const QSize& pixels)
{
    return CSize(
        pixels.width() * 2540 / kPresentationDpi, pixels.height() * 2540 / kPresentationDpi);
}

// A name for the copy of an object: the last part of its name, without
// anything that could lead out of the folder.
QString CopyName(const CString& displayName)
{
    // "a/b.txt" becomes "b.txt", and "a/" leaves nothing, which ends as "object". The dot names
    // are replaced because they stand for folders.
    QString name = QFileInfo(ToQString(displayName)).fileName();
    name.remove(QLatin1Char('/'));
    name.remove(QChar(0));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("object");
    return name;
}

} // namespace

// Without a name the whole file is read from its root. A named storage that does not exist gives
// null, while one that exists but is empty gives an empty object.
std::shared_ptr<CObjectStorage> ReadObjectStorage(
    const CCompoundFileReader& file, const char* storage)
{
    const CString path(storage ? storage : "");
    if (!path.IsEmpty() && !file.HasStorage(path))
        return nullptr;
    auto result = std::make_shared<CObjectStorage>();
    ReadStorageInto(file, path, std::string(), *result);
    return result;
}

// Members are destroyed from last to first, so the watcher is gone before the temporary folder
// removes itself and its files.
struct COleClientItem::OpenCopy {
    QTemporaryDir folder;
    QString path;
    QFileSystemWatcher watcher;
};

// The deleter of m_presentation: a picture opened through CPics is closed there too.
void COleClientItem::PictureClose::operator()(CPicture* picture) const
{
    CPics::ClosePicture(picture);
}

// Without a document the item stays unlisted here; Serialize lists it when it is loaded.
COleClientItem::COleClientItem(CKrdDoc* document)
{
    if (document)
        document->AddDrawItem(this);
}

COleClientItem::~COleClientItem()
{
    if (CKrdDoc* document = GetDrawingDocument())
        document->RemoveDrawItem(this);
}

// Null when the item has no document or one of another class, so callers test the result.
CKrdDoc* COleClientItem::GetDrawingDocument() const
{
    return dynamic_cast<CKrdDoc*>(GetDocument());
}

// Number 3 gives "Embedding 3". Loading and saving both find the storage by this name, so the
// number must be right before it is called.
CString COleClientItem::GetStorageName() const
{
    CString name;
    name.Format("Embedding %lu", static_cast<unsigned long>(m_dwItemNumber));
    return name;
}

// One more than the largest number among the document's other items of this class: 1, 2 and 5 give
// 6. The result is at least 1, which leaves 0 to mean that no number was given yet.
DWORD COleClientItem::GetNewItemNumber() const
{
    DWORD largest = 0;
    if (const CKrdDoc* document = GetDrawingDocument()) {
        for (std::size_t position = document->GetFirstDrawItemPosition(); position != 0;) {
            const auto* item
                = dynamic_cast<const COleClientItem*>(document->GetNextDrawItem(position));
            if (item && item != this)
                largest = std::max(largest, item->m_dwItemNumber);
        }
    }
    return largest + 1;
}

// The pointer leads into the current storage and must not be kept across a change of it. Null
// means no storage or no such stream.
const std::vector<BYTE>* COleClientItem::GetContents() const
{
    if (!m_storage)
        return nullptr;
    const auto it = m_storage->streams.find(kContentsStream);
    return it == m_storage->streams.end() ? nullptr : &it->second;
}

void COleClientItem::WriteDescription(CArchive& ar) const
{
    // The block is built in memory first because its length goes before it; the length lets a
    // reader pass over a block it does not know.
    CMemFile file;
    {
        CArchive block(&file, CArchive::store);
        block << kDescriptionVersion << m_displayName << m_mimeType << int(m_extent.cx)
              << int(m_extent.cy);
        // Closing writes out what the archive still buffers, so it must come before Detach.
        block.Close();
    }
    const std::vector<BYTE> bytes = file.Detach();
    ar << UINT(bytes.size());
    ar.Write(bytes.data(), UINT(bytes.size()));
}

void COleClientItem::ReadDescription(CArchive& ar)
{
    UINT size = 0;
    ar >> size;
    // The whole block is taken from the archive before it is looked at, so what follows is read
    // from the right place whatever the block holds.
    std::vector<BYTE> bytes = ReadBounded(ar, size);
    if (bytes.size() < sizeof(WORD))
        return;
    // A block of another version, or one that ends early, is skipped.
    try {
        CMemFile file(std::move(bytes));
        CArchive block(&file, CArchive::load);
        WORD version = 0;
        block >> version;
        if (version != kDescriptionVersion)
            return;
        CString name;
        CString mime;
        int cx = 0;
        int cy = 0;
        block >> name >> mime >> cx >> cy;
        // Assigned only after all four values were read, so a block that breaks off halfway leaves
        // the fields as they were.
        m_displayName = name;
        m_mimeType = mime;
        m_extent = CSize(std::max(0, cx), std::max(0, cy));
    } catch (const std::exception&) {
    }
}

// Reads in the order in which it writes: number, aspect, description and, in a flat archive, the
// size and image of the storage.
void COleClientItem::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << UINT(m_dwItemNumber) << int(m_nDrawAspect);
        WriteDescription(ar);
        // In an ordinary save the record ends here, and WriteItemStorage adds the storage to the
        // drawing's compound file.
        if (!ar.m_bForceFlat)
            return;
        CCompoundFileWriter writer;
        writer.CreateInMemory();
        std::vector<BYTE> image;
        // An item without a storage still writes an empty compound file, because the loading side
        // expects a size and an image.
        if (m_storage && !WriteStorageEntries(writer, *m_storage, CString()))
            AfxThrowArchiveException(CArchiveException::genericException);
        if (!writer.CommitToMemory(image))
            AfxThrowArchiveException(CArchiveException::genericException);
        ar << UINT(image.size());
        ar.Write(image.data(), UINT(image.size()));
        return;
    }
    auto* document = dynamic_cast<CKrdDoc*>(ar.m_pDocument);
    if (!document)
        document = GetAppContext().GetActiveDocument();
    // Must come before GetNewItemNumber below, which looks through the items of this item's
    // document.
    if (document && !GetDocument())
        document->AddDrawItem(this);
    UINT number = 0;
    int aspect = DVASPECT_CONTENT;
    ar >> number >> aspect;
    m_dwItemNumber = number;
    // Anything other than the icon aspect is read as content.
    m_nDrawAspect = aspect == DVASPECT_ICON ? DVASPECT_ICON : DVASPECT_CONTENT;
    ReadDescription(ar);
    DropPresentation();
    if (ar.m_bForceFlat) {
        // A copy: a number and a storage of its own in the receiving drawing.
        UINT size = 0;
        ar >> size;
        const std::vector<BYTE> image = ReadBounded(ar, size);
        CCompoundFileReader reader;
        if (!reader.OpenMemory(image.data(), image.size()))
            AfxThrowArchiveException(CArchiveException::genericException);
        m_storage = ReadObjectStorage(reader, nullptr);
        m_dwItemNumber = GetNewItemNumber();
        return;
    }
    // Made from the number in the record, before a new one is given below: the storage is still
    // filed under the old number.
    const CString name = GetStorageName();
    if (document && document->GetLoadStorage()) {
        m_storage = ReadObjectStorage(*document->GetLoadStorage(), name);
    } else {
        // The drawing of another file inserted into this one.
        const CKrdDoc* target = GetDrawingDocument();
        const CCompoundFileReader* merged = target ? target->GetMergeStorage() : nullptr;
        m_storage = merged ? ReadObjectStorage(*merged, name) : nullptr;
        m_dwItemNumber = GetNewItemNumber();
    }
}

// Nothing to write counts as success. An entry that already has this name, as when two items carry
// the same number, is a failure, so one item's data is not mixed into another's.
BOOL COleClientItem::WriteItemStorage(CCompoundFileWriter& writer)
{
    if (!m_storage || !IsInUse())
        return TRUE;
    const CString name = GetStorageName();
    if (writer.HasEntry(name) || !writer.AddStorage(name))
        return FALSE;
    return WriteStorageEntries(writer, *m_storage, name);
}

BOOL COleClientItem::CreateFromFile(const char* path)
{
    if (!path)
        return FALSE;
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return FALSE;
    const QByteArray bytes = file.readAll();
    // readAll returns what it got before an error, so a partly read file is recognised only here.
    if (file.error() != QFileDevice::NoError)
        return FALSE;
    return CreateFromData(std::vector<BYTE>(bytes.begin(), bytes.end()),
        FromQString(QFileInfo(file.fileName()).fileName()));
}

// Name and type are set before ReplaceContents, which needs them to draw an icon for bytes that
// are no picture. An item that has a number keeps it.
BOOL COleClientItem::CreateFromData(const std::vector<BYTE>& bytes, const CString& name)
{
    m_displayName = name;
    const QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    m_mimeType
        = FromQString(QMimeDatabase().mimeTypeForFileNameAndData(ToQString(name), data).name());
    if (m_dwItemNumber == 0)
        m_dwItemNumber = GetNewItemNumber();
    ReplaceContents(bytes);
    return TRUE;
}

// Works on a copy of the storage: the streams it does not set are carried over, and other holders
// of the old storage see no change.
void COleClientItem::ReplaceContents(std::vector<BYTE> bytes)
{
    auto storage = m_storage ? std::make_shared<CObjectStorage>(*m_storage)
                             : std::make_shared<CObjectStorage>();
    // The picture has to be made before the bytes are moved into the storage below.
    QImage presentation = PictureOf(bytes);
    m_nDrawAspect = presentation.isNull() ? DVASPECT_ICON : DVASPECT_CONTENT;
    if (presentation.isNull())
        presentation = IconOf(ToQString(m_displayName), ToQString(m_mimeType));
    m_extent = HimetricOf(presentation.size());
    storage->streams[kPresentationStream] = PngOf(presentation);
    storage->streams[kContentsStream] = std::move(bytes);
    // Noted before m_storage is overwritten, for HeldDataBefore. The reference is weak and does
    // not keep the old storage alive.
    m_replaced = m_storage;
    m_storage = std::move(storage);
    DropPresentation();
}

// Shares the other item's storage instead of copying it, which is sound because ReplaceContents
// does not change a storage in place. The item keeps its own number, and an open copy stays with
// the other item.
void COleClientItem::CopyDataFrom(const COleClientItem& other)
{
    if (m_dwItemNumber == 0)
        m_dwItemNumber = GetNewItemNumber();
    m_storage = other.m_storage;
    m_displayName = other.m_displayName;
    m_mimeType = other.m_mimeType;
    m_extent = other.m_extent;
    m_nDrawAspect = other.m_nDrawAspect;
    DropPresentation();
}

// Clears the flag as well as the picture; with the flag left set, Presentation would go on
// returning null.
void COleClientItem::DropPresentation()
{
    m_presentation.reset();
    m_presentationRead = false;
}

CPicture* COleClientItem::Presentation() const
{
    if (m_presentationRead)
        return m_presentation.get();
    // Set before the attempt, so a missing or unreadable picture is not tried again at each paint.
    m_presentationRead = true;
    if (!m_storage)
        return nullptr;
    const auto it = m_storage->streams.find(kPresentationStream);
    if (it == m_storage->streams.end() || it->second.empty())
        return nullptr;
    const QByteArray bytes(
        reinterpret_cast<const char*>(it->second.data()), qsizetype(it->second.size()));
    m_presentation.reset(CPics::OpenPictureData(bytes));
    return m_presentation.get();
}

BOOL COleClientItem::Draw(CDC* dc, const CRect& rect)
{
    CPicture* picture = Presentation();
    if (!dc || !picture || rect.IsRectEmpty())
        return FALSE;
    return CPics::DisplayPicture(picture, dc, rect);
}

bool COleClientItem::IsOpen() const
{
    return m_open != nullptr;
}

CString COleClientItem::GetOpenCopyPath() const
{
    return m_open ? FromQString(m_open->path) : CString();
}

// Makes the copy only the first time. While the item is open, a further call starts the program on
// the same copy, which keeps what was edited in it.
BOOL COleClientItem::Open()
{
    const std::vector<BYTE>* contents = GetContents();
    if (!contents)
        return FALSE;
    if (!m_open) {
        // Held locally until the copy is written, so a failure leaves the item closed and the
        // folder is removed on return.
        auto open = std::make_unique<OpenCopy>();
        if (!open->folder.isValid())
            return FALSE;
        open->path = QDir(open->folder.path()).filePath(CopyName(m_displayName));
        // QSaveFile puts the file in place only at commit, so a failed write leaves no
        // half-written copy.
        QSaveFile copy(open->path);
        if (!copy.open(QIODevice::WriteOnly)
            || copy.write(reinterpret_cast<const char*>(contents->data()), qint64(contents->size()))
                != qint64(contents->size())
            || !copy.commit())
            return FALSE;
        // Programs that save by writing a new file and renaming it over the
        // old one end the file's watch: the folder's change brings it back.
        open->watcher.addPath(open->path);
        open->watcher.addPath(open->folder.path());
        m_open = std::move(open);
        WatchOpenCopy();
    }
    const QString url = QUrl::fromLocalFile(m_open->path).toString(QUrl::FullyEncoded);
    return OpenWithDefaultProgram(url.toStdString()) ? TRUE : FALSE;
}

// The handlers hold a pointer to the item, so they must be connected anew whenever the copy
// changes hands.
void COleClientItem::WatchOpenCopy()
{
    OpenCopy* raw = m_open.get();
    // Drops the connections of a former owner; otherwise changes would still go to that item,
    // perhaps after its end.
    QObject::disconnect(&raw->watcher, nullptr, nullptr, nullptr);
    const auto changed = [this, raw] {
        // The watch is put back only if the file exists again; if not, the next change of the
        // folder brings another try.
        if (!raw->watcher.files().contains(raw->path) && QFileInfo::exists(raw->path))
            raw->watcher.addPath(raw->path);
        // One save may raise both signals. The second call finds the contents equal and changes
        // nothing.
        TakeBackOpenCopy();
    };
    QObject::connect(&raw->watcher, &QFileSystemWatcher::fileChanged, changed);
    QObject::connect(&raw->watcher, &QFileSystemWatcher::directoryChanged, changed);
}

// The program goes on writing to the same file, and its changes now reach `other`. Handing the
// copy to the item itself is left out, as is an item that is not open.
void COleClientItem::HandOpenCopyTo(COleClientItem& other)
{
    if (!m_open || &other == this)
        return;
    other.m_open = std::move(m_open);
    other.WatchOpenCopy();
}

// True when `other` still shares the storage that this item's last ReplaceContents put aside. Once
// nobody holds that storage the lock gives null, and the first test keeps this from matching an
// item without a storage.
bool COleClientItem::HeldDataBefore(const COleClientItem& other) const
{
    const std::shared_ptr<const CObjectStorage> replaced = m_replaced.lock();
    return replaced && replaced == other.m_storage;
}

// TRUE only when new bytes were taken over; a closed item, an unreadable copy and an unchanged one
// all give FALSE.
BOOL COleClientItem::TakeBackOpenCopy()
{
    if (!m_open)
        return FALSE;
    QFile file(m_open->path);
    // The file may be missing for a moment while a program replaces it; the item then keeps its
    // data until the next signal.
    if (!file.open(QIODevice::ReadOnly))
        return FALSE;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return FALSE;
    const std::vector<BYTE>* contents = GetContents();
    // The sizes are compared first because std::equal reads as many bytes from the copy as the
    // contents have.
    if (contents && contents->size() == std::size_t(bytes.size())
        && std::equal(contents->begin(), contents->end(), bytes.begin()))
        return FALSE;
    OnCopyChanged(std::vector<BYTE>(bytes.begin(), bytes.end()));
    return TRUE;
}

void COleClientItem::OnCopyChanged(std::vector<BYTE> bytes)
{
    ReplaceContents(std::move(bytes));
}
