// The automation value objects: the entity copy and its writes, and the
// Arc call's drawing parameters.
#include "scripting/automation/auto_objects.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/text_entity.h"
#include "text/kd_text.h"
#include "view/krd_view.h"

#include <array>
#include <string>

namespace {

constexpr char kFontMark = 0x14;
// The entity text is read through a buffer of this many characters.
constexpr int kTextBuffer = 260;
// A text entity is laid out again through a buffer of ten points.
constexpr int kTextPointBuffer = 10;

} // namespace

// The raw pointer is handed out only while the drawing's alive token exists. Callers ask again for
// each action instead of keeping the result.
CKrdDoc* CAutoEntity::GetDocument() const
{
    return m_documentAlive.expired() ? nullptr : m_document;
}

void CAutoEntity::SetDocument(CKrdDoc* document)
{
    m_document = document;
    // A weak reference, because a shared one would keep the token alive and a closed drawing would
    // still look open.
    m_documentAlive
        = document ? std::weak_ptr<int>(document->GetAutoProperties().alive) : std::weak_ptr<int>();
}

// The drawing and ID are set before the entity is looked up, so an id without an entity still
// leaves the object naming both, with its other members untouched.
void CAutoEntity::Fill(CKrdDoc& document, int id)
{
    SetDocument(&document);
    ID = id;
    CEntity* entity = document.GetEntity(id);
    if (!entity)
        return;
    LineThickness = entity->GetLineThickness();
    LineScale = entity->GetLineScale();
    group = entity->GetGroupKey();
    entityType = entity->GetTypeCode();
    nPoints = entity->GetPointCount();
    mark = entity->GetMark();
    LineType = entity->GetLineType();
    Color = std::int32_t(entity->GetColor());
    Layer = entity->GetLayer();

    std::array<char, kTextBuffer> buffer {};
    document.GetEntityTextToBuffer(buffer.data(), id, kTextBuffer);
    const std::string whole(buffer.data());
    // Splits the text at the first font mark: "AB", the mark and "xyz" give the Text "AB" and a
    // fontSpec of the mark and "xyz". Without a mark the whole string is Text and fontSpec is
    // empty.
    const std::size_t at = whole.find(kFontMark);
    Text = CString(whole.substr(0, at).c_str());
    fontSpec = at == std::string::npos ? CString() : CString(whole.substr(at).c_str());
}

void CAutoEntity::PutColor(std::int32_t value)
{
    Color = value;
    if (CKrdDoc* doc = GetDocument())
        doc->SetEntityColor(ID, COLORREF(value));
}

void CAutoEntity::PutLayer(short value)
{
    Layer = value;
    if (CKrdDoc* doc = GetDocument()) {
        // The drawing gets the low byte while the copy keeps the full value: 258 is stored here as
        // 258 and set on the entity as 2.
        doc->SetEntityLayer(ID, BYTE(value & 0xFF));
        doc->UpdateLayerUsage();
    }
}

void CAutoEntity::PutLineThickness(float value)
{
    LineThickness = value;
    if (CKrdDoc* doc = GetDocument())
        doc->SetEntityLineThickness(ID, double(value));
}

void CAutoEntity::PutLineScale(float value)
{
    LineScale = value;
    if (CKrdDoc* doc = GetDocument())
        doc->SetEntityLineScale(ID, double(value));
}

void CAutoEntity::PutLineType(short value)
{
    LineType = value;
    // The low byte is read as signed, so 200 reaches the entity as -56.
    if (CKrdDoc* doc = GetDocument())
        doc->SetEntityLineType(ID, static_cast<signed char>(value & 0xFF));
}

void CAutoEntity::PutText(const CString& value)
{
    Text = value;
    if (stringPtr == 0)
        return;
    CKrdDoc* doc = GetDocument();
    if (!doc)
        return;
    CEntity* entity = doc->GetEntity(ID);
    if (!entity)
        return;
    // Puts back the tail that Fill split off, so the layout sees the text together with its font
    // part.
    const CString text = Text + fontSpec;
    CViewPort* view = doc->GetActiveView();
    auto* krdView = dynamic_cast<CKrdView*>(view);
    if (krdView)
        krdView->RedrawEntity(ID, 1);

    // All the entity's points, as many as the buffer holds.
    std::array<CPoint3D, kTextPointBuffer> points {};
    int count = std::min<int>(entity->GetPointCount(), kTextPointBuffer);
    doc->GetEntityPointRange(ID, 0, points.data(), count);
    {
        // The inner block destroys the layout before the points are written back. MeasureText gets
        // the points and count by address, and what it leaves there is what SetEntityPoints
        // stores.
        CKdText layout(doc, view, text.GetString(), ID, dynamic_cast<CTextEntity*>(entity), 0, 1);
        layout.ParseFontSpec(-1000);
        layout.MeasureText(points.data(), &count, 0);
    }
    doc->SetEntityPoints(points.data(), count, ID, 0, 0);
    if (krdView)
        krdView->RedrawEntity(ID, 0);
}

void CAutoEntity::GetPoint(short index, CAutoPoint* point) const
{
    CKrdDoc* doc = GetDocument();
    // A null point, a closed drawing or an index outside the copy's nPoints leaves the client's
    // point as it was.
    if (!point || !doc || !IndexIsValid(index))
        return;
    CPoint3D at;
    doc->GetEntityPointRange(ID, index, &at, 1);
    // Stored coordinates are divided by the unit: 250 with a unit of 10 reads as 25. SetPoint
    // multiplies by the same unit, so the two undo each other.
    const double unit = doc->GetDrawingUnit();
    point->x = at.x / unit;
    point->y = at.y / unit;
}

void CAutoEntity::SetPoint(short index, const CAutoPoint* point)
{
    CKrdDoc* doc = GetDocument();
    if (!point || !doc || !IndexIsValid(index))
        return;
    const double unit = doc->GetDrawingUnit();
    CPoint3D at;
    at.x = point->x * unit;
    at.y = point->y * unit;
    // A client's point has no height, so writing one puts the entity's point at z 0.
    at.z = 0.0;
    doc->SetEntityPoints(&at, 1, ID, index, 0);
}

void CDrawParams::ApplyToArc(CAppContext& app)
{
    short mode = 0;
    // A member for which Take returns false leaves the application's setting as it is.
    if (createAs.Take(&mode))
        app.SetArcCreateAs(mode);
    double degrees = 0.0;
    if (angle.Take(&degrees))
        app.SetArcAngle(degrees);
}
