// CPictureItem: the picture's header, content, creation, copies and drawing.
#include "items/picture_item.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "items/draw_item_entity.h"
#include "platform/archive.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "raster/pics.h"

#include <QBuffer>
#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// Loads, creates, changes and draws a picture placed on the drawing. The encoded bytes live in the
// item's storage under "Contents" and the decoded picture beside them; loading and ReloadPicture
// decode the bytes, and WriteContents encodes a changed picture back as PNG. A transparent colour
// survives that round trip as wholly transparent pixels, which TakeTransparentColour turns into a
// colour key again. Drawing follows the entity's frame: an upright one is shown directly or
// cropped, a turned one through a cached rotated copy that has to be dropped whenever the picture
// changes.
IMPLEMENT_SERIAL(CPictureItem, CDrawItem, VERSIONABLE_SCHEMA | 5)

namespace {

// A picture read back whose pixels are each either opaque or wholly
// transparent, the transparent ones all of one colour that no opaque pixel
// has, is a picture with a transparent colour (as a changed picture is
// written): it becomes an opaque picture with that colour as its
// transparent colour.
void TakeTransparentColour(CPicture& picture)
{
    const QImage& image = picture.image;
    if (!image.hasAlphaChannel())
        return;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    bool found = false;
    QRgb key = 0;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const int alpha = qAlpha(row[x]);
            if (alpha == 255)
                continue;
            // Partial alpha, such as 128, or a second transparent colour cannot be expressed by a
            // single key, so the alpha channel stays.
            if (alpha != 0 || (found && (row[x] & 0xFFFFFFu) != key))
                return;
            found = true;
            key = row[x] & 0xFFFFFFu;
        }
    }
    if (!found)
        return;
    // An opaque pixel of the same colour would vanish with it.
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(row[x]) == 255 && (row[x] & 0xFFFFFFu) == key)
                return;
    }
    // Straight (not premultiplied) pixels keep their colour without alpha.
    picture.image = argb.convertToFormat(QImage::Format_RGB32);
    picture.bitmap.reset();
    picture.transparent = TRUE;
    // QRgb and COLORREF order their channels differently, so the key is rebuilt channel by
    // channel.
    picture.transparentColor = RGB(qRed(key), qGreen(key), qBlue(key));
}

} // namespace

void CPictureItem::PictureClose::operator()(CPicture* picture) const
{
    CPics::ClosePicture(picture);
}

CPictureItem::CPictureItem(const CString& path, CKrdDoc* document)
    : CDrawItem(document)
    , m_strPath(path)
{
}

CPictureItem::~CPictureItem() = default;

void CPictureItem::SerializeHeader(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Without a decoded picture the type read earlier is written back, so a picture that could
        // not be decoded keeps its type.
        ar << WORD(m_pPicture ? m_pPicture->type : m_nPictureType);
        return;
    }
    WORD type = 0;
    ar >> type;
    m_nPictureType = short(type);
}

// Does nothing when storing. Loading needs the type from SerializeHeader first, since the search
// for a transparent colour depends on it.
void CPictureItem::SerializeContent(CArchive& ar)
{
    if (ar.IsStoring())
        return;
    QByteArray bytes;
    char piece[4096];
    // Reads until the archive gives nothing more: 10000 bytes can arrive as 4096, 4096 and 1808,
    // and a read of 0 then ends the loop.
    for (UINT got = 0; (got = ar.Read(piece, sizeof piece)) > 0;)
        bytes.append(piece, qsizetype(got));
    m_pPicture.reset(CPics::OpenPictureData(bytes));
    // A picture without area counts as none, which spares the later code divisions and scaling by
    // zero sizes.
    if (m_pPicture && (m_pPicture->width <= 0 || m_pPicture->height <= 0))
        m_pPicture.reset();
    if (m_pPicture && m_nPictureType == kPicturePng)
        TakeTransparentColour(*m_pPicture);
    if (m_pPicture)
        m_sizeExtent = CSize(m_pPicture->width, m_pPicture->height);
    m_bRotatedValid = 0;
}

int CPictureItem::CreateContents()
{
    const int result = CDrawItem::CreateContents();
    m_pPicture.reset(CPics::OpenPicture(m_strPath, 0));
    // The file is copied into the contents only after it has proved to decode to a picture with an
    // area. On failure both picture and storage go, so no half-made item remains, and the result
    // is 0.
    if (!m_pPicture || m_pPicture->width <= 0 || m_pPicture->height <= 0
        || !CopyFileToContents(m_strPath)) {
        m_pPicture.reset();
        m_storage.reset();
        return 0;
    }
    m_nPictureType = m_pPicture->type;
    m_sizeExtent = CSize(m_pPicture->width, m_pPicture->height);
    return result;
}

// Takes ownership of the picture, also when it fails and returns 0; the caller must not close it
// afterwards.
int CPictureItem::CreateContentsFromPicture(CPicture* picture)
{
    m_pPicture.reset(picture);
    if (!m_pPicture || m_pPicture->width <= 0 || m_pPicture->height <= 0) {
        m_pPicture.reset();
        return 0;
    }
    const int result = CDrawItem::CreateContents();
    // WriteContents skips an unmodified picture, so the flag is raised just for this call.
    m_bModified = TRUE;
    WriteContents();
    m_bModified = FALSE;
    // WriteContents reports no result, so success is judged by whether there are contents now.
    if (!GetContents() || GetContents()->empty()) {
        m_pPicture.reset();
        m_storage.reset();
        return 0;
    }
    m_nPictureType = kPicturePng;
    m_sizeExtent = CSize(m_pPicture->width, m_pPicture->height);
    return result;
}

// Encodes the picture only if it was modified; otherwise the bytes in storage stay as they were
// read, in their own format.
void CPictureItem::WriteContents()
{
    if (!m_bModified || !m_pPicture || m_pPicture->image.isNull())
        return;
    QImage image = m_pPicture->image;
    if (m_pPicture->transparent) {
        // The transparent colour's pixels are written transparent.
        image = image.convertToFormat(QImage::Format_ARGB32);
        // The key carries full alpha, so each pixel's alpha is forced to 255 for the comparison. A
        // match loses only its alpha: white, 0xFFFFFFFF, becomes 0x00FFFFFF and keeps the colour
        // that TakeTransparentColour looks for.
        const QRgb key = qRgb(GetRValue(m_pPicture->transparentColor),
            GetGValue(m_pPicture->transparentColor), GetBValue(m_pPicture->transparentColor));
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((row[x] | 0xFF000000u) == key)
                    row[x] &= 0x00FFFFFFu;
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // Encoding goes to memory first, so a failure leaves the old contents and type in place.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return;
    if (!m_storage)
        CreateItemStorage();
    m_storage->streams["Contents"].assign(bytes.begin(), bytes.end());
    m_pPicture->type = kPicturePng;
    m_nPictureType = kPicturePng;
}

// Throws away the decoded picture with any unsaved change and decodes the stored bytes again.
// FALSE means the item now has no picture, because there were no contents or they did not decode.
BOOL CPictureItem::ReloadPicture()
{
    m_pPicture.reset();
    m_bModified = FALSE;
    DropCachedDrawing();
    const std::vector<BYTE>* contents = GetContents();
    if (!contents || contents->empty())
        return FALSE;
    const QByteArray bytes(
        reinterpret_cast<const char*>(contents->data()), qsizetype(contents->size()));
    m_pPicture.reset(CPics::OpenPictureData(bytes));
    if (m_pPicture && (m_pPicture->width <= 0 || m_pPicture->height <= 0))
        m_pPicture.reset();
    if (m_pPicture && m_nPictureType == kPicturePng)
        TakeTransparentColour(*m_pPicture);
    return m_pPicture ? TRUE : FALSE;
}

// Both the device bitmap and the rotated copy derive from the image and its transparent colour, so
// either would go on showing the old state after a change.
void CPictureItem::DropCachedDrawing()
{
    m_bRotatedValid = 0;
    m_picRotated.reset();
    if (m_pPicture)
        m_pPicture->bitmap.reset();
}

// The copy gets its own decoded picture but shares the storage and keeps the item number. Its path
// is empty, as the data no longer come from a file.
CDrawItem* CPictureItem::Clone()
{
    auto* copy = new CPictureItem(CString(), GetDrawingDocument());
    if (m_pPicture) {
        copy->m_pPicture.reset(new CPicture);
        CPics::AssignPicture(m_pPicture.get(), copy->m_pPicture.get());
    }
    copy->m_nPictureType = m_nPictureType;
    copy->m_dwItemNumber = m_dwItemNumber;
    copy->m_sizeExtent = m_sizeExtent;
    copy->ShareStorage(m_storage);
    return copy;
}

void CPictureItem::OnContentsChanged(CDrawItemEntity* entity, int update)
{
    // Clearing the flag is enough: DrawRotated makes a new copy the next time it is needed, even
    // when no entity is given to redraw.
    m_bRotatedValid = 0;
    if (entity)
        entity->InvalidateInViews(nullptr, update);
}

int CPictureItem::Draw(CDrawItemEntity* entity, CDC* dc, CViewPort* view)
{
    if (!m_pPicture || !entity || !dc || entity->GetPointCount() < 4)
        return 0;
    CPoint3D frame[4];
    for (int i = 0; i < 4; ++i)
        frame[i] = entity->FramePoint(i);
    POINT corners[4] {};
    ViewPortOf(view).WorldToDevicePoints(frame, corners, 4);
    // The box has to span all four corners, because in a turned frame any of them may be the
    // outermost.
    CRect bounds(corners[0].x, corners[0].y, corners[0].x, corners[0].y);
    for (const POINT& p : corners) {
        bounds.left = std::min(bounds.left, p.x);
        bounds.top = std::min(bounds.top, p.y);
        bounds.right = std::max(bounds.right, p.x);
        bounds.bottom = std::max(bounds.bottom, p.y);
    }
    if (bounds.IsRectEmpty())
        return 0;
    // The direction of the edge from corner 0 to corner 1 gives the turn, rounded to whole degrees
    // and brought to 0 or above. An edge running 100 right and 100 up on the device gives -45,
    // hence 315.
    const double degrees
        = std::atan2(double(corners[1].y - corners[0].y), double(corners[1].x - corners[0].x))
        * 180.0 / M_PI;
    int angle = int(std::floor(degrees + 0.5));
    if (angle < 0)
        angle += 360;
    // The crop fields are read only past this point; a turned picture is drawn from its whole
    // image.
    if (angle != 0 && angle != 360)
        return DrawRotated(dc, bounds, angle, corners);
    if (!entity->HasCrop())
        return CPics::DisplayPicture(m_pPicture.get(), dc, bounds) ? 1 : 0;
    // The visible part V of the frame shows the picture less its margins S;
    // an S cut to nothing still shows one pixel.
    const CRect visible = CropVisibleRect(entity, bounds);
    const CRect& margins = entity->m_rcCropMargins;
    // Margins count picture pixels: a width of 640 with margins 40 and 100 shows columns 40 to
    // 540. With 400 and 300 the range would be 400 to 340, and becomes 400 to 401.
    CRect source(int(margins.left), int(margins.top), m_pPicture->width - int(margins.right),
        m_pPicture->height - int(margins.bottom));
    if (source.right <= source.left)
        source.right = source.left + 1;
    if (source.bottom <= source.top)
        source.bottom = source.top + 1;
    if (visible.IsRectEmpty())
        return 0;
    return CPics::DisplayPicturePart(m_pPicture.get(), dc, visible, source) ? 1 : 0;
}

// The crop values are fractions of the frame, all measured from its left or top edge, so right
// minus left is the visible width. A frame at 100, 200 wide, with 0.25 and 0.75 gives 150 to 250.
CRect CPictureItem::CropVisibleRect(const CDrawItemEntity* entity, const CRect& frame)
{
    // Whole thousandths in 64 bits keep the products below from overflowing; finer fractions are
    // cut off.
    auto thousandths = [](float f) { return std::int64_t(std::trunc(double(f) * 1000.0)); };
    const std::int64_t l = thousandths(entity->m_fCropLeft);
    const std::int64_t r = thousandths(entity->m_fCropRight);
    const std::int64_t t = thousandths(entity->m_fCropTop);
    const std::int64_t b = thousandths(entity->m_fCropBottom);
    const std::int64_t w = frame.Width();
    const std::int64_t h = frame.Height();
    CRect visible;
    visible.left = LONG(frame.left + w * l / 1000);
    visible.top = LONG(frame.top + h * t / 1000);
    visible.right = LONG(visible.left + w * (r - l) / 1000);
    visible.bottom = LONG(visible.top + h * (b - t) / 1000);
    return visible;
}

int CPictureItem::DrawRotated(CDC* dc, const CRect& bounds, int angle, const POINT* corners)
{
    // One rotated copy is kept, for one angle. Redrawing at the same angle reuses it, and another
    // angle replaces it.
    if (!m_bRotatedValid || m_nRotatedAngle != angle || !m_picRotated) {
        m_picRotated.reset(CPics::RotatedCopy(m_pPicture.get(), angle));
        if (!m_picRotated)
            return 0;
        m_nRotatedAngle = angle;
        m_bRotatedValid = 1;
    }
    CRgn frame;
    if (!frame.CreatePolygonRgn(corners, 4, WINDING))
        return 0;
    const int saved = dc->SaveDC();
    // The box is larger than the turned frame, so drawing is clipped to the frame's polygon.
    // RGN_AND keeps any clipping already set, and RestoreDC removes the addition.
    dc->SelectClipRgn(&frame, RGN_AND);
    const BOOL drawn = CPics::DisplayPicture(m_picRotated.get(), dc, bounds);
    dc->RestoreDC(saved);
    return drawn ? 1 : 0;
}

// Gives the colour of the picture pixel under a device point, or -1 when there is no picture or
// the point misses the frame.
LONG CPictureItem::GetPixelAt(CDrawItemEntity* entity, CPoint devicePoint, CViewPort* view)
{
    if (!m_pPicture || !entity)
        return -1;
    const CRect frame = GetItemRect(entity, view);
    if (frame.Width() <= 0 || frame.Height() <= 0 || !frame.PtInRect(devicePoint))
        return -1;
    // Scales the offset in the frame to picture pixels: 50 into a frame 200 wide is column 160 of
    // 640. PtInRect leaves out the right and bottom edges, so the result stays below the picture's
    // size.
    const int x
        = int(std::int64_t(m_pPicture->width) * (devicePoint.x - frame.left) / frame.Width());
    const int y
        = int(std::int64_t(m_pPicture->height) * (devicePoint.y - frame.top) / frame.Height());
    return CPics::GetPixel(m_pPicture.get(), x, y);
}

namespace {

// Goes through the same view for the conversion and the frame, so both are in the same device
// units.
LONG PixelAtWorldPoint(
    CPictureItem& item, CDrawItemEntity* entity, const CPoint3D& point, CViewPort* view)
{
    POINT device {};
    ViewPortOf(view).WorldToDevicePoints(&point, &device, 1);
    return item.GetPixelAt(entity, CPoint(device.x, device.y), view);
}

} // namespace

BOOL CPictureItem::SetTransparentColorAt(
    CDrawItemEntity* entity, const CPoint3D& point, CViewPort* view)
{
    const LONG colour = PixelAtWorldPoint(*this, entity, point, view);
    if (colour == -1)
        return FALSE;
    m_pPicture->transparent = TRUE;
    m_pPicture->transparentColor = COLORREF(colour);
    // Cached drawings were made with the former transparency and would hide the new one.
    DropCachedDrawing();
    return TRUE;
}

// Makes the colour under the point current for both lines and fills; a miss changes neither.
BOOL CPictureItem::PickColorAt(CDrawItemEntity* entity, const CPoint3D& point, CViewPort* view)
{
    const LONG colour = PixelAtWorldPoint(*this, entity, point, view);
    if (colour == -1)
        return FALSE;
    GetAppContext().SetCurrentColor(COLORREF(colour));
    GetAppContext().SetCurrentFillColor(COLORREF(colour));
    return TRUE;
}
