// CTextEntity: a text whose shape is steered by other entities, its members.
// The members are the text's control lines (curves, lines, Bezier curves,
// arcs or ellipses); they live in the document's id map like any entity but
// in no group, their type codes stored 100 above their kinds so that nothing
// draws them by type. The text entity owns them: deleting, cloning, moving,
// transforming and storing it does the same to them. The text itself is
// drawn by the text engine through the drawers below.
#pragma once

#include "entities/draw_entity.h"
#include "platform/gdi_objects.h"

#include <string>
#include <vector>

class CTextEntity;

// A member's type code is its kind's plus this.
inline constexpr int kMemberTypeOffset = 100;

// What draws texts: the text engine, and GDI text output for embedded
// drawing. The libraries that own them install them; a routine left null
// draws nothing.
struct TextDrawers {
    // A plain text (type 3) in its box, a text on an arc (22), with the
    // attributes (colour, font) of `attributes`.
    void (*drawPlainText)(CDC* dc, CViewPort* view, CKrdDoc* document, int id,
        CTextEntity& attributes, const CString& text, const CPoint3D* points, int count);
    void (*drawTextArc)(CDC* dc, CViewPort* view, CKrdDoc* document, int id,
        CTextEntity& attributes, const CString& text, const CPoint3D* points, int count);
    // A Text Art object (43) along the control lines of entity `id`; with
    // `shadow` its shadow copy. With a `region` the glyphs go into it
    // instead of the device context.
    void (*drawNewText)(CDC* dc, CViewPort* view, CKrdDoc* document, int id,
        CTextEntity& attributes, const CString& text, const CPoint3D* points, int count, int erase,
        int shadow, CRgn* region, float spacing);
    // Embedded drawing: an unskewed plain text, a text on an arc.
    void (*drawTextGdi)(CDC* dc, CViewPort* view, const CString& text, const CPoint3D* points,
        const CEntity& entity, int count);
    void (*drawTextArcGdi)(
        CDC* dc, CViewPort* view, const CString& text, const CPoint3D* points, int count);
    // An outline effect of a Text Art object's characters: `outside` 1 the
    // first (outer) outline, 0 the second, `width` wide in `color`.
    void (*drawTextOutline)(CKrdDoc* document, int id, double width, int outside, COLORREF color,
        CViewPort* view, CDC* dc, int erase);
    // The glyphs of a plain text (3) into `region`, in client coordinates
    // like every entity region.
    void (*buildPlainTextRegion)(CViewPort* view, CKrdDoc* document, int id,
        CTextEntity& attributes, const CString& text, const CPoint3D* points, int count,
        CRgn* region)
        = nullptr;
    // Explode: the outlines of text `id` (a text, an attribute or a Text
    // Art object) become entities of its document. 0 when the kind has no
    // outlines to give.
    int (*explodeText)(CKrdDoc* document, CViewPort* view, int id) = nullptr;
    // The 3-D effect (kinds 1 to 4) of a Text Art object, drawn behind where
    // its glyphs go; nothing of the glyphs themselves. `attributes` is a
    // full copy of the object's.
    void (*drawTextArtEffect)(CDC* dc, CViewPort* view, CKrdDoc* document, int id,
        CTextEntity& attributes, const CString& text, int erase, float spacing)
        = nullptr;
};
// Returns the drawers installed before; null uninstalls.
const TextDrawers* SetTextDrawers(const TextDrawers* drawers);
const TextDrawers* GetTextDrawers();

// The font suffix of an entity text: the byte 0x14, weight (3 digits),
// italic (1), character set (3), pitch and family (3), then the face name.
inline constexpr char kTextFontMark = 0x14;
// The longest text with its suffix.
inline constexpr int kMaxFontText = 254;
// Appends the suffix of `font` unless the text has one, first cutting the
// text (never inside a UTF-8 character) so that both fit in 254 bytes.
void EncodeTextFont(std::string& text, const LOGFONT& font);
// Cuts the text at its suffix and describes the font: the given height,
// the stored weight, italic and character set, pitch and family 4 whatever
// is stored, the face name cut to 31 bytes at a character boundary. A text
// without a suffix first gets the application's current font.
void DecodeTextFont(LOGFONT* font, std::string& text, int height);
// The font of a draw entity's text (height -1000), and a new suffix for it.
LOGFONT GetTextFont(const CDrawEntity& entity);
void SetTextFont(CDrawEntity& entity, const LOGFONT& font);

class CTextEntity : public CDrawEntity {
    DECLARE_SERIAL(CTextEntity)

public:
    explicit CTextEntity(CKrdDoc* document = nullptr);
    // Deletes every member that exists.
    ~CTextEntity() override;

    // The member list, in layout order; position 1 is its first entry.
    const std::vector<int>& GetMemberIDs() const { return m_memberIDs; }
    // The count the line thickness holds (integer part of thickness +
    // 0.05); 0 for a thickness that is no number or below 0.
    int GetMemberCount() const;
    // The positions loops run over: the member count, but never past the
    // list, so that a count beyond it names nothing.
    int GetMemberPositions() const;
    // The member id at a 1-based position; -1 for a position that is not
    // positive or is past the list.
    int GetChildID(int position) const;
    // The member entity there; null where GetChildID names none (never the
    // root group).
    CEntity* GetChildEntity(int position) const;
    int GetTextArtFlags() const { return m_textArtFlags; }
    void SetTextArtFlags(int flags) { m_textArtFlags = flags; }
    float GetCharacterSpacing() const { return m_characterSpacing; }
    void SetCharacterSpacing(float spacing) { m_characterSpacing = spacing; }

    // The first points of members 1 and 2; the origin for a missing one.
    void GetFirstChildFirstPoint(CPoint3D* point) const;
    void GetSecondChildFirstPoint(CPoint3D* point) const;
    // The distance in x and y between those two points.
    double GetHeight() const;
    int GetPointSize() const;
    // ceil((height / (unit * 0.722) - 0.01) * 72) in the document's unit.
    int HeightToPointSize(float height) const;

    // Clones both into the document as members 1 and 2 (the member count
    // becomes 2) and moves the clones by a non-zero offset.
    void AttachControlLines(CEntity* first, CEntity* second, const CPoint3D& offset);
    // New members 1 and 2 from clones of these (their type codes raised by
    // 100); the old ones leave the list, erased, kept for undo.
    void ReplaceControlLines(CEntity* first, CEntity* second);
    // Takes over another text entity's attributes, points and members 1
    // and 2 (cloned); its own members are deleted.
    CTextEntity* AssignFrom(CTextEntity& source);
    // CDrawEntity::CopyTo; with `full` also the flags and the spacing.
    using CDrawEntity::CopyTo;
    void CopyTo(CTextEntity* target, int full);

    // Virtual operations.
    void Serialize(CArchive& ar) override;
    void WriteImageMapArea(CStdioFile* file, int xOrigin, int yOrigin, CViewPort* view) override;
    // Forwarded to the member at position `part`.
    void SetPoints(const CPoint3D* points, int count, int start, int part) override;
    void CopyPointsFrom(int id) override;
    void SetLineStyle(signed char lineType, const LineStyleRecord* style, int keepThickness,
        int setFillWide, int fillWide) override;
    int IsClosed() override { return 1; }
    int HitTest(int x, int y) override;
    CRgn* BuildScreenRegion(CDC* dc, CViewPort* view) override;
    void Draw(CDC* dc, CViewPort* view, int erase, int noSelection) override;
    void DrawOutline(CDC* dc, CViewPort* view, int erase) override;
    void DrawPointHandles(CDC* dc, CViewPort* view) override;
    void DrawReferencePoints(CDC*, CViewPort*, int) override { }
    void Move(const CPoint3D& offset, int noOwnerUpdate) override;
    void MoveAndRedraw(const CPoint3D& offset, int noOwnerUpdate) override;
    int BuildFillRegion(CRgn* region, CViewPort* view) override;
    int HitTestHandles(const CPoint3D& devicePoint) override;
    void SetID(int id) override;
    void AddMember(int id) override;
    // The glyph region's box and the extents' device box, 2 wider, with the
    // rotated frame and the shadow. Invalidating and erasing go by it.
    void GetScreenRect(CRect* rect, CViewPort* view, int compute) override;
    void TransformPoints(const CMatrix4& matrix, BYTE recalcArgument, BYTE recalculate) override;
    void RecalcExtents(BYTE propagate, BYTE frame) override;
    int Duplicate(int ownerID) override;
    CEntity* CloneIntoDocument(int ownerID, CKrdDoc* document) override;
    CString GetName() override;

private:
    // The member at the position with its kind's type code while `call`
    // runs.
    template <class Call> void WithMemberKind(CEntity& member, Call&& call);
    void ReadMembers(CArchive& ar, int count);
    void DrawText(CDC* dc, CViewPort* view, int erase);
    void DrawTextArt(CDC* dc, CViewPort* view, int erase, CTextEntity& attributes,
        const CString& text, const std::vector<CPoint3D>& points);
    // The outline and inline effects its line-type band asks for, at the
    // distances `first` and `second`.
    void DrawOutlineEffects(CDC* dc, CViewPort* view, int erase, float first, float second);
    // A Text Art object's 3-D effect, under its glyphs.
    void DrawTextArtEffect(CDC* dc, CViewPort* view, int erase);

    std::vector<int> m_memberIDs;
    int m_textArtFlags = 0;
    float m_characterSpacing = 1.0f;
};

// The id of member `position` (from 1) of a Text Art object: an entry of a
// text entity's member list; a Text Art stored as a plain entity names the
// entities after its own, as many as its line thickness holds and exist.
// -1 for none.
int GetTextArtMemberID(const CKrdDoc& document, const CEntity& art, int position);
// The number of positions GetTextArtMemberID answers for.
int GetTextArtMemberCount(const CKrdDoc& document, const CEntity& art);
// The member entity there; null for none (never the root group).
CEntity* GetTextArtMember(const CKrdDoc& document, const CEntity& art, int position);
