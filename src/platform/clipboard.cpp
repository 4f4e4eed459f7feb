// The clipboard over QClipboard: blocks set while the clipboard is open are
// kept and reach the desktop together when it is closed, as one QMimeData.
#include "platform/clipboard.h"

#include "platform/cstring_qt.h"
#include "platform/dib.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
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

} // namespace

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

CString ClipboardFormatMimeType(UINT format)
{
    const ClipboardState& s = State();
    if (format < kFirstRegisteredFormat || format - kFirstRegisteredFormat >= s.names.size())
        return {};
    // Names compare without case, so the type is made from the lower-case
    // name; anything but letters, digits, '-', '.' and '_' is escaped.
    const QString name = ToQString(s.names[format - kFirstRegisteredFormat]).toLower();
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
    const bool known
        = format == CF_TEXT || format == CF_DIB || !ClipboardFormatMimeType(format).IsEmpty();
    if (!known)
        return nullptr;
    GlobalBlock owned = GlobalBlock::Adopt(block);
    if (format == CF_DIB) {
        // A picture that does not read is refused now, not when pasted.
        const QByteArray bytes = BlockBytes(owned);
        if (PackedDibToImage(
                reinterpret_cast<const BYTE*>(bytes.constData()), std::size_t(bytes.size()))
                .isNull()) {
            owned.Detach();
            return nullptr;
        }
    }
    s.pending[format] = std::move(owned);
    return block;
}

BOOL CloseClipboard()
{
    ClipboardState& s = State();
    if (!s.open)
        return FALSE;
    if (QClipboard* desktop = Desktop(); desktop && s.emptied) {
        auto* data = new QMimeData;
        for (const auto& [format, block] : s.pending) {
            const QByteArray bytes = BlockBytes(block);
            if (format == CF_TEXT)
                data->setText(TextOf(bytes));
            else if (format == CF_DIB)
                data->setImageData(PackedDibToImage(
                    reinterpret_cast<const BYTE*>(bytes.constData()), std::size_t(bytes.size())));
            else
                data->setData(ToQString(ClipboardFormatMimeType(format)), bytes);
        }
        desktop->setMimeData(data);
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
        if (auto it = s.pending.find(format); it != s.pending.end()) {
            bytes = BlockBytes(it->second);
            found = true;
        }
    } else if (const QMimeData* data = DesktopData()) {
        if (format == CF_TEXT && data->hasText()) {
            bytes = data->text().toUtf8();
            bytes.append('\0');
            found = true;
        } else if (format == CF_DIB && data->hasImage()) {
            const QImage image = qvariant_cast<QImage>(data->imageData());
            const std::vector<BYTE> dib = PackedDibFromImage(image, 24);
            bytes = QByteArray(reinterpret_cast<const char*>(dib.data()), qsizetype(dib.size()));
            found = !dib.empty();
        } else if (const CString mime = ClipboardFormatMimeType(format);
                   !mime.IsEmpty() && data->hasFormat(ToQString(mime))) {
            bytes = data->data(ToQString(mime));
            found = true;
        }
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
    const ClipboardState& s = State();
    if (s.open && s.emptied)
        return s.pending.count(format) != 0;
    const QMimeData* data = DesktopData();
    if (!data)
        return FALSE;
    if (format == CF_TEXT)
        return data->hasText();
    if (format == CF_DIB)
        return data->hasImage();
    const CString mime = ClipboardFormatMimeType(format);
    return !mime.IsEmpty() && data->hasFormat(ToQString(mime));
}
