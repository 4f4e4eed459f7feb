// CKrdDoc: Pick Up Formatting and Apply Formatting. The picked-up
// attributes are kept as values by the document, so that picking up leaves
// nothing in the drawing.
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "entities/text_entity.h"

// Carries formatting from one entity to others through a value copy held in m_pickedFormatting.
// Picking up reads the first selected entity; applying writes the stored values to the marked
// entities that its walk reaches, and can be repeated because the copy is kept. The drawing and
// text flags record what kind of source it was, so that values specific to a kind reach only
// targets of the same kind.
struct PickedFormatting {
    COLORREF color = 0;
    float lineThickness = 0.0f;
    float lineScale = 0.0f;
    signed char lineType = 0;
    BYTE fillKind = 0;
    CString fillName;
    int shadowStyle = 0;
    COLORREF shadowColor = 0;
    DWORD drawingValues[2] = { 0, 0 };
    // Those of a drawing entity only.
    bool drawing = false;
    // Meaningful only while drawing is true; otherwise these are just the defaults and must not be
    // applied.
    COLORREF fillColors[2] = { 0, 0 };
    BYTE patternByte = 0;
    // Those of a text only.
    bool text = false;
    LOGFONT font {};
};

namespace {

constexpr BYTE kSelected = 1;

} // namespace

int CKrdDoc::PickUpFormatting()
{
    CEntity* source = HasSelection() ? GetFirstSelectedEntity() : nullptr;
    // With no source the function leaves before touching m_pickedFormatting, so formatting picked
    // up earlier remains usable.
    if (!source)
        return 0;
    auto picked = std::make_shared<PickedFormatting>();
    picked->color = source->GetColor();
    picked->lineThickness = source->GetLineThickness();
    picked->lineScale = source->GetLineScale();
    picked->lineType = source->GetLineType();
    picked->fillKind = source->GetFillKind();
    picked->fillName = source->GetFillName();
    picked->shadowStyle = source->GetShadowStyle();
    picked->shadowColor = source->GetShadowColor();
    picked->drawingValues[0] = source->GetReservedWord(0);
    picked->drawingValues[1] = source->GetReservedWord(1);
    if (auto* drawing = dynamic_cast<CDrawEntity*>(source)) {
        picked->drawing = true;
        picked->fillColors[0] = drawing->GetFillColor(0);
        picked->fillColors[1] = drawing->GetFillColor(1);
        picked->patternByte = drawing->GetWideLineFill();
        if (dynamic_cast<CTextEntity*>(source)) {
            picked->text = true;
            picked->font = GetTextFont(*drawing);
        }
    }
    // Stored only after every value has been read, replacing the previous pick as a whole.
    m_pickedFormatting = std::move(picked);
    return 1;
}

int CKrdDoc::ApplyFormatting()
{
    if (!m_pickedFormatting)
        return 0;
    const PickedFormatting& picked = *m_pickedFormatting;
    std::vector<CEntity*> targets;
    {
        // The targets are gathered first and the walk ends with this block, so no entity is
        // changed while the walk is under way.
        CEntityWalker walk(this, m_rootGroup.get(), FALSE, kWalkSkipClosedGroups, nullptr);
        while (CEntity* entity = NextWalkEntity())
            if (entity->GetMark() & kSelected)
                targets.push_back(entity);
    }
    for (CEntity* target : targets) {
        target->SetColor(picked.color);
        target->SetLineThickness(picked.lineThickness);
        target->SetLineScale(picked.lineScale);
        target->SetLineType(picked.lineType);
        target->SetFill(picked.fillName, picked.fillKind);
        target->SetShadowStyle(picked.shadowStyle);
        target->SetShadowColor(picked.shadowColor);
        target->SetReservedWords(picked.drawingValues[0], picked.drawingValues[1]);
        // Both sides must be drawing entities. Without the test of picked.drawing, a source of
        // another kind would overwrite the target's fill colours with zeros.
        if (auto* drawing = dynamic_cast<CDrawEntity*>(target); drawing && picked.drawing) {
            drawing->SetFillColor(picked.fillColors[0], 0);
            drawing->SetFillColor(picked.fillColors[1], 1);
            drawing->SetWideLineFill(picked.patternByte);
            // A text applied to a line passes on its fill colours but not its font, and a line
            // applied to a text leaves the text's font alone.
            if (picked.text && dynamic_cast<CTextEntity*>(target))
                SetTextFont(*drawing, picked.font);
        }
        // Comes after all the setters, the font included, so that the extents are computed from
        // the final attributes before the views are invalidated.
        target->RecalcExtents(1, 0);
        target->InvalidateInViews(nullptr, 1);
    }
    RefreshSelectionHandles();
    // The result is 1 even if no marked entity was found; 0 means only that nothing had been
    // picked up.
    return 1;
}
