// The text size and font commands: Decrease size, Increase size and the
// size command of the format bar scale the selected text, the font command
// gives it the application's current font. A text entity is a Text Art
// object (type 43) steered by its members, its control lines.
#include "commands/exec/krd_cmd_exec.h"

#include "commands/exec/exec_handle_matrices.h"
#include "context/app_context.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/text_entity.h"
#include "geometry/matrix4.h"
#include "geometry/shape_boxes.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr WORD kDecreaseSizeCommand = 10791;
constexpr WORD kIncreaseSizeCommand = 10792;
constexpr WORD kTextScaleCommand = 10796;

// A text keeps its font after this character.
constexpr char kFontMark = 20;
// The longest stored text, its font description included.
constexpr std::size_t kMaxTextBytes = 254;

// The point the size commands scale about: the first point of the second
// member. A text with fewer members keeps the first point of its first
// member, or of its own, in place.
CPoint3D ScaleCentre(CKrdDoc& doc, const CEntity& text)
{
    const int members = GetTextArtMemberCount(doc, text);
    for (int position = std::min(members, 2); position >= 1; --position) {
        const CEntity* member = GetTextArtMember(doc, text, position);
        if (member && member->GetPointCount() > 0) {
            CPoint3D first;
            member->GetPoints(&first, 1, 0);
            return first;
        }
    }
    CPoint3D first;
    if (text.GetPointCount() > 0)
        doc.GetEntityPoints(text.GetID(), 0, 1, &first);
    return first;
}

// The text cut to at most `bytes`, never inside a UTF-8 character.
std::string CutText(const std::string& text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace

std::string CKrdCmdExec::EncodeTextFont(const std::string& text, const LOGFONT& font)
{
    const std::size_t mark = text.find(kFontMark);
    const std::string plain = mark == std::string::npos ? text : text.substr(0, mark);
    std::string face(font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName));
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d%d%03d%03d", std::clamp(int(font.lfWeight), 0, 999),
        font.lfItalic ? 1 : 0, int(font.lfCharSet), int(font.lfPitchAndFamily));
    const std::string suffix = std::string(1, kFontMark) + digits + face;
    if (suffix.size() >= kMaxTextBytes)
        return CutText(plain, kMaxTextBytes);
    return CutText(plain, kMaxTextBytes - suffix.size()) + suffix;
}

CEntity* CKrdCmdExec::FindSelectedText() const
{
    if (!m_document)
        return nullptr;
    CEntityWalker walk(m_document, m_document->GetRootGroup(), FALSE, 0, nullptr);
    while (CEntity* entity = m_document->NextWalkEntity()) {
        if (entity->GetMark() == 1 && entity->GetTypeCode() == kTextArtType)
            return entity;
    }
    return nullptr;
}

int CKrdCmdExec::ResizeSelectedText(WORD command)
{
    if (!m_document)
        return 1;
    CKrdDoc& doc = *m_document;
    CEntity* text = FindSelectedText();
    if (!text)
        return 1;
    if (command != kDecreaseSizeCommand && command != kIncreaseSizeCommand
        && command != kTextScaleCommand)
        return 1;
    // A scale that is no number or not above 0 would collapse or mirror the
    // text: the text stays as it is.
    const double factor = GetAppContext().GetTextScale();
    if (command == kTextScaleCommand && (!std::isfinite(factor) || factor <= 0.0))
        return 1;

    const int id = text->GetID();
    const int members = GetTextArtMemberCount(doc, *text);
    // The handle commands' matrix: equal factors about the centre, z kept.
    const CMatrix4 matrix
        = ResizeHandleMatrix(command, doc, doc.GetActiveView(), ScaleCentre(doc, *text));
    SaveForUndo(id);
    text->InvalidateInViews(nullptr, 0);
    // A text entity scales its members with itself, and its undo copy keeps
    // theirs; a Text Art stored plain has them scaled one by one.
    const bool owned = text->IsKindOf(RUNTIME_CLASS(CTextEntity));
    for (int position = 1; !owned && position <= members; ++position) {
        CEntity* entity = GetTextArtMember(doc, *text, position);
        if (!entity)
            continue;
        SaveForUndo(entity->GetID());
        entity->InvalidateInViews(nullptr, 0);
        entity->TransformPoints(matrix, 1, 1);
        entity->InvalidateInViews(nullptr, 1);
    }
    text->TransformPoints(matrix, 1, 1);
    text->CenterReferencePoint();
    text->InvalidateRegionCache();
    doc.RefreshSelectionHandles();
    if (m_handles)
        TransformPointInPlace(&m_handles->points[0], matrix);
    text->InvalidateInViews(nullptr, 1);
    doc.SetModifiedFlag(TRUE);
    doc.OnSelectionChanged(1, nullptr);
    return 1;
}

int CKrdCmdExec::ApplyCurrentFont(WORD command, const CPoint3D* points, int count)
{
    (void)command, (void)points, (void)count;
    CEntity* text = FindSelectedText();
    if (!text)
        return 1;
    CKrdDoc& doc = *m_document;
    const int id = text->GetID();
    LOGFONT font {};
    GetAppContext().GetCurrentFont(font);
    CString stored;
    doc.GetEntityText(stored, id);
    const std::string encoded = EncodeTextFont(stored.GetString(), font);
    if (encoded != stored.GetString()) {
        SaveForUndo(id);
        doc.SetEntityText(encoded.c_str(), id);
        doc.SetModifiedFlag(TRUE);
    }
    if (CEntity* changed = doc.GetEntity(id)) {
        changed->InvalidateRegionCache();
        changed->InvalidateInViews(nullptr, 1);
    }
    doc.RefreshSelectionHandles();
    doc.OnSelectionChanged(0x81, nullptr);
    return 1;
}
