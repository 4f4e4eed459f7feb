// Attribute pick-up (an attribute of a picked entity becomes the current
// setting), the line-style bar's Apply to Selection, and Copy Image.
#include "commands/exec/krd_cmd_exec.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "entities/shade_entity.h"
#include "geometry/type_codes.h"
#include "platform/clipboard.h"
#include "platform/dc.h"
#include "platform/global_memory.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Moves drawing attributes between entities and the application context, and turns a view into a
// clipboard picture. A pick-up hit-tests one point, then copies values of the entity found into
// the context that later commands read. Applying a line style runs the other way: context values
// are written to the selected path entities under one undo step. Copying an image draws the
// entities into a pixel buffer, wraps that as a PDF page and hands the bytes to the clipboard.
constexpr WORD kSameColorCommand = 10338;
constexpr WORD kSameLineStyleCommand = 10061;
constexpr WORD kSamePointMarkCommand = 10022;
constexpr WORD kSameTextStyleCommand = 10032;
constexpr WORD kSameTextStyleCommand2 = 10085;
constexpr WORD kSameCircleCommand = 10319;
constexpr WORD kSameDimArrowsCommand = 10591;
constexpr WORD kSameDimExtensionCommand = 10592;
constexpr WORD kSameDimTextCommand = 10593;
constexpr WORD kSameDimAffixesCommand = 10594;
constexpr WORD kSameDimToleranceCommand = 10595;
constexpr WORD kSameDimensionCommand = 10596;
constexpr WORD kApplyLineStyleCommand = 10062;
// The text a text-style pick-up reads at most.
constexpr int kPickedTextSize = 256;
// The largest side of a copied screen image, in pixels.
constexpr int kLargestImageSide = 8192;

// Ignores z, so (0,0,0) and (3,4,9) are 5 apart.
double PlaneDistance(const CPoint3D& a, const CPoint3D& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The entity's points; empty when it has none.
std::vector<CPoint3D> PointsOf(CKrdDoc& doc, int id)
{
    // A negative count is raised to 0 here; cast to an unsigned size it would ask for an enormous
    // vector.
    const int count = std::max<int>(doc.GetEntityPointCount(id), 0);
    std::vector<CPoint3D> points(static_cast<std::size_t>(count));
    if (count > 0)
        doc.GetEntityPoints(id, 0, count, points.data());
    return points;
}

// The dimension settings of a picked dimension (74 to 81) for one of the
// commands 10591 to 10596; 0 for any other kind.
int PickUpDimension(CKrdDoc& doc, WORD command, int id)
{
    // The test is an inclusive range, so it relies on the dimension type codes being consecutive.
    const int type = doc.GetEntityType(id);
    if (type < kFirstDimensionType || type > kLastDimensionType)
        return 0;
    // Room for every point, however many the dimension holds.
    std::vector<CPoint3D> points(std::size_t(std::max<int>(doc.GetEntityPointCount(id), 1)));
    // Parameters, points and text are all read before the context is touched. The point buffer has
    // at least one element, so its pointer is usable even for a dimension without points.
    CDrawEntity params;
    doc.GetEntityData(id, &params, points.data(), nullptr, nullptr);
    CString style;
    doc.GetEntityText(style, id);

    CAppContext& app = GetAppContext();
    // 10596 runs all five steps below, while 10591, for example, runs only the arrow step.
    const bool all = command == kSameDimensionCommand;
    if (all || command == kSameDimArrowsCommand)
        app.TakeDimArrowStyle(params, style);
    if (all || command == kSameDimExtensionCommand)
        app.TakeDimExtensionStyle(params, style, points.data());
    if (all || command == kSameDimTextCommand)
        app.TakeDimTextStyle(params, style, points.data());
    if (all || command == kSameDimToleranceCommand)
        app.TakeDimTolerance(params, style);
    if (all || command == kSameDimAffixesCommand)
        app.TakeDimAffixes(params, style);
    return 1;
}

// The picture of the image: a one-page document of its size at the screen's
// resolution (the desktop's form of a metafile picture), showing the image
// at full size.
QByteArray ImagePicture(const QImage& image, double pixelsPerInch)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block matters: the painter is destroyed first and then the writer, which
        // completes the PDF in the buffer before the bytes are returned.
        QPdfWriter writer(&buffer);
        // Pixels become millimetres at 25.4 per inch: 960 pixels at 96 per inch give 254 mm. The
        // divisor must be above zero, which the caller ensures.
        const QSizeF millimetres(
            image.width() * 25.4 / pixelsPerInch, image.height() * 25.4 / pixelsPerInch);
        writer.setPageLayout(QPageLayout(QPageSize(millimetres, QPageSize::Millimeter),
            QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        // With the writer at the screen's resolution and no margins, one painter unit is one image
        // pixel, so the image rectangle fills the page.
        writer.setResolution(int(std::lround(pixelsPerInch)));
        QPainter painter(&writer);
        painter.drawImage(QRect(0, 0, image.width(), image.height()), image);
    }
    return bytes;
}

} // namespace

// Returns 0 when nothing is hit. After a hit, a command number the switch does not know still
// returns 1 and changes nothing.
int CKrdCmdExec::PickUpAttributes(WORD command, CPoint3D point)
{
    if (!m_document)
        return 0;
    CKrdDoc& doc = *m_document;
    CAppContext& app = GetAppContext();
    int id = -1;
    int segment = -1;
    CPoint3D at = point;
    if (!doc.PickEntity(doc.GetActiveView(), at, &id, &segment, 0, 0.0, nullptr) || id <= 0)
        return 0;
    const int type = doc.GetEntityType(id);

    switch (command) {
    case kSameColorCommand:
        app.SetCurrentColor(doc.GetEntityColor(id));
        doc.OnColorChanged();
        return 1;
    case kSameLineStyleCommand:
        // FIXME: the line-style bar shows the new values once the main
        // frame has one.
        if (IsPathEntityType(type)) {
            app.SetLineType(doc.GetEntityLineType(id));
            app.SetLineScale(float(doc.GetEntityLineScale(id)));
            app.SetLineThickness(float(doc.GetEntityLineThickness(id)));
        }
        // An entity that is not a path also ends here: the command counts as done and the current
        // line settings stay.
        return 1;
    case kSamePointMarkCommand:
        if (type == kPointMarkType) {
            // For a point mark the line type field carries the mark kind. A value outside 1 to 4,
            // such as 7, keeps the current kind, but the size is still taken.
            const int mark = doc.GetEntityLineType(id);
            if (mark >= 1 && mark <= 4)
                app.SetPointMarkType(mark);
            const std::vector<CPoint3D> points = PointsOf(doc, id);
            if (points.size() >= 2)
                app.SetPointMarkSize(PlaneDistance(points[0], points[1]));
        }
        return 1;
    case kSameTextStyleCommand:
    case kSameTextStyleCommand2: {
        // Zero-filled, so the text is an empty string if nothing is written to it.
        char text[kPickedTextSize] {};
        doc.GetEntityTextToBuffer(text, id, kPickedTextSize);
        app.ApplyFontTag(CString(text));
        // Text reuses the line fields: line type is read as justification and, for attributes
        // only, line scale as text size.
        app.SetTextJustification(doc.GetEntityLineType(id));
        if (type == kAttributeType)
            app.SetTextSize(doc.GetEntityLineScale(id));
        return 1;
    }
    case kSameCircleCommand: {
        if (type != kCircleArcType)
            return 0;
        const std::vector<CPoint3D> points = PointsOf(doc, id);
        if (points.size() < 2)
            return 0;
        // Point 0 is the centre and point 1 lies on the circle: centre (2,1) and point (5,5) give
        // radius 5.
        app.SetTangentCircleRadius(PlaneDistance(points[0], points[1]));
        return 1;
    }
    case kSameDimArrowsCommand:
    case kSameDimExtensionCommand:
    case kSameDimTextCommand:
    case kSameDimAffixesCommand:
    case kSameDimToleranceCommand:
    case kSameDimensionCommand:
        return PickUpDimension(doc, command, id);
    default:
        return 1;
    }
}

int CKrdCmdExec::ApplyLineStyleToSelection()
{
    if (!m_document || !m_document->HasSelection())
        return 0;
    CKrdDoc& doc = *m_document;
    const CAppContext& app = GetAppContext();
    const bool type = app.GetApplyLineType() != 0;
    const bool scale = app.GetApplyLineScale() != 0;
    const bool width = app.GetApplyLineWidth() != 0;
    // With no property switched on, it leaves before the list is locked or an undo step is
    // recorded.
    if (!type && !scale && !width)
        return 0;

    // The list names at most 200 ids: a full list may stand for a longer
    // selection, which is found by a walk.
    std::vector<int> taken;
    // Element 0 is the count and the ids follow: {3, 12, 15, 20} yields 12, 15 and 20.
    const int* list = doc.LockSelectionList();
    const int listed = list[0];
    if (listed >= CKrdDoc::kMaxListedSelection) {
        // The loop steps the walk through the document, not through this object, which has to stay
        // in scope until the loop ends.
        CEntityWalker walk(&doc, doc.GetRootGroup(), FALSE, 0, nullptr);
        while (CEntity* entity = doc.NextWalkEntity()) {
            if (entity->GetMark() & 1)
                taken.push_back(entity->GetID());
        }
    } else {
        // The ids are copied out, so the loop below does not depend on the list after it is
        // unlocked. A negative count gives an empty range.
        taken.assign(list + 1, list + 1 + std::max(listed, 0));
    }
    doc.UnlockSelectionList();

    const signed char lineType = app.GetLineType();
    const double lineScale = app.GetLineScale();
    const double lineWidth = app.GetLineThickness();
    CViewPort& view = ViewPortOf(doc.GetActiveView());
    for (const int id : taken) {
        CEntity* entity = id > 0 ? doc.GetEntity(id) : nullptr;
        if (!entity || entity->IsErased() || !IsPathEntityType(entity->GetTypeCode()))
            continue;
        // Invalidated before and after the change, because a new width can alter the area the
        // entity covers.
        entity->InvalidateInViews(nullptr, 0);
        // Must come before the setters, so that the state saved is the old one.
        SaveForUndo(id);
        if (type)
            doc.SetEntityLineType(id, lineType);
        if (scale)
            doc.SetEntityLineScale(id, lineScale);
        if (width)
            doc.SetEntityLineThickness(id, lineWidth);
        entity->InvalidateInViews(nullptr, 0);
        view.RedrawEntity(id);
    }
    RecordUndoStep(kApplyLineStyleCommand);
    return 1;
}

int CKrdCmdExec::CopyImageToClipboard(const CPoint3D* points, int count)
{
    CViewPort* view = m_document ? m_document->GetActiveView() : nullptr;
    if (!view)
        return 0;
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    if (points && count >= 2) {
        CPoint3D device[2];
        // The two corners may come in any order: device x values 300 and 120 become left 120 and
        // right 300.
        view->WorldToDeviceExact(points, device, 2);
        left = std::min(device[0].x, device[1].x);
        top = std::min(device[0].y, device[1].y);
        right = std::max(device[0].x, device[1].x);
        bottom = std::max(device[0].y, device[1].y);
    } else {
        const CRect client = view->GetClientRect();
        left = client.left;
        top = client.top;
        right = client.right;
        bottom = client.bottom;
    }
    // A rectangle too wide for a picture is refused, not allocated.
    if (!(right - left < kLargestImageSide) || !(bottom - top < kLargestImageSide))
        return 0;
    // Fractions are cut off: 100.2 to 180.9 gives 80 pixels. The negated comparisons above also
    // turn away NaN, which could not be converted to int.
    const int width = int(right - left);
    const int height = int(bottom - top);
    if (width <= 0 || height <= 0)
        return 0;

    // The rectangle as the view shows it: the drawing on its paper.
    const CAppContext& app = GetAppContext();
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return 0;
    const COLORREF paper = app.GetPaperColor();
    image.fill(QColor(GetRValue(paper), GetGValue(paper), GetBValue(paper)));
    {
        CDC dc;
        dc.AttachImage(&image);
        // Shifts the view's device coordinates so that the rectangle's corner lands on pixel
        // (0,0): with left at 120, device x 120 is drawn at 0.
        dc.SetViewportOrg(-int(left), -int(top));
        // The clip stays in the view's device coordinates and uses the same truncated edges as the
        // image: left 120.7 with width 80 clips from 120 to 200.
        const double clip[4] = { double(int(left)), double(int(top)), double(int(left) + width),
            double(int(top) + height) };
        // Shaded objects come in rendered: no later paint completes this
        // picture.
        ShadeRenderNow renderNow;
        m_document->DrawEntities(&dc, view, clip, 0, FALSE, 0);
    }
    const QByteArray picture
        = ImagePicture(image, app.screenPixelsPerInch > 0.0 ? app.screenPixelsPerInch : 96.0);

    // Clipboard errors go unreported: the command is done either way.
    if (picture.isEmpty() || !OpenClipboard(nullptr))
        return 1;
    EmptyClipboard();
    GlobalBlock block(std::size_t(picture.size()));
    // The lock lasts only for this statement, so the block is unlocked again before its handle
    // goes to the clipboard.
    if (GlobalBlock::Guard lock = block.Lock(); lock)
        std::memcpy(lock.data(), picture.constData(), std::size_t(picture.size()));
    // On success the clipboard owns the memory, so the block must let go of it; on failure the
    // block remains the owner.
    if (SetClipboardData(CF_METAFILEPICT, block.handle()))
        block.Detach();
    CloseClipboard();
    return 1;
}
