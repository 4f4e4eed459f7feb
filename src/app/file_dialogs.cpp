// The drawing file dialogs and the open dialog's preview.
#include "app/file_dialogs.h"

#include "platform/compound_file.h"
#include "platform/cstring_qt.h"
#include "platform/dc.h"
#include "platform/resources.h"
#include "raster/dib_image.h"
#include "raster/metafile_player.h"
#include "raster/pics.h"
#include "raster/placeable_metafile.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

// The switch of every open dialog's preview, on until the user turns it off.
bool g_previewOn = true;

// Larger files are not read for a preview.
constexpr qint64 kMostPreviewBytes = 64 << 20;

// Scales up as well as down and centres the result: a 400 by 200 picture in a 156 by 156 area
// becomes 156 by 78 at (0, 39). An empty picture or area gives an empty rectangle.
QRect FitInto(QSize picture, QSize area)
{
    if (picture.isEmpty() || area.isEmpty())
        return QRect();
    const QSize fitted = picture.scaled(area, Qt::KeepAspectRatio);
    return QRect(
        QPoint((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2), fitted);
}

// Starts each preview on the button face colour, so whatever the fitted picture leaves uncovered
// blends with the dialog.
QImage Blank(QSize area)
{
    QImage image(area, QImage::Format_RGB32);
    image.fill(QApplication::palette().color(QPalette::Button));
    return image;
}

QImage PreviewOfPicture(const QImage& picture, QSize area)
{
    QImage shown = Blank(area);
    QPainter painter(&shown);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(FitInto(picture.size(), area), picture);
    return shown;
}

// A placeable Windows metafile (its sizes checked against the file) or an
// enhanced metafile, played into the area's middle.
QImage PreviewOfMetafile(const CString& path, QSize area)
{
    QFile file(ToQString(path));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMostPreviewBytes)
        return QImage();
    const QByteArray bytes = file.readAll();
    // Points into `bytes`, which must stay alive and unchanged while `data` is in use.
    const auto* data = reinterpret_cast<const BYTE*>(bytes.constData());
    CMetafile metafile;
    QSize size;
    PlaceableMetafile placeable;
    // The placeable form is tried first, and only with its key present; anything else must pass as
    // an enhanced metafile. The extents may be negative, so their absolute values give the size.
    // When both attempts fail, `size` stays empty and the check below returns a null image.
    if (ReadPlaceableMetafileBytes(data, std::size_t(bytes.size()), placeable)
        && placeable.header.key == kPlaceableKey
        && metafile.SetWindowsBits(placeable.bits.data(), placeable.bits.size(), &placeable.header))
        size = QSize(std::abs(placeable.width), std::abs(placeable.height));
    else if (metafile.SetEnhancedBits(data, std::size_t(bytes.size())) && bytes.size() >= 24) {
        // Copies the four bytes out because the buffer promises no alignment for a 32-bit read.
        // The last read starts at byte 20, hence the test for at least 24 bytes.
        auto word = [&bytes](int at) {
            std::int32_t value = 0;
            std::memcpy(&value, bytes.constData() + at, 4);
            return value;
        };
        // The enhanced header's bounds at bytes 8 to 23 are left, top, right and bottom, with the
        // right and bottom edges included: 0 and 99 make a width of 100.
        size = QSize(word(16) - word(8) + 1, word(20) - word(12) + 1);
    }
    if (metafile.IsNull() || size.isEmpty())
        return QImage();
    QImage shown = Blank(area);
    // A margin of 10 pixels around the played picture.
    const QRect place = FitInto(size, area - QSize(20, 20)).translated(10, 10);
    CDC dc;
    if (!dc.AttachImage(&shown))
        return QImage();
    // QRect's right() and bottom() are the last pixels inside, while a RECT ends one past them. A
    // square metafile in a 156 pixel area gets 136 pixels from 10, so right() is 145 and the
    // RECT's right is 146.
    const BOOL played = metafile.Play(
        &dc, RECT { place.left(), place.top(), place.right() + 1, place.bottom() + 1 });
    // The context works on the local image, so it lets go of it before the image is returned,
    // whether or not the playing succeeded.
    dc.DetachImage();
    return played ? shown : QImage();
}

// A drawing (or any compound file): its preview is read at once.
bool IsCompoundFile(const CString& path)
{
    // Decided by opening the file, not by its extension.
    CCompoundFileReader storage;
    return storage.Open(path.GetString());
}

} // namespace

QImage MakeFilePreview(const CString& path, QSize area)
{
    const QFileInfo info(ToQString(path));
    if (path.IsEmpty() || !info.isFile() || info.size() > kMostPreviewBytes)
        return QImage();
    // A drawing's stored preview.
    {
        CCompoundFileReader storage;
        // A file that opens as compound storage is settled here: without a usable stored preview
        // the result is null, and the raster and metafile readers are not tried.
        if (storage.Open(path.GetString())) {
            CDibImage stored;
            stored.LoadPreview(path);
            // ClosePicture runs on every way out of the block, but not for a null pointer, which
            // stands for a drawing with no stored preview.
            std::unique_ptr<CPicture, void (*)(CPicture*)> picture(
                stored.IsEmpty() ? nullptr : CPics::CreatePicture(stored.GetDib()),
                &CPics::ClosePicture);
            return picture ? PreviewOfPicture(picture->image, area) : QImage();
        }
    }
    // A recognised picture type is also final: if it cannot be opened or has no size, it is not
    // tried as a metafile.
    if (CPics::PictureType(path.GetString()) != kPictureNone) {
        std::unique_ptr<CPicture, void (*)(CPicture*)> picture(
            CPics::OpenPicture(path.GetString()), &CPics::ClosePicture);
        if (picture && picture->width > 0 && picture->height > 0)
            return PreviewOfPicture(picture->image, area);
        return QImage();
    }
    return PreviewOfMetafile(path, area);
}

CPreviewFileDialog::CPreviewFileDialog(BOOL openFileDialog, LPCTSTR defExt, LPCTSTR fileName,
    DWORD flags, LPCTSTR filter, CWnd* parent)
    : CFileDialog(openFileDialog, defExt, fileName, flags, filter, parent)
{
}

// Defined here because the header only forward-declares QTimer, and destroying the unique_ptr
// needs the complete type.
CPreviewFileDialog::~CPreviewFileDialog() = default;

// Adds the preview column to the dialog's grid. Without a grid the label, switch and timer stay
// null, which the other methods allow for.
void CPreviewFileDialog::OnInitDone()
{
    QFileDialog* dialog = GetFileDialog();
    auto* grid = dialog ? qobject_cast<QGridLayout*>(dialog->layout()) : nullptr;
    if (!grid)
        return;
    auto* side = new QWidget(dialog);
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    m_area = new QLabel(side);
    m_area->setObjectName("filePreview");
    m_area->setFixedSize(kPreviewArea);
    m_area->setFrameShape(QFrame::StyledPanel);
    m_area->setFrameShadow(QFrame::Sunken);
    m_area->setAlignment(Qt::AlignCenter);
    m_switch = new QCheckBox(QStringLiteral("&Preview"), side);
    // Set before the toggled signal is connected, so the starting state does not run the handler.
    m_switch->setChecked(g_previewOn);
    column->addWidget(m_area);
    column->addWidget(m_switch);
    column->addStretch(1);
    // Takes a new column after the last one and spans all rows: with columns 0 to 2 present it
    // becomes column 3.
    grid->addWidget(side, 0, grid->columnCount(), grid->rowCount(), 1, Qt::AlignTop);
    m_delay = std::make_unique<QTimer>();
    m_delay->setSingleShot(true);
    m_delay->setInterval(kPreviewDelayMs);
    // The label is the connection's context, so a timeout no longer calls back once the label is
    // destroyed.
    QObject::connect(m_delay.get(), &QTimer::timeout, m_area, [this] { OnPreviewDelay(); });
    QObject::connect(m_switch, &QCheckBox::toggled, m_area, [this](bool on) {
        g_previewOn = on;
        // Forgetting the name makes OnFileNameChange treat the current choice as new; otherwise
        // switching on again would return early and show nothing fresh.
        m_lastName.Empty();
        if (m_delay)
            m_delay->stop();
        if (on)
            OnFileNameChange();
        else
            ShowPreview();
    });
    ShowPreview();
}

void CPreviewFileDialog::OnFileNameChange()
{
    const CString name = GetPathName();
    if (name.IsEmpty() || !QFileInfo(ToQString(name)).isFile()) {
        // A folder, or nothing chosen: nothing to show. The name typed stays.
        m_lastName.Empty();
        if (m_delay)
            m_delay->stop();
        m_preview = QImage();
        ShowPreview();
        return;
    }
    // The same file reported again neither restarts the wait nor reads the file twice.
    if (name == m_lastName)
        return;
    m_lastName = name;
    if (m_delay)
        m_delay->stop();
    // Dropped at once, so the previous file's picture does not stand beside the new name during
    // the wait.
    m_preview = QImage();
    // Without a timer every kind is read at once. The order of the tests also means the branch
    // that starts the timer is reached only when there is one.
    if (g_previewOn && (!m_delay || IsCompoundFile(name)))
        m_preview = MakeFilePreview(name, kPreviewArea - QSize(4, 4));
    else if (g_previewOn)
        m_delay->start();
    ShowPreview();
}

void CPreviewFileDialog::OnPreviewDelay()
{
    const CString name = GetPathName();
    // The choice or the switch may have changed during the wait, so the preview is made only if
    // the name is still the one that started it.
    if (!g_previewOn || name.IsEmpty() || name != m_lastName)
        return;
    m_preview = MakeFilePreview(name, kPreviewArea - QSize(4, 4));
    ShowPreview();
}

void CPreviewFileDialog::ShowPreview()
{
    if (!m_area)
        return;
    if (m_preview.isNull() || !g_previewOn)
        m_area->setPixmap(QPixmap());
    else
        m_area->setPixmap(QPixmap::fromImage(m_preview));
}

CSaveFileDialog::CSaveFileDialog(
    LPCTSTR defExt, LPCTSTR fileName, DWORD flags, LPCTSTR filter, CWnd* parent)
    : CFileDialog(FALSE, defExt, fileName, flags, filter, parent)
{
}

void CSaveFileDialog::OnInitDone()
{
    QFileDialog* dialog = GetFileDialog();
    auto* grid = dialog ? qobject_cast<QGridLayout*>(dialog->layout()) : nullptr;
    if (!grid)
        return;
    auto* box = new QCheckBox(QStringLiteral("Save &Selection Only"), dialog);
    box->setObjectName("saveSelectionOnly");
    // A box that is not offered is shown unchecked, and the next lines copy that back:
    // m_selectionOnly set to TRUE without the offer becomes FALSE.
    box->setChecked(m_selectionOnly && m_offerSelectionOnly);
    box->setEnabled(m_offerSelectionOnly);
    m_selectionOnly = box->isChecked();
    // Takes a new row below the existing ones, across all columns.
    grid->addWidget(box, grid->rowCount(), 0, 1, grid->columnCount(), Qt::AlignLeft);
    QObject::connect(box, &QCheckBox::toggled, box, [this](bool on) { m_selectionOnly = on; });
}

std::vector<CString> RunDrawingFileDialog(const DrawingFileDialog& request)
{
    // Points into request.name, so the request must outlive the dialog's use of it.
    const char* name = request.name.IsEmpty() ? nullptr : request.name.GetString();
    std::unique_ptr<CFileDialog> dialog;
    if (request.open)
        dialog = std::make_unique<CPreviewFileDialog>(request.open, request.defaultExtension, name,
            request.flags, request.filter, request.owner);
    else if (request.selectionOnly) {
        auto save = std::make_unique<CSaveFileDialog>(
            request.defaultExtension, name, request.flags, request.filter, request.owner);
        // Both are set before DoModal because OnInitDone reads them to set up the box.
        save->m_selectionOnly = *request.selectionOnly;
        save->m_offerSelectionOnly = request.offerSelectionOnly;
        dialog = std::move(save);
    } else
        dialog = std::make_unique<CFileDialog>(request.open, request.defaultExtension, name,
            request.flags, request.filter, request.owner);
    if (!request.title.IsEmpty())
        dialog->m_ofn.lpstrTitle = request.title;
    if (!request.folder.IsEmpty())
        dialog->m_ofn.lpstrInitialDir = request.folder;
    std::vector<CString> chosen;
    // Cancelling returns before the write-back below, so the caller's *selectionOnly keeps its
    // value.
    if (dialog->DoModal() != IDOK)
        return chosen;
    if (request.flags & OFN_ALLOWMULTISELECT) {
        POSITION pos = dialog->GetStartPosition();
        while (pos)
            chosen.push_back(dialog->GetNextPathName(pos));
    } else {
        chosen.push_back(dialog->GetPathName());
    }
    // The cast succeeds only for the dialog made when request.selectionOnly was set, so the
    // pointer is not null here.
    if (auto* save = dynamic_cast<CSaveFileDialog*>(dialog.get()))
        *request.selectionOnly = save->m_selectionOnly;
    return chosen;
}
