// CEnhMetaItem: the metafile's header, content, creation, copies and drawing.
#include "items/enh_meta_item.h"

#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "geometry/type_codes.h"
#include "items/draw_item_entity.h"
#include "platform/archive.h"
#include "platform/dc.h"
#include "raster/metafile_records.h"
#include "raster/placeable_metafile.h"

#include <QFile>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string_view>
#include <vector>

// Keeps a metafile twice, as the bytes of the file it came from and as a playable object built
// from them, and plays it into the frame of a drawing-item entity. Creation from a path and
// loading from an archive both end in MetafileFromContents, which goes by the kind and the
// placeable flag, so both must be set before it runs. Draw chooses between an off-screen copy, a
// cropped play, a turned play and a straight one, with CropOf and PlayGeometry working out the
// rectangles. Explode plays the same metafile through a hook that adds entities to the document.
IMPLEMENT_SERIAL(CEnhMetaItem, CDrawItem, VERSIONABLE_SCHEMA | 5)

namespace {

// The schema from which the natural size is stored.
constexpr int kSizeSchema = 5;

// The most pixels of an off-screen copy; a larger one is played straight.
constexpr std::int64_t kMostOffscreenPixels = std::int64_t(1) << 26;

// Scales a by b / c in double, so the product cannot overflow 64 bits. Halves go upwards, for
// negative results too: 5 * 1 / 2 gives 3 and -5 * 1 / 2 gives -2.
std::int64_t MulDiv64(std::int64_t a, std::int64_t b, std::int64_t c)
{
    // A zero divisor gives 0 instead of an infinity, which could not be converted to an integer.
    if (c == 0)
        return 0;
    const double q = double(a) * double(b) / double(c);
    return std::int64_t(std::floor(q + 0.5));
}

} // namespace

// Only records what to load: the file is not opened before CreateContents. A kind other than
// kWindows counts as enhanced.
CEnhMetaItem::CEnhMetaItem(const CString& path, CKrdDoc* document, int kind)
    : CDrawItem(document)
    , m_strPath(path)
    , m_bWinMetafile(kind == kWindows ? kWindows : kEnhanced)
{
}

CEnhMetaItem::~CEnhMetaItem() = default;

// Reads the whole file and tries the headers in turn: enhanced, plain Windows, then placeable, the
// last by path and not on the bytes in hand. A file that cannot be opened gives the same -1 as one
// of neither kind.
int CEnhMetaItem::MetafileKindOfFile(const char* path)
{
    if (!path)
        return -1;
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    const std::string_view view(bytes.constData(), std::size_t(bytes.size()));
    if (metafile::ReadEmfHeader(view, nullptr))
        return kEnhanced;
    if (metafile::ReadWmfHeader(view, nullptr) || IsPlaceableMetafileFile(path))
        return kWindows;
    return -1;
}

// Both branches must keep the same field order. Storing writes the size in every case, while
// loading goes by the schema of the record.
void CEnhMetaItem::SerializeHeader(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_bWinMetafile << m_bPlaceable << int(m_sizeExtent.cx) << int(m_sizeExtent.cy);
        return;
    }
    int kind = 0;
    int placeable = 0;
    ar >> kind >> placeable;
    // Loaded flags are brought back to the two values the rest of the class compares against.
    m_bWinMetafile = kind == kWindows ? kWindows : kEnhanced;
    m_bPlaceable = placeable != 0 ? 1 : 0;
    // An older record has no size here, and reading one would eat the data that follows.
    // m_sizeExtent then stays as it was, and CropOf uses the frame's size if it is not positive.
    if (LoadingSchema() >= kSizeSchema) {
        int cx = -1, cy = -1;
        ar >> cx >> cy;
        m_sizeExtent = CSize(cx, cy);
    }
}

// The kind is tested first, so the placeable flag counts for Windows metafiles only.
bool CEnhMetaItem::MetafileFromContents(const BYTE* bytes, std::size_t size)
{
    if (m_bWinMetafile == kEnhanced)
        return m_metafile.SetEnhancedBits(bytes, size) != FALSE;
    if (m_bPlaceable) {
        // The metafile's own size, after the placeable header, bounded by
        // the bytes there are; what follows it is not read.
        PlaceableMetafile placeable;
        if (!ReadPlaceableMetafileBytes(bytes, size, placeable))
            return false;
        // The player gets the bits without the placeable header and the header as a separate
        // argument.
        return m_metafile.SetWindowsBits(
                   placeable.bits.data(), placeable.bits.size(), &placeable.header)
            != FALSE;
    }
    return m_metafile.SetWindowsBits(bytes, size) != FALSE;
}

// Reads to the end of the archive, so nothing else may follow the content in it.
void CEnhMetaItem::SerializeContent(CArchive& ar)
{
    if (ar.IsStoring())
        return;
    std::vector<BYTE> bytes;
    BYTE piece[4096];
    // The last piece is usually shorter than the buffer, so only the `got` bytes are appended; a
    // read of 0 bytes ends the loop.
    for (UINT got = 0; (got = ar.Read(piece, sizeof piece)) > 0;)
        bytes.insert(bytes.end(), piece, piece + got);
    if (!MetafileFromContents(bytes.data(), bytes.size())) {
        // Cleared before the throw, so that an item which outlives the failed load for a moment
        // holds no metafile, and Draw returns 0 for it.
        m_metafile.Reset();
        AfxThrowArchiveException(CArchiveException::genericException);
    }
}

// The base's result is passed on only when the file was copied and a metafile came out of it;
// otherwise metafile and storage are dropped together.
int CEnhMetaItem::CreateContents()
{
    const int result = CDrawItem::CreateContents();
    const QByteArray path = m_strPath.GetString();
    bool made = CopyFileToContents(path.constData()) != FALSE;
    if (made) {
        m_bPlaceable = 0;
        // Must be settled before MetafileFromContents, which decides by this flag whether a
        // placeable header comes first.
        if (m_bWinMetafile == kWindows)
            m_bPlaceable = IsPlaceableMetafileFile(path.constData()) ? 1 : 0;
        const std::vector<BYTE>* contents = GetContents();
        made = contents && MetafileFromContents(contents->data(), contents->size());
    }
    if (!made) {
        m_metafile.Reset();
        m_storage.reset();
        return 0;
    }
    return result;
}

// The metafile already built is taken over, so "Contents" is not parsed again. The item number
// goes along with the shared storage.
CDrawItem* CEnhMetaItem::Clone()
{
    auto* copy = new CEnhMetaItem(m_strPath, GetDrawingDocument(), m_bWinMetafile);
    copy->m_metafile = m_metafile;
    copy->m_bPlaceable = m_bPlaceable;
    copy->m_dwItemNumber = m_dwItemNumber;
    copy->m_sizeExtent = m_sizeExtent;
    copy->ShareStorage(m_storage);
    return copy;
}

// The order of the tests decides the result: the off-screen copy comes before crop and angle, and
// the crop before the angle. That is why a cropped metafile, or one in a document with an embedded
// drawing, is not turned.
int CEnhMetaItem::Draw(CDrawItemEntity* entity, CDC* dc, CViewPort* view)
{
    if (m_metafile.IsNull() || !entity || !dc || entity->GetPointCount() < 4)
        return 0;
    const CRect frame = GetItemRect(entity, view);
    if (frame.Width() <= 0 || frame.Height() <= 0)
        return 0;
    CKrdDoc* document = GetDrawingDocument();
    if (document && document->GetEmbeddedDrawing())
        return DrawOffscreen(entity, dc, frame);
    if (entity->HasCrop()) {
        Crop crop;
        if (!CropOf(entity, frame, &crop))
            return 0;
        const int saved = dc->SaveDC();
        // The played rectangle reaches past the visible one by the margins, so without the clip
        // the cut-off content would show. Restoring the context takes the clip off again.
        dc->IntersectClipRect(&crop.visible);
        m_metafile.Play(dc, crop.played);
        dc->RestoreDC(saved);
        return 1;
    }
    const double degrees = entity->GetAngle() / std::numbers::pi * 180.0;
    // Rounded to whole degrees: 0.4 gives 0 and 359.6 gives 360, both played straight, while 0.6
    // gives 1 and goes to DrawRotated.
    const long whole = long(std::trunc(degrees + 0.5));
    if (whole % 360 != 0)
        return DrawRotated(entity, dc, view);
    m_metafile.Play(dc, frame);
    return 1;
}

// Splits the turned frame into an upright rectangle about its centre and an angle. Device corners
// (0,0), (0,100), (-50,100), (-50,0) give the centre (-25,50), width 100, height 50, the rectangle
// (-75,25)-(25,75) and a quarter turn.
bool CEnhMetaItem::PlayGeometry(
    CDrawItemEntity* entity, CViewPort* view, RECT* played, MetafilePlayOptions* options)
{
    CPoint3D world[4];
    for (int i = 0; i < 4; ++i)
        world[i] = entity->FramePoint(i);
    CPoint3D device[4];
    ViewPortOf(view).WorldToDeviceExact(world, device, 4);
    // The frame as it would lie unturned about its centre, and the turn
    // that brings it back: the direction of its top edge.
    const double cx = (device[0].x + device[2].x) / 2.0;
    const double cy = (device[0].y + device[2].y) / 2.0;
    // The width is the length of the top edge and the height that of the left edge, so both stay
    // right however the frame is turned. This relies on the corner order top left, top right,
    // bottom right, bottom left.
    const double w = std::hypot(device[1].x - device[0].x, device[1].y - device[0].y);
    const double h = std::hypot(device[3].x - device[0].x, device[3].y - device[0].y);
    // Written as a negation so that a NaN width or height fails too; the casts to LONG below need
    // finite values.
    if (!(w >= 1.0 && h >= 1.0) || !std::isfinite(cx) || !std::isfinite(cy))
        return false;
    *played = RECT { LONG(std::floor(cx - w / 2.0 + 0.5)), LONG(std::floor(cy - h / 2.0 + 0.5)),
        LONG(std::floor(cx + w / 2.0 + 0.5)), LONG(std::floor(cy + h / 2.0 + 0.5)) };
    options->angle = std::atan2(device[1].y - device[0].y, device[1].x - device[0].x);
    options->centre = POINT { LONG(std::floor(cx + 0.5)), LONG(std::floor(cy + 0.5)) };
    return true;
}

// Fails when the visible part or the source has no width or height; `crop` may then be partly
// filled and must not be used.
bool CEnhMetaItem::CropOf(CDrawItemEntity* entity, const CRect& frame, Crop* crop) const
{
    // V: the visible part of the frame by the crop fractions, in
    // thousandths; S: the natural size less the margins; P: V widened by
    // the margins in device units. Only V shows.
    auto thousandths = [](float f) { return std::int64_t(std::floor(double(f) * 1000.0 + 0.5)); };
    const std::int64_t l = thousandths(entity->m_fCropLeft);
    const std::int64_t r = thousandths(entity->m_fCropRight);
    const std::int64_t t = thousandths(entity->m_fCropTop);
    const std::int64_t b = thousandths(entity->m_fCropBottom);
    CRect& visible = crop->visible;
    // A frame from 10 with width 200 and fractions 0.25 and 0.75 gives left 10 + 50 = 60 and right
    // 60 + 100 = 160.
    visible.left = LONG(frame.left + frame.Width() * l / 1000);
    visible.top = LONG(frame.top + frame.Height() * t / 1000);
    visible.right = LONG(visible.left + frame.Width() * (r - l) / 1000);
    visible.bottom = LONG(visible.top + frame.Height() * (b - t) / 1000);
    if (visible.Width() <= 0 || visible.Height() <= 0)
        return false;
    // Without a natural size yet the frame's own size stands in.
    crop->natural = m_sizeExtent.cx > 0 && m_sizeExtent.cy > 0
        ? m_sizeExtent
        : CSize(frame.Width(), frame.Height());
    const CRect& margins = entity->m_rcCropMargins;
    const std::int64_t sw = std::int64_t(crop->natural.cx) - margins.left - margins.right;
    const std::int64_t sh = std::int64_t(crop->natural.cy) - margins.top - margins.bottom;
    // Also keeps the divisors of the scaling below above zero.
    if (sw <= 0 || sh <= 0)
        return false;
    crop->source
        = CRect(margins.left, margins.top, LONG(margins.left + sw), LONG(margins.top + sh));
    // The margins are scaled as the source is scaled into the visible part. With a natural width
    // of 100, margins 20 and 30 and a visible part from 60 to 160, the source is 50 wide and the
    // scale 2, so the metafile plays from 20 to 220.
    crop->played = RECT { LONG(visible.left - MulDiv64(margins.left, visible.Width(), sw)),
        LONG(visible.top - MulDiv64(margins.top, visible.Height(), sh)),
        LONG(visible.right + MulDiv64(margins.right, visible.Width(), sw)),
        LONG(visible.bottom + MulDiv64(margins.bottom, visible.Height(), sh)) };
    return true;
}

int CEnhMetaItem::DrawOffscreen(CDrawItemEntity* entity, CDC* dc, const CRect& frame)
{
    // The metafile is played onto white in a picture of its own and copied:
    // with a crop at its natural size, of which the part inside the margins
    // is stretched into the visible rectangle; else at the frame's size.
    Crop crop;
    const bool cropped = entity->HasCrop();
    if (cropped && !CropOf(entity, frame, &crop))
        return 0;
    const CSize size = cropped ? crop.natural : CSize(frame.Width(), frame.Height());
    // The cast makes the product 64 bits wide. The limit itself still passes: 8192 by 8192 pixels
    // are copied.
    if (std::int64_t(size.cx) * size.cy > kMostOffscreenPixels) {
        // Too large to copy: played straight.
        if (!cropped) {
            m_metafile.Play(dc, frame);
            return 1;
        }
        const int saved = dc->SaveDC();
        dc->IntersectClipRect(&crop.visible);
        m_metafile.Play(dc, crop.played);
        dc->RestoreDC(saved);
        return 1;
    }
    QImage picture(size.cx, size.cy, QImage::Format_RGB32);
    if (picture.isNull())
        return 0;
    picture.fill(Qt::white);
    {
        // This context ends with the block, before the picture is turned into a bitmap.
        CDC memory;
        memory.AttachImage(&picture);
        m_metafile.Play(&memory, RECT { 0, 0, size.cx, size.cy });
    }
    const CRect source = cropped ? crop.source : CRect(0, 0, size.cx, size.cy);
    const CRect target = cropped ? crop.visible : frame;
    CBitmap bitmap;
    if (!bitmap.CreateFromImage(picture))
        return 0;
    CDC memory;
    if (!memory.CreateCompatibleDC(dc, &bitmap))
        return 0;
    // Rows and columns left out in shrinking are dropped, not combined with their neighbours.
    dc->SetStretchBltMode(COLORONCOLOR);
    dc->StretchBlt(target.left, target.top, target.Width(), target.Height(), &memory, source.left,
        source.top, source.Width(), source.Height(), SRCCOPY);
    return 1;
}

// Repeats the checks of Draw because it can be called directly. It looks at neither the crop nor
// the rounded angle.
int CEnhMetaItem::DrawRotated(CDrawItemEntity* entity, CDC* dc, CViewPort* view)
{
    if (m_metafile.IsNull() || !entity || !dc || entity->GetPointCount() < 4)
        return 0;
    RECT played {};
    MetafilePlayOptions options;
    if (!PlayGeometry(entity, view, &played, &options))
        return 0;
    m_metafile.Play(dc, played, options);
    return 1;
}

namespace {

// Turns the figures of a metafile into entities of the document.
class ExplodeHook : public MetafileHook {
public:
    ExplodeHook(CKrdDoc& document, CViewPort& view)
        : m_document(document)
        , m_view(view)
    {
    }

    // Answers kSkip for a figure it has dealt with, also when that made nothing, and kStop once an
    // entity or group could not be made.
    Action OnFigure(MetafileFigure figure, const std::vector<POINT>& points,
        const std::vector<int>& counts, const MetafilePen& pen, const MetafileBrush& brush) override
    {
        switch (figure) {
        case MetafileFigure::kPolygon: {
            std::vector<CPoint3D> world = World(points, 0, points.size());
            if (world.empty())
                return kSkip;
            // The first point is repeated to close the outline, so a polygon of 4 points becomes a
            // line of 5.
            world.push_back(world.front());
            CDrawEntity* made = Add(world, metafile::HatchName(brush.style, brush.hatch));
            if (!made)
                return kStop;
            Outline(*made, pen);
            made->SetFillKind(1);
            made->SetFillColor(brush.color, 0);
            return kSkip;
        }
        case MetafileFigure::kPolyline:
        case MetafileFigure::kPolyPolyline: {
            std::size_t at = 0;
            for (const int count : counts) {
                std::vector<CPoint3D> world = World(points, at, std::size_t(count));
                // Moves on before the length test, so that a part too short for a line does not
                // shift the parts after it. Counts 1 and 3 start at points 0 and 1.
                at += std::size_t(count);
                if (world.size() < 2)
                    continue;
                CDrawEntity* made = Add(world, "");
                if (!made)
                    return kStop;
                made->SetFillKind(0);
                made->SetColor(pen.color);
            }
            return kSkip;
        }
        case MetafileFigure::kPolyPolygon:
            return CookieCut(points, counts, pen, brush) ? kSkip : kStop;
        default:
            // Curves, text, bitmaps and Bezier figures make nothing.
            return kSkip;
        }
    }

    int Made() const { return m_made; }

private:
    // Stops at the end of `points`, so a count that runs past it gives a shorter or empty list,
    // which the callers test for.
    std::vector<CPoint3D> World(const std::vector<POINT>& points, std::size_t at, std::size_t count)
    {
        std::vector<CPoint3D> device;
        for (std::size_t i = at; i < at + count && i < points.size(); ++i)
            device.emplace_back(double(points[i].x), double(points[i].y), 0.0);
        std::vector<CPoint3D> world(device.size());
        if (!device.empty())
            m_view.DeviceToWorld(device.data(), world.data(), int(device.size()));
        return world;
    }
    CDrawEntity* Add(std::vector<CPoint3D>& world, const char* text)
    {
        if (!m_document.AddEntity(kLineType, world.data(), int(world.size()), text))
            return nullptr;
        ++m_made;
        // The entity just added is found as the one below the next free id, so nothing may be
        // added between the two calls. The result is null if it is no CDrawEntity.
        return dynamic_cast<CDrawEntity*>(m_document.GetEntity(m_document.GetNextEntityID() - 1));
    }
    static void Outline(CDrawEntity& entity, const MetafilePen& pen)
    {
        // The style word also carries cap and join bits, so it is masked before the comparison.
        if ((pen.style & PS_STYLE_MASK) == PS_NULL)
            entity.SetLineType(99);
        else
            entity.SetColor(pen.color);
    }
    // Makes the group first and then moves each part into it, since a part needs the group's id as
    // its owner.
    bool CookieCut(const std::vector<POINT>& points, const std::vector<int>& counts,
        const MetafilePen& pen, const MetafileBrush& brush)
    {
        CDrawEntity params(&m_document);
        params.SetTypeCode(BYTE(kGroupTypeCode));
        params.SetMark(0);
        CGroup* group = m_document.AddGroup(&params, nullptr);
        if (!group)
            return false;
        group->SetOwnsMembers(1);
        group->SetCookieCut(1);
        group->SetFillKind(1);
        std::size_t at = 0;
        bool first = true;
        for (const int count : counts) {
            std::vector<CPoint3D> world = World(points, at, std::size_t(count));
            at += std::size_t(count);
            if (world.empty())
                continue;
            world.push_back(world.front());
            CDrawEntity* part = Add(world, metafile::HatchName(brush.style, brush.hatch));
            if (!part)
                return false;
            const int id = part->GetID();
            // AddEntity may have put the part into a group already; it leaves that one first, so
            // that two groups do not list it.
            if (CGroup* owner = part->GetOwnerGroup())
                owner->RemoveChildID(id);
            part->SetOwnerID(group->GetID());
            group->AddMember(id);
            part->SetFillKind(first ? CGroup::kCutOutFillKind : 99);
            // Cleared only after a part was made, so empty parts at the start do not use up the
            // cut-out role.
            first = false;
            Outline(*part, pen);
            part->SetFillColor(brush.color, 0);
        }
        // Done once all members are in, as the extents depend on them.
        group->RecalcExtents(1, 0);
        return true;
    }

    CKrdDoc& m_document;
    CViewPort& m_view;
    int m_made = 0;
};

} // namespace

// Takes its geometry from PlayGeometry as DrawRotated does, so the entities lie where the metafile
// is shown. The result is 1 even when nothing could be made.
int CEnhMetaItem::Explode(CDrawItemEntity* entity, CViewPort* view)
{
    CKrdDoc* document = GetDrawingDocument();
    if (m_metafile.IsNull() || !entity || !document || entity->GetPointCount() < 4)
        return 1;
    RECT played {};
    MetafilePlayOptions options;
    if (!PlayGeometry(entity, view, &played, &options))
        return 1;
    // Turned only when the entity's angle is no whole turn.
    const long whole = long(std::trunc(entity->GetAngle() / std::numbers::pi * 180.0 + 0.5));
    // PlayGeometry measures the angle at the corners, so a tilt that rounds to 0 degrees, such as
    // 0.3, is taken out here.
    if (whole == 0 || whole == 360 || whole == -360)
        options.angle = 0.0;
    ExplodeHook hook(*document, ViewPortOf(view));
    options.hook = &hook;
    // The figures the hook leaves are played onto a scratch picture.
    QImage scratch(1, 1, QImage::Format_RGB32);
    CDC dc;
    dc.AttachImage(&scratch);
    m_metafile.Play(&dc, played, options);
    return 1;
}
