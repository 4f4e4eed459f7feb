// What the text engine does for the text entities: it draws plain texts,
// builds their glyph regions and turns texts into outline entities when
// they are exploded. Installed when the program starts.
#include "text/kd_text.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/text_entity.h"
#include "geometry/type_codes.h"
#include "platform/archive.h"
#include "platform/dc.h"
#include "platform/file.h"
#include "platform/gdi_objects.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Room for the five frame points the measuring writes.
std::vector<CPoint3D> FramePoints(const CPoint3D* points, int count)
{
    std::vector<CPoint3D> frame(std::size_t(std::max(count, 0)) + 5);
    if (count > 0)
        std::copy(points, points + count, frame.begin());
    return frame;
}

void DrawPlainText(CDC* dc, CViewPort* view, CKrdDoc* document, int id, CTextEntity& attributes,
    const CString& text, const CPoint3D* points, int count)
{
    if (!dc || count < 1)
        return;
    CKdText engine(document, view, text, id, &attributes, 1, 0);
    // The glyphs are filled in the text's colour (the paper colour when
    // erasing, the selection colour when selected).
    CTextEntity& params = engine.GetTemplate();
    params.SetFillKind(1);
    params.SetFillColor(attributes.GetColor(), 0);
    // The entity's region is built by its own routine: what the paint
    // makes of the glyphs stays out of it.
    CRgn painted;
    engine.SetTargetRegion(&painted);
    CPen pen(PS_SOLID, 1, attributes.GetColor());
    CPen* oldPen = dc->SelectObject(&pen);
    std::vector<CPoint3D> frame = FramePoints(points, count);
    int n = count;
    engine.DrawPlainText(dc, frame.data(), &n, 0, 0, 0, 0);
    dc->SelectObject(oldPen);
}

// A text arc filled in its colour.
void DrawTextArc(CDC* dc, CViewPort* view, CKrdDoc* document, int id, CTextEntity& attributes,
    const CString& text, const CPoint3D* points, int count)
{
    if (!dc || count < 3)
        return;
    CKdText engine(document, view, text, id, &attributes, 1, 0);
    CPen pen(PS_SOLID, 1, attributes.GetColor());
    CBrush brush(attributes.GetColor());
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    engine.DrawTextArc(dc, points, count, 0);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

void BuildPlainTextRegion(CViewPort* view, CKrdDoc* document, int id, CTextEntity& attributes,
    const CString& text, const CPoint3D* points, int count, CRgn* region)
{
    if (!region || count < 1)
        return;
    CKdText engine(document, view, text, id, &attributes, 1, 0);
    engine.SetTargetRegion(region);
    std::vector<CPoint3D> frame = FramePoints(points, count);
    int n = count;
    engine.DrawPlainText(nullptr, frame.data(), &n, 0, 0, 0, 1);
}

// A Text Art object on one or two control lines; with a region its glyphs
// go there instead of the device context.
void DrawNewText(CDC* dc, CViewPort* view, CKrdDoc* document, int id, CTextEntity& attributes,
    const CString& text, const CPoint3D*, int, int erase, int shadow, CRgn* region, float spacing)
{
    if (!dc && !region)
        return;
    CKdText engine(document, view, text, id, &attributes, 1, 0);
    CRgn painted;
    engine.SetTargetRegion(region ? region : &painted);
    engine.DrawNewText(
        region ? nullptr : dc, id, attributes, erase, shadow, region ? 1 : 0, spacing);
}

// The 3-D effect of a Text Art object alone, under its glyphs.
void DrawTextArtEffect(CDC* dc, CViewPort* view, CKrdDoc* document, int id,
    CTextEntity& attributes, const CString& text, int erase, float spacing)
{
    if (!dc || !attributes.Get3DEffect())
        return;
    CKdText engine(document, view, text, id, &attributes, 1, 0);
    CRgn painted;
    engine.SetTargetRegion(&painted);
    // A wireframe is drawn with the text's pen.
    const CAppContext& app = GetAppContext();
    const COLORREF colour = erase ? app.GetPaperColor()
        : (attributes.GetMark() & 1) ? app.GetSelectionColor()
                                     : attributes.GetColor();
    CPen pen(PS_SOLID, 1, colour);
    CPen* oldPen = dc->SelectObject(&pen);
    engine.DrawNewTextEffect(dc, id, attributes, erase, spacing);
    dc->SelectObject(oldPen);
}

// The application's save-as-vector setting, on for the time of an explode.
class SaveAsVector {
public:
    SaveAsVector()
        : m_saved(GetAppContext().GetTextSaveAsVector())
    {
        GetAppContext().SetTextCreateAs(1);
    }
    ~SaveAsVector() { GetAppContext().SetTextCreateAs(m_saved); }
    SaveAsVector(const SaveAsVector&) = delete;
    SaveAsVector& operator=(const SaveAsVector&) = delete;

private:
    int m_saved;
};

int ExplodeText(CKrdDoc* document, CViewPort* view, int id)
{
    if (!document)
        return 0;
    if (auto* art = dynamic_cast<CTextEntity*>(document->GetEntity(id));
        art && art->GetTypeCode() == kTextArtType) {
        CTextEntity attributes(nullptr);
        art->CopyTo(&attributes, 1);
        attributes.SetDocument(nullptr);
        SaveAsVector vector;
        CKdText engine(document, view, art->GetText(), id, &attributes, 1, 0);
        engine.SetOnScreen(FALSE);
        engine.DrawNewText(nullptr, id, attributes, 0, 0, 0, art->GetCharacterSpacing());
        return 1;
    }
    auto* source = dynamic_cast<CDrawEntity*>(document->GetEntity(id));
    if (source && source->GetTypeCode() == kTextArcType) {
        // A text arc: its glyphs as closed polylines.
        CTextEntity attributes(nullptr);
        source->CopyTo(&attributes, 0);
        std::vector<CPoint3D> arc(std::size_t(std::max<int>(source->GetPointCount(), 0)) + 1);
        int count = 0;
        source->GetAllPoints(arc.data(), &count);
        SaveAsVector vector;
        CKdText engine(document, view, source->GetText(), id, &attributes, 1, 0);
        // An arc with its direction point gives all its attributes itself;
        // the outlines are lines whatever it says.
        engine.SetSaveAsVector(TRUE);
        return engine.DrawTextArc(nullptr, arc.data(), count, 1) ? 1 : 0;
    }
    if (!source || (source->GetTypeCode() != kTextType && source->GetTypeCode() != kAttributeType))
        return 0;
    CTextEntity attributes(nullptr);
    source->CopyTo(&attributes, 0);
    std::vector<CPoint3D> frame(std::size_t(std::max<int>(source->GetPointCount(), 0)) + 5);
    int count = 0;
    source->GetAllPoints(frame.data(), &count);
    if (count < 1)
        return 0;
    const CString text = source->GetText();
    SaveAsVector vector;
    CKdText engine(document, view, text, id, &attributes, 0, 0);
    int n = count;
    engine.DrawPlainText(nullptr, frame.data(), &n, 1, 1, 0, 0);
    return 1;
}

TextContourBuilder g_contourBuilder = nullptr;

// The effect lines of the objects drawn last, so that a repaint does not lay
// out the glyphs and offset their contours again. An entry serves while its
// object, its control lines and the view's mapping are as they were.
struct OutlineEntry {
    const CKrdDoc* document = nullptr;
    int id = 0;
    double width = 0.0;
    int outside = 0;
    TextContourBuilder builder = nullptr;
    std::string state;
    std::vector<std::vector<CPoint3D>> contour;
};
constexpr std::size_t kOutlineEntries = 64;

std::vector<OutlineEntry>& OutlineCache()
{
    static std::vector<OutlineEntry> cache;
    return cache;
}

// What the effect lines follow from: the object's and its control lines'
// records as they are stored, and where the view puts the world.
std::string OutlineState(CTextEntity& art, CViewPort& view)
{
    CMemFile file;
    {
        CArchive store(&file, CArchive::store);
        store.m_pDocument = art.GetDocument();
        art.Serialize(store);
        for (int i = 1; i <= art.GetMemberPositions(); ++i)
            if (CEntity* line = art.GetChildEntity(i))
                line->Serialize(store);
        store.Close();
    }
    const CPoint3D world[2] = { { 0, 0, 0 }, { 1000, 1000, 0 } };
    CPoint3D device[2];
    view.WorldToDeviceExact(world, device, 2);
    std::string state(std::size_t(file.GetLength()), '\0');
    file.SeekToBegin();
    file.Read(state.data(), UINT(state.size()));
    const double mapping[5] = { view.GetZoomFactor(), device[0].x, device[0].y, device[1].x,
        device[1].y };
    state.append(reinterpret_cast<const char*>(mapping), sizeof mapping);
    return state;
}

// The effect lines of the object: its characters' glyph contours as it lays
// them out, offset by the contour builder.
const std::vector<std::vector<CPoint3D>>& OutlineContour(
    CKrdDoc* document, CTextEntity& art, double width, int outside, CViewPort* view)
{
    std::string state = OutlineState(art, *view);
    std::vector<OutlineEntry>& cache = OutlineCache();
    for (OutlineEntry& entry : cache)
        if (entry.document == document && entry.id == art.GetID() && entry.width == width
            && entry.outside == outside && entry.builder == g_contourBuilder
            && entry.state == state)
            return entry.contour;
    CTextEntity attributes(nullptr);
    art.CopyTo(&attributes, 1);
    attributes.SetDocument(nullptr);
    attributes.SetFillKind(0);
    CKdText engine(document, view, art.GetText(), art.GetID(), &attributes, 1, 0);
    GlyphContours characters;
    engine.CollectGlyphContours(&characters);
    CRgn scratch;
    engine.SetTargetRegion(&scratch);
    engine.DrawNewText(nullptr, art.GetID(), attributes, 0, 0, 1, art.GetCharacterSpacing());
    OutlineEntry entry { document, art.GetID(), width, outside, g_contourBuilder, std::move(state),
        {} };
    g_contourBuilder(characters, width, outside, entry.contour);
    // Laying the object out may have settled some of its stored state.
    entry.state = OutlineState(art, *view);
    // The entry of the same object at other settings makes room first.
    auto same = std::find_if(cache.begin(), cache.end(), [&](const OutlineEntry& e) {
        return e.document == document && e.id == art.GetID() && e.width == width
            && e.outside == outside;
    });
    if (same != cache.end())
        cache.erase(same);
    else if (cache.size() >= kOutlineEntries)
        cache.erase(cache.begin());
    cache.push_back(std::move(entry));
    return cache.back().contour;
}

// The outline or inline effect of a Text Art object, drawn as thin
// polylines in the effect's colour (the paper colour when erasing).
void DrawTextOutline(CKrdDoc* document, int id, double width, int outside, COLORREF color,
    CViewPort* view, CDC* dc, int erase)
{
    auto* art = document ? dynamic_cast<CTextEntity*>(document->GetEntity(id)) : nullptr;
    if (!dc || !view || !g_contourBuilder || !(width > 0) || !art
        || art->GetTypeCode() != kTextArtType)
        return;
    const std::vector<std::vector<CPoint3D>>& contour
        = OutlineContour(document, *art, width, outside, view);
    CPen pen(PS_SOLID, 1, erase ? GetAppContext().GetPaperColor() : color);
    CPen* oldPen = dc->SelectObject(&pen);
    std::vector<POINT> device;
    for (const std::vector<CPoint3D>& line : contour) {
        if (line.size() < 2)
            continue;
        device.resize(line.size());
        view->WorldToDevicePoints(line.data(), device.data(), int(line.size()));
        dc->Polyline(device.data(), int(device.size()));
    }
    dc->SelectObject(oldPen);
}

const TextDrawers kDrawers = [] {
    TextDrawers drawers {};
    drawers.drawPlainText = DrawPlainText;
    drawers.drawNewText = DrawNewText;
    drawers.drawTextArtEffect = DrawTextArtEffect;
    drawers.drawTextArc = DrawTextArc;
    drawers.buildPlainTextRegion = BuildPlainTextRegion;
    drawers.explodeText = ExplodeText;
    drawers.drawTextOutline = DrawTextOutline;
    return drawers;
}();

const bool g_installed = (SetTextDrawers(&kDrawers), true);

} // namespace

void SetTextContourBuilder(TextContourBuilder builder)
{
    g_contourBuilder = builder;
}

TextContourBuilder GetTextContourBuilder()
{
    return g_contourBuilder;
}
