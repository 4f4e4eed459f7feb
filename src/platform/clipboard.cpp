// The clipboard over QClipboard: blocks set while the clipboard is open are
// kept and reach the desktop together when it is closed, as one QMimeData.
#include "platform/clipboard.h"

#include "platform/clipboard_mime.h"
#include "platform/cstring_qt.h"
#include "platform/dib.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace {

struct ClipboardState {
    bool open = false;
    bool emptied = false; // by this opening: what is set replaces everything
    HWND owner = nullptr;
    std::map<UINT, GlobalBlock> pending;
    std::vector<GlobalBlock> handedOut;
    std::vector<CString> names; // registered formats from kFirstRegisteredFormat
    // Whether the desktop's clipboard holds each format asked for, as it
    // last answered: the bars' update handlers ask several times a second,
    // and every question goes to the window system. Dropped when the
    // desktop tells that its clipboard changed, and when this program puts
    // data on it.
    std::map<UINT, bool> available;
    QPointer<QClipboard> watched; // whose changes drop `available`
};

ClipboardState& State()
{
    static ClipboardState state;
    return state;
}

// The desktop's clipboard needs a GUI application.
QClipboard* Desktop()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        ? QGuiApplication::clipboard()
        : nullptr;
}

const QMimeData* DesktopData()
{
    QClipboard* desktop = Desktop();
    return desktop ? desktop->mimeData() : nullptr;
}

QByteArray BlockBytes(const GlobalBlock& block)
{
    GlobalBlock::Guard lock = block.Lock();
    if (!lock)
        return {};
    return QByteArray(static_cast<const char*>(lock.data()), qsizetype(lock.size()));
}

GlobalBlock BlockOf(const QByteArray& bytes)
{
    GlobalBlock block(std::max<std::size_t>(1, std::size_t(bytes.size())));
    if (GlobalBlock::Guard lock = block.Lock(); lock && !bytes.isEmpty())
        std::memcpy(lock.data(), bytes.constData(), std::size_t(bytes.size()));
    return block;
}

// CF_TEXT ends at its first NUL, or at the end of the block.
QString TextOf(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf('\0');
    return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
}

// Pictures are one format whichever of the two numbers names them.
bool IsPicture(UINT format)
{
    return format == CF_METAFILEPICT || format == CF_ENHMETAFILE;
}

UINT Canonical(UINT format)
{
    return IsPicture(format) ? CF_ENHMETAFILE : format;
}

// The MIME type of the Windows metafile another program offers, if any.
QString ForeignMetafileType(const QMimeData* data)
{
    for (const QString& type : data->formats())
        if (type == QLatin1String("image/x-wmf")
            || type.startsWith(QLatin1String("application/x-openoffice-wmf")))
            return type;
    return {};
}

// The MIME type of a picture file another program offers as it is (a PNG,
// BMP, JPEG or GIF file's bytes) where the window system does not make an
// image of it; empty if none.
QString EncodedImageType(const QMimeData* data)
{
    for (const char* type :
        { "image/png", "image/bmp", "image/x-bmp", "image/x-ms-bmp", "image/jpeg", "image/gif" })
        if (data->hasFormat(QLatin1String(type)))
            return QLatin1String(type);
    return {};
}

// The picture `data` offers: Qt's image, else the first picture file's.
QImage OfferedImage(const QMimeData* data)
{
    if (data->hasImage())
        return qvariant_cast<QImage>(data->imageData());
    const QString type = EncodedImageType(data);
    return type.isEmpty() ? QImage() : QImage::fromData(data->data(type));
}

} // namespace

bool IsCarriedFormat(UINT format)
{
    return format == CF_TEXT || format == CF_DIB || IsPicture(format)
        || !ClipboardFormatMimeType(format).IsEmpty();
}

bool IsReadableFormatData(UINT format, const QByteArray& bytes)
{
    if (format == CF_DIB)
        return !PackedDibToImage(
            reinterpret_cast<const BYTE*>(bytes.constData()), std::size_t(bytes.size()))
                    .isNull();
    if (IsPicture(format))
        return bytes.startsWith("%PDF-");
    return IsCarriedFormat(format);
}

void PutFormatData(QMimeData* data, UINT format, const QByteArray& bytes)
{
    if (format == CF_TEXT)
        data->setText(TextOf(bytes));
    else if (format == CF_DIB)
        data->setImageData(PackedDibToImage(
            reinterpret_cast<const BYTE*>(bytes.constData()), std::size_t(bytes.size())));
    else if (IsPicture(format))
        data->setData(kPictureMimeType, bytes);
    else if (const CString mime = ClipboardFormatMimeType(format); !mime.IsEmpty())
        data->setData(ToQString(mime), bytes);
}

bool HasFormatData(const QMimeData* data, UINT format)
{
    if (!data)
        return false;
    if (format == CF_TEXT)
        return data->hasText();
    if (format == CF_DIB)
        return data->hasImage() || !EncodedImageType(data).isEmpty();
    if (IsPicture(format))
        return data->hasFormat(kPictureMimeType);
    if (format == kForeignMetafileFormat)
        return !ForeignMetafileType(data).isEmpty();
    const CString mime = ClipboardFormatMimeType(format);
    return !mime.IsEmpty() && data->hasFormat(ToQString(mime));
}

std::optional<QByteArray> FormatDataOf(const QMimeData* data, UINT format)
{
    if (!HasFormatData(data, format))
        return std::nullopt;
    if (format == CF_TEXT) {
        QByteArray bytes = data->text().toUtf8();
        bytes.append('\0');
        return bytes;
    }
    if (format == CF_DIB) {
        const QImage image = OfferedImage(data);
        const std::vector<BYTE> dib = PackedDibFromImage(image, 24);
        if (dib.empty())
            return std::nullopt;
        return QByteArray(reinterpret_cast<const char*>(dib.data()), qsizetype(dib.size()));
    }
    if (IsPicture(format))
        return data->data(kPictureMimeType);
    if (format == kForeignMetafileFormat)
        return data->data(ForeignMetafileType(data));
    return data->data(ToQString(ClipboardFormatMimeType(format)));
}

UINT RegisterClipboardFormat(LPCTSTR name)
{
    if (!name || !*name)
        return 0;
    ClipboardState& s = State();
    auto lower = [](CString text) {
        text.MakeLower();
        return text;
    };
    const CString wanted = lower(name);
    for (std::size_t i = 0; i < s.names.size(); ++i)
        if (lower(s.names[i]) == wanted)
            return kFirstRegisteredFormat + UINT(i);
    if (s.names.size() >= 0x3FFF)
        return 0;
    s.names.emplace_back(name);
    return kFirstRegisteredFormat + UINT(s.names.size() - 1);
}

int GetClipboardFormatName(UINT format, LPTSTR buffer, int maxCount)
{
    const ClipboardState& s = State();
    if (format < kFirstRegisteredFormat || format - kFirstRegisteredFormat >= s.names.size()
        || !buffer || maxCount <= 0)
        return 0;
    const CString& name = s.names[format - kFirstRegisteredFormat];
    const int n = std::min(name.GetLength(), maxCount - 1);
    std::memcpy(buffer, name.GetString(), std::size_t(n));
    buffer[n] = '\0';
    return n;
}

// Whether a registered name is a MIME type itself ("image/png"): a type and
// a subtype of the characters a MIME token may hold, one slash between.
bool IsMimeTypeName(const QString& name)
{
    const qsizetype slash = name.indexOf(u'/');
    if (slash <= 0 || slash + 1 >= name.size() || name.indexOf(u'/', slash + 1) >= 0)
        return false;
    for (const QChar c : name) {
        const bool token = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')
            || QStringView(u"/!#$&^_.+-").contains(c);
        if (!token)
            return false;
    }
    return true;
}

CString ClipboardFormatMimeType(UINT format)
{
    const ClipboardState& s = State();
    if (format < kFirstRegisteredFormat || format - kFirstRegisteredFormat >= s.names.size())
        return {};
    // Names compare without case, so the type is made from the lower-case
    // name. A name that is a MIME type travels as that type, so that other
    // programs find the data under the type they ask for; any other name
    // gets a type of its own, with anything but letters, digits, '-', '.'
    // and '_' escaped.
    const QString name = ToQString(s.names[format - kFirstRegisteredFormat]).toLower();
    if (IsMimeTypeName(name))
        return FromQString(name);
    return FromQString(
        "application/x-tessaly-format." + QString::fromLatin1(name.toUtf8().toPercentEncoding()));
}

BOOL OpenClipboard(HWND owner)
{
    ClipboardState& s = State();
    if (s.open)
        return FALSE;
    s.open = true;
    s.emptied = false;
    s.owner = owner;
    return TRUE;
}

BOOL EmptyClipboard()
{
    ClipboardState& s = State();
    if (!s.open)
        return FALSE;
    s.pending.clear();
    s.emptied = true;
    return TRUE;
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL block)
{
    ClipboardState& s = State();
    if (!s.open || !s.emptied || !block || !GlobalSize(block))
        return nullptr;
    if (!IsCarriedFormat(format))
        return nullptr;
    GlobalBlock owned = GlobalBlock::Adopt(block);
    // A bitmap or picture that does not read is refused now, not when pasted.
    if (!IsReadableFormatData(format, BlockBytes(owned))) {
        owned.Detach();
        return nullptr;
    }
    s.pending[Canonical(format)] = std::move(owned);
    return block;
}

BOOL CloseClipboard()
{
    ClipboardState& s = State();
    if (!s.open)
        return FALSE;
    if (QClipboard* desktop = Desktop(); desktop && s.emptied) {
        auto* data = new QMimeData;
        for (const auto& [format, block] : s.pending)
            PutFormatData(data, format, BlockBytes(block));
        desktop->setMimeData(data);
        s.available.clear();
    }
    s.pending.clear();
    s.handedOut.clear();
    s.open = false;
    s.emptied = false;
    s.owner = nullptr;
    return TRUE;
}

HGLOBAL GetClipboardData(UINT format)
{
    ClipboardState& s = State();
    if (!s.open)
        return nullptr;
    QByteArray bytes;
    bool found = false;
    if (s.emptied) {
        // What this opening set is the clipboard's content now.
        if (auto it = s.pending.find(Canonical(format)); it != s.pending.end()) {
            bytes = BlockBytes(it->second);
            found = true;
        }
    } else if (auto desktop = FormatDataOf(DesktopData(), format)) {
        bytes = *desktop;
        found = true;
    }
    if (!found)
        return nullptr;
    GlobalBlock block = BlockOf(bytes);
    if (!block)
        return nullptr;
    HGLOBAL h = block.handle();
    s.handedOut.push_back(std::move(block));
    return h;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    ClipboardState& s = State();
    if (s.open && s.emptied)
        return s.pending.count(Canonical(format)) != 0;
    QClipboard* desktop = Desktop();
    if (!desktop)
        return FALSE;
    if (s.watched != desktop) {
        s.available.clear();
        s.watched = desktop;
        QObject::connect(desktop, &QClipboard::changed, desktop, [](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard)
                State().available.clear();
        });
    }
    if (auto it = s.available.find(format); it != s.available.end())
        return it->second;
    const bool has = HasFormatData(desktop->mimeData(), format);
    s.available.emplace(format, has);
    return has;
}
