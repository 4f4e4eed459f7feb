// Applying a line style to a draw entity: switching the outline off and on,
// replacing a plain line by a smart line and back, and turning closed shapes
// into lines when they take a thickness or a pattern.
#include "entities/draw_entity.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/line_style.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <vector>

int GetLineStyleChange(int current, int next)
{
    if (next == kNoOutlineLineType && current != kNoOutlineLineType)
        return kHideOutline;
    if (current == kNoOutlineLineType && next != kNoOutlineLineType)
        return kShowOutline;
    if (current <= 0 && IsSmartLineType(next))
        return kPlainToSmart;
    if (IsSmartLineType(current) && next <= 0)
        return kSmartToPlain;
    return kCopyLineStyle;
}

void CDrawEntity::SetLineStyle(signed char lineType, const LineStyleRecord* style,
    int keepThickness, int setFillWide, int fillWide)
{
    if (m_typeCode == kClockType || !m_pDocument)
        return;
    const int a = lineType;
    const int kind = GetLineStyleChange(m_lineType, a);
    LineStyleRecord record = GetAppContext().GetCustomLineStyle(a);
    if (style && style->styleID >= kNoStyleRecord + 1)
        record = *style;
    CKrdDoc* document = m_pDocument;
    const double unit = document->GetDrawingUnit();
    const int firstNewID = document->GetNextEntityID();
    if (kind != kCopyLineStyle) {
        // The replacement takes the points as they are, however many.
        std::vector<CPoint3D> points(std::size_t(std::max<int>(m_pointCount, 0)) + 10);
        const int count = std::max(GetPoints(points.data(), m_pointCount, 0), 0);
        if (kind == kPlainToSmart) {
            // Made where a completed smart-line command would make it: the
            // document's smart line, with this entity's attributes.
            CDrawEntity params(document);
            params.CopyTemplateFrom(*this);
            params.SetLineType(lineType);
            params.SetPointCount(short(count));
            document->AddSmartLineEntity(&params, points.data());
        } else if (kind == kSmartToPlain) {
            document->AddEntity(m_typeCode, points.data(), count, "");
        } else {
            m_lineType = kind == kHideOutline ? kNoOutlineLineType : lineType;
            InvalidateInViews(nullptr, 1);
        }
    } else {
        m_lineType = lineType;
        if (!keepThickness)
            m_lineThickness = float(a <= 0 ? record.lineThickness * unit : record.lineThickness);
        m_lineScale = float(record.lineScale);
        if (IsSmartLineType(a)) {
            m_color = record.color;
            SetFillColor(record.color, 0);
            SetLineStyleValue(record.backgroundColor, 0);
            SetLineStyleValue(record.foregroundColor, 1);
        }
        if (setFillWide)
            SetWideLineFill(fillWide ? 1 : 0);
        // A ready-made shape cannot draw a thickness or a pattern itself, so
        // it becomes lines; a sketch (type 8), closed or not, never does.
        if (!(IsClosedShapeType(*this) && m_typeCode != kSketchType
                && (m_lineThickness > 0.0f || (a != 0 && a != kNoOutlineLineType)))) {
            InvalidateInViews(nullptr, 1);
            return;
        }
        ConvertToLines();
    }
    if (document->GetNextEntityID() == firstNewID)
        return;
    Erase(1);
    CEntity* created = document->GetEntity(document->GetNextEntityID() - 1);
    if (!created)
        return;
    created->SetLineType(lineType);
    created->SetLineThickness(float(a <= 0 ? record.lineThickness * unit : record.lineThickness));
    created->SetLineScale(float(record.lineScale));
    auto* line = dynamic_cast<CDrawEntity*>(created);
    if (IsSmartLineType(a)) {
        created->SetColor(record.color);
        if (line) {
            line->SetLineStyleValue(record.backgroundColor, 0);
            line->SetLineStyleValue(record.foregroundColor, 1);
        }
    }
    if (setFillWide && line)
        line->SetWideLineFill(fillWide ? 1 : 0);
    created->Select(0);
    created->RecalcExtents(1, 0);
    CPoint3D box[2];
    created->CopyExtents(box);
    InvalidateInViews(box, 1);
}
