// CShadeEntity: the archive part, copies, the image cache and the shaded and
// wireframe drawing.
#include "entities/shade_entity.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity_scratch.h"
#include "platform/archive.h"
#include "platform/dc.h"
#include "platform/dib.h"
#include "platform/gdi_objects.h"

#include "platform/resources.h"
#include "render/polyline.h"
#include <string>

#include <cstring>
#include <new>
#include <utility>
#include <vector>

// Draws an entity either as a wireframe polyline or as a shaded picture made by a renderer that is
// plugged in from outside. Draw chooses by fill kind, and DrawShaded shows the cached image when
// its size still fits, or else has the renderer prepare the depth buffer and render. The cache is
// a bitmap header followed by room for two images, with an optional converted picture beside it;
// the two are dropped together. Copies and loaded entities start without a cache, and printing
// discards it before and after rendering. The renderer table and the render-now counter are shared
// by all entities.
IMPLEMENT_SERIAL(CShadeEntity, CGroup, VERSIONABLE_SCHEMA | 5)

namespace {

const ShadeRenderer* g_renderer = nullptr;
// A counter instead of a flag, so that nested ShadeRenderNow objects work: Active turns false when
// the outermost one is destroyed.
int g_renderNow = 0;

// Stored objects of this schema and below carry no texture file name.
constexpr int kNoTextureFileSchema = 1;

constexpr COLORREF kTransparentWhite = 0xFFFFFF;

std::uint64_t Magnitude(int value)
{
    // Widened before the sign is changed, because -2147483648 has no positive counterpart in an
    // int.
    return value < 0 ? std::uint64_t(-std::int64_t(value)) : std::uint64_t(value);
}

// Bytes of one row of a 24-bit image, padded to 4 bytes.
std::uint64_t RowBytes(int width)
{
    // Rounds the bits up to a multiple of 32. A width of 5 gives 120 bits, rounded up to 128, so
    // 16 bytes.
    return ((Magnitude(width) * 24 + 31) & ~std::uint64_t(31)) / 8;
}

} // namespace

ShadeRenderNow::ShadeRenderNow()
{
    ++g_renderNow;
}

ShadeRenderNow::~ShadeRenderNow()
{
    --g_renderNow;
}

bool ShadeRenderNow::Active()
{
    return g_renderNow > 0;
}

// Stores the pointer, not a copy, so the table must stay alive while it is set. The previous table
// is returned so that a caller can put it back; with null, DrawShaded has just the cached image to
// show.
const ShadeRenderer* SetShadeRenderer(const ShadeRenderer* renderer)
{
    const ShadeRenderer* previous = g_renderer;
    g_renderer = renderer;
    return previous;
}

const ShadeRenderer* GetShadeRenderer()
{
    return g_renderer;
}

// In 64 bits: the renderer writes the whole block, so a size that wrapped
// round in a narrower type would let it write past a small one.
std::uint64_t ImageBlockBytes(int width, int height)
{
    // Room for two images of the same size. At 3 by 2 a row takes 12 bytes and an image 24, so the
    // block is the header plus 48. A result of 0 means too large, which AllocImageBuffer treats
    // like a failed allocation.
    const std::uint64_t bytes = kImageHeaderBytes + RowBytes(width) * Magnitude(height) * 2;
    return bytes > kMaxImageBlockBytes ? 0 : bytes;
}

CShadeEntity::CShadeEntity(CKrdDoc* document)
    : CGroup(document)
{
    m_textureCode = m_pDocument ? m_pDocument->GetCurrentTexture() : 0;
    // Draw takes the shaded path for fill kind 1, so a new entity starts as a wireframe.
    CGroup::SetFillKind(0);
}

CShadeEntity::~CShadeEntity()
{
    FreeShadeBitmap();
}

void CShadeEntity::SetTextureCode(int number)
{
    // The argument counts from kTextureCodeBase, while SetShadeMode stores its value as given. The
    // file name is emptied so that it does not outlive the texture it belonged to.
    m_textureCode = WORD(number + kTextureCodeBase);
    m_textureFile.Empty();
}

int CShadeEntity::AllocImageBuffer(const CRect& rect)
{
    // A block of the same size is reused with its old pixels and only takes the new position. A
    // new block starts zeroed.
    if (m_imageBlock && rect.Width() == m_imageRect.Width()
        && rect.Height() == m_imageRect.Height()) {
        m_imageRect = rect;
        return 1;
    }
    FreeShadeBitmap();
    // Set before the allocation, so after a failure the rectangle is the new one while there is no
    // block.
    m_imageRect = rect;
    const std::uint64_t bytes = ImageBlockBytes(rect.Width(), rect.Height());
    if (bytes != 0)
        m_imageBlock.reset(new (std::nothrow) BYTE[std::size_t(bytes)]());
    if (!m_imageBlock) {
        // The renderer asks for the block while the view paints: a message
        // box there would run a message loop inside the paint.
        MessageBeep(MB_ICONHAND);
        GetFrameContext().ShowPrompt(0, "Not Enough memory for Bitmap-Buffer");
        return 0;
    }
    m_imageBlockSize = std::size_t(bytes);
    BITMAPINFOHEADER header;
    header.biSize = DWORD(kImageHeaderBytes);
    header.biWidth = rect.Width();
    header.biHeight = rect.Height();
    header.biPlanes = 1;
    header.biBitCount = 24;
    // Copied as bytes, because the block is a plain byte array; HasImageOfSize and DrawCachedImage
    // read the header back the same way.
    std::memcpy(m_imageBlock.get(), &header, sizeof header);
    return 1;
}

// The pointer lasts until the block is freed, which AllocImageBuffer also does when the size
// changes.
BYTE* CShadeEntity::LockImageBits()
{
    return m_imageBlock ? m_imageBlock.get() + kImageHeaderBytes : nullptr;
}

void CShadeEntity::FreeShadeBitmap()
{
    m_imageBlock.reset();
    m_imageBlockSize = 0;
    // DrawCachedImage prefers this picture to the block, so leaving it behind would show the old
    // image once a new block is filled.
    m_picture.reset();
}

BOOL CShadeEntity::HasImageOfSize(int width, int height) const
{
    if (!m_imageBlock)
        return FALSE;
    BITMAPINFOHEADER header;
    std::memcpy(&header, m_imageBlock.get(), sizeof header);
    // Signs count here: a header height of -50 does not match 50, though both need the same number
    // of bytes.
    return header.biWidth == width && header.biHeight == height;
}

// Returns 0 when the image cannot be shown, and DrawShaded then falls back to the renderer. The
// picture is drawn at its own size, without scaling, at the entity's current screen position.
int CShadeEntity::DrawCachedImage(CDC* dc, CViewPort* view)
{
    if (!dc || !m_imageBlock)
        return 0;
    BITMAPINFOHEADER header;
    std::memcpy(&header, m_imageBlock.get(), sizeof header);
    // The picture is the first half of the block.
    const std::uint64_t pixels = RowBytes(header.biWidth) * Magnitude(header.biHeight);
    const QImage picture = m_picture && !m_picture->isNull()
        ? *m_picture
        : PackedDibToImage(m_imageBlock.get(), std::size_t(kImageHeaderBytes + pixels));
    if (picture.isNull())
        return 0;
    CRect rect;
    GetScreenRect(&rect, view, 0);
    const int w = picture.width();
    const int h = picture.height();
    CDC memory;
    if (!memory.CreateCompatibleDC(dc))
        return 0;
    // On a printer the picture is copied as it is, white included, without the mask steps used on
    // the screen.
    if (dc->IsPrinting()) {
        CBitmap bitmap;
        if (!bitmap.CreateFromImage(picture))
            return 0;
        CBitmap* old = memory.SelectObject(&bitmap);
        dc->BitBlt(rect.left, rect.top, w, h, &memory, 0, 0, SRCCOPY);
        memory.SelectObject(old);
        return 1;
    }
    // White shows what lies below: the mask (white there, black elsewhere)
    // keeps the background where the picture is white and clears it
    // elsewhere, then the picture with its white made black is added.
    QImage mask(w, h, QImage::Format_RGB32);
    // This format has one 32-bit QRgb per pixel, which the row pointers below rely on.
    QImage opaque = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb white = qRgb(
        GetRValue(kTransparentWhite), GetGValue(kTransparentWhite), GetBValue(kTransparentWhite));
    for (int y = 0; y < h; ++y) {
        auto* source = reinterpret_cast<QRgb*>(opaque.scanLine(y));
        auto* target = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The top byte is left out of the comparison, as it holds no colour. Pure white alone
            // is see-through; 0xFFFFFE is drawn.
            const bool clear = (source[x] & 0xFFFFFF) == (white & 0xFFFFFF);
            target[x] = clear ? white : qRgb(0, 0, 0);
            if (clear)
                source[x] = qRgb(0, 0, 0);
        }
    }
    CBitmap maskBitmap;
    CBitmap pictureBitmap;
    if (!maskBitmap.CreateFromImage(mask) || !pictureBitmap.CreateFromImage(opaque))
        return 0;
    CBitmap* old = memory.SelectObject(&maskBitmap);
    // AND then OR: over a background of 0x336699 a white pixel gives 0x336699 and then stays so,
    // while a pixel of 0x0000FF gives 0 and then 0x0000FF.
    dc->BitBlt(rect.left, rect.top, w, h, &memory, 0, 0, SRCAND);
    memory.SelectObject(&pictureBitmap);
    dc->BitBlt(rect.left, rect.top, w, h, &memory, 0, 0, SRCPAINT);
    // A bitmap must not be deleted while a device context holds it, and both bitmaps are destroyed
    // before the context, so the original one goes back first.
    memory.SelectObject(old);
    return 1;
}

// The entity owns the result; the pointer is good until the next call that succeeds or until
// FreeShadeBitmap. Displays of 8 bits or fewer get a palette image.
QImage* CShadeEntity::CreateImagePicture(int displayBitsPerPixel)
{
    if (!m_imageBlock)
        return nullptr;
    QImage picture = PackedDibToImage(m_imageBlock.get(), m_imageBlockSize);
    if (picture.isNull())
        return nullptr;
    if (displayBitsPerPixel <= 8)
        picture = picture.convertToFormat(QImage::Format_Indexed8);
    m_picture = std::make_unique<QImage>(std::move(picture));
    return m_picture.get();
}

int CShadeEntity::AddCutoutToRegion(CDC*, CRgn* region, CViewPort* view)
{
    if (!region || m_typeCode != kShadedFaceType || m_fillKind != kCutOutFaceFillKind)
        return 0;
    // The stored count and the vector may disagree, so the smaller one bounds the reading.
    const int count = int(m_points.size()) < m_pointCount ? int(m_points.size()) : m_pointCount;
    CGroup* owner = GetOwnerGroup();
    if (owner && count >= 3) {
        std::vector<CPoint3D> device(static_cast<std::size_t>(count));
        owner->WorldToDevice(m_points.data(), device.data(), count, view);
        std::vector<POINT> corners(static_cast<std::size_t>(count));
        // Adding 0.5 before the cast rounds coordinates from zero up to the nearest pixel: 12.6
        // becomes 13 and 12.4 stays 12.
        for (int i = 0; i < count; ++i)
            corners[std::size_t(i)]
                = { LONG(device[std::size_t(i)].x + 0.5), LONG(device[std::size_t(i)].y + 0.5) };
        CRgn polygon;
        if (region->GetSafeHandle() && polygon.CreatePolygonRgn(corners.data(), count, ALTERNATE))
            region->CombineRgn(region, &polygon, RGN_OR);
    }
    // Tells whether the region exists, not whether a polygon was added: a face without an owner or
    // with fewer than three points leaves the region as it was.
    return region->GetSafeHandle() ? 1 : 0;
}

void CShadeEntity::ToggleWireframe()
{
    // Any kind other than 0 goes to 0, so toggling twice from kind 2 ends at 1, not 2.
    SetFillKind(m_fillKind == 0 ? 1 : 0);
}

// axis indexes a three-element array and must be 0, 1 or 2. The step is added to the current
// angle, and the transform is updated after the rotation so that it uses the new angles.
void CShadeEntity::Tilt(int axis, double step)
{
    double angles[3] = { GetRotation(0), GetRotation(1), GetRotation(2) };
    angles[axis] += step;
    SetRotation(angles[0], angles[1], angles[2]);
    UpdateTransform(nullptr);
}

void CShadeEntity::TiltUp()
{
    Tilt(0, GetRotationStep());
}

void CShadeEntity::TiltDown()
{
    Tilt(0, -GetRotationStep());
}

void CShadeEntity::TiltLeft()
{
    Tilt(1, GetRotationStep());
}

void CShadeEntity::TiltRight()
{
    Tilt(1, -GetRotationStep());
}

void CShadeEntity::CopyTo(CShadeEntity* target, int full)
{
    if (!target)
        return;
    CGroup::CopyTo(target, full);
    target->m_textureCode = m_textureCode;
    target->m_faceNormal = m_faceNormal;
    target->SetFillKind(m_fillKind);
    target->m_lightPosition = m_lightPosition;
    target->m_lightIntensity = m_lightIntensity;
    target->SetRotation(GetRotation(0), GetRotation(1), GetRotation(2));
    target->SetRotationStep(GetRotationStep());
    target->m_imageRect = m_imageRect;
    target->m_textureFile = m_textureFile;
    // The target may hold an image of its former contents; without the cache it has to be rendered
    // afresh.
    target->FreeShadeBitmap();
}

// Reading must follow the order and types of writing exactly, as the values carry no names. The
// group part comes first in both directions.
void CShadeEntity::Serialize(CArchive& ar)
{
    CGroup::Serialize(ar);
    if (GetMemberIDs().empty())
        UpdateTransform(nullptr);
    if (ar.IsStoring()) {
        ar << m_textureCode;
        ar << int(m_imageRect.left) << int(m_imageRect.top) << int(m_imageRect.right)
           << int(m_imageRect.bottom);
        ar << m_faceNormal.x << m_faceNormal.y << m_faceNormal.z;
        ar << m_shadeReserved << m_lightPosition << m_lightIntensity;
        ar << m_textureFile;
        return;
    }
    // The cache is never stored: a loaded entity renders afresh.
    FreeShadeBitmap();
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    ar >> m_textureCode;
    ar >> left >> top >> right >> bottom;
    m_imageRect.SetRect(left, top, right, bottom);
    ar >> m_faceNormal.x >> m_faceNormal.y >> m_faceNormal.z;
    ar >> m_shadeReserved >> m_lightPosition >> m_lightIntensity;
    m_textureFile.Empty();
    // Reading a name from an object of schema 1 would consume bytes that belong to whatever
    // follows, so the name stays empty there.
    if (GetLoadingSchema() > kNoTextureFileSchema) {
        ar >> m_textureFile;
        // The name is looked up in the texture folders: a name with a
        // folder in it, from a file made elsewhere, names no texture.
        const std::string& name = m_textureFile.str();
        // "wood.bmp" is kept, while "../wood.bmp", "C:wood.bmp" and also "a..b" are emptied.
        if (name == "." || name.find_first_of("/\\:") != std::string::npos
            || name.find("..") != std::string::npos)
            m_textureFile.Empty();
    }
}

void CShadeEntity::CopyAttributesFrom(CEntity* source)
{
    CGroup::CopyAttributesFrom(source);
    // The base class has already been given the null source; this lookup finds the undo copy for
    // the texture code. If that is missing or is no shade entity, the cast gives null and the code
    // stays.
    if (!source)
        source = FindOther(m_undoCopyID);
    if (auto* shaded = dynamic_cast<CShadeEntity*>(source))
        m_textureCode = shaded->m_textureCode;
}

void CShadeEntity::Draw(CDC* dc, CViewPort* view, int erase, int)
{
    if (!dc)
        return;
    if (m_fillKind == 1) {
        if (m_pDocument)
            m_pDocument->SetDepthBufferValid(FALSE);
        DrawShaded(dc, view, erase);
        return;
    }
    ScratchPoints scratch;
    if (m_lineType < 0)
        m_lineScale = 16.0f;
    if (m_typeCode != kShadedFaceType)
        return;
    const int count = int(m_points.size()) < m_pointCount ? int(m_points.size()) : m_pointCount;
    std::vector<CPoint3D>& points = scratch.Get();
    // DrawPolyline gets a copy in the scratch buffer, so the entity's own points stay out of its
    // reach. A negative count gives an empty list.
    points.assign(m_points.begin(), m_points.begin() + (count > 0 ? count : 0));
    DrawPolyline(dc, view, points.data(), int(points.size()));
}

void CShadeEntity::DrawShaded(CDC* dc, CViewPort* view, int erase)
{
    const ShadeRenderer* renderer = g_renderer;
    CKrdDoc* document = m_pDocument;
    const bool rendering
        = document && renderer && renderer->isRendering && renderer->isRendering(*document);
    // While the renderer is at work on this document the old image is out of date, so it goes and
    // the cached path below is ruled out.
    if (rendering)
        FreeShadeBitmap();
    const bool printing = dc->IsPrinting() != FALSE;
    int savedState = 0;
    if (printing) {
        FreeShadeBitmap();
        savedState = dc->SaveDC();
        if (CRgn* region = BuildScreenRegion(dc, view)) {
            CRgn clip;
            CRect box;
            // CopyRgn needs an existing region to copy into, hence the empty rectangle. The copy
            // is what gets shifted, which leaves the region from BuildScreenRegion unchanged.
            if (clip.CreateRectRgn(0, 0, 0, 0) && clip.CopyRgn(region) != ERROR
                && clip.GetRgnBox(&box) != ERROR) {
                POINT corner = { box.left, box.top };
                dc->LPtoDP(&corner);
                // The clip has to be in device units. If the box starts at logical 100 and that
                // maps to device 350, the region moves by 250; it is moved, not scaled.
                clip.OffsetRgn(corner.x - box.left, corner.y - box.top);
                dc->SelectClipRgn(&clip, RGN_AND);
            }
        }
    }
    CRect rect;
    GetScreenRect(&rect, view, 0);
    // The cached image must be one pixel wider and higher than the screen rectangle: for a
    // rectangle of 100 by 50 it has to be 101 by 51. Erasing, printing and a running render go to
    // the renderer instead.
    const bool drawn = !printing && !erase && !m_erased && !rendering
        && HasImageOfSize(rect.Width() + 1, rect.Height() + 1) && DrawCachedImage(dc, view);
    if (!drawn) {
        // prepareDepthBuffer runs just when the buffer is not valid, so a buffer that is still
        // good serves several entities.
        const bool ready = document && renderer && renderer->renderEntity
            && (document->IsDepthBufferValid()
                || (renderer->prepareDepthBuffer && renderer->prepareDepthBuffer(*document, view)));
        if (ready) {
            renderer->renderEntity(dc, view, *document, m_id, erase, printing ? 1 : 0);
            // An image made for the printer must not be left for the screen to find.
            if (printing)
                FreeShadeBitmap();
        } else if (document) {
            if (renderer && renderer->releaseDepthBuffers)
                renderer->releaseDepthBuffers(*document);
            // Leaves the buffer marked unusable, so the next draw tries to prepare it again.
            document->SetDepthBufferValid(FALSE);
        }
    }
    // The printer's clip goes back whether or not anything rendered.
    if (printing && savedState)
        dc->RestoreDC(savedState);
}

// Borrows the entity's own attributes for one drawing in the rubber colour. Fill kind 0 sends Draw
// down the wireframe path, so the renderer is not involved.
void CShadeEntity::DrawOutline(CDC* dc, CViewPort* view, int erase)
{
    const int shadowStyle = m_shadowStyle;
    const BYTE fillKind = m_fillKind;
    const COLORREF color = m_color;
    m_inProgress = TRUE;
    m_shadowStyle = 0;
    SetFillKind(0);
    SetColor(GetAppContext().GetRubberColor());
    Draw(dc, view, erase, 1);
    // With an undo copy the attributes come back from it; the three saved values serve when there
    // is none.
    if (CEntity* undo = FindOther(m_undoCopyID)) {
        CopyAttributesFrom(undo);
    } else {
        m_shadowStyle = shadowStyle;
        SetFillKind(fillKind);
        SetColor(color);
    }
    m_inProgress = FALSE;
}

// Goes straight to CEntity, past CGroup, and leaves the image rectangle alone; MoveAndRedraw is
// the one that shifts it.
void CShadeEntity::Move(const CPoint3D& offset, int noOwnerUpdate)
{
    CEntity::Move(offset, noOwnerUpdate);
}

void CShadeEntity::MoveAndRedraw(const CPoint3D& offset, int noOwnerUpdate)
{
    CEntity::Move(offset, noOwnerUpdate);
    CViewPort* view = m_pDocument ? m_pDocument->GetActiveView() : nullptr;
    if (m_imageBlock && view) {
        // A translation keeps the picture: only where it is drawn moves.
        const CPoint3D world[2] = { CPoint3D(0.0, 0.0, 0.0), offset };
        // Converting the origin as well as the offset cancels the view's own origin. If they land
        // on (400, 300) and (425, 290), the picture moves by (25, -10).
        CPoint3D device[2];
        view->WorldToDeviceCached(world, device, 2);
        OffsetImageRect(int(device[1].x - device[0].x), int(device[1].y - device[0].y));
    }
    CenterReferencePoint();
}

void CShadeEntity::SetShadeMode(short mode, COLORREF color)
{
    m_textureCode = WORD(mode);
    SetColor(color);
}

void CShadeEntity::TransformPoints(const CMatrix4& matrix, BYTE recalcArgument, BYTE recalculate)
{
    // The first step passes 0 for recalculate and the second passes the caller's value, so a
    // requested recalculation waits until both have transformed their points.
    CEntity::TransformPoints(matrix, recalcArgument, 0);
    CGroup::TransformPoints(matrix, recalcArgument, recalculate);
}

int CShadeEntity::Duplicate(int ownerID)
{
    if (!m_pDocument)
        return 0;
    auto copy = std::make_unique<CShadeEntity>(m_pDocument);
    CopyTo(copy.get(), 1);
    // Ownership passes to the document's undo handling here, so copy must not be used afterwards.
    // The duplicate has no cached image, as CopyTo drops it.
    return EnterUndoCopy(std::move(copy), ownerID);
}

void CShadeEntity::GetText(int* length, char* buffer)
{
    const int size = length ? *length : 0;
    CGroup::GetText(length, buffer);
    // CGroup::GetText may change the length, so the value the caller passed in is put back.
    if (length)
        *length = size;
}
