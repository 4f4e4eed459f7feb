// CEntity: the base of every drawing object. It holds what all kinds share:
// identity and ownership in a document, drawing attributes, the defining
// points, 3-D extents, a reference point and angle, and the virtual
// operations through which the rest of the program reaches every kind.
#pragma once

#include "geometry/point3d.h"
#include "platform/cstring.h"
#include "platform/object.h"
#include "platform/types.h"

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CDC;
class CGroup;
class CKrdDoc;
class CViewPort;
class CMatrix4;
class CRect;
class CDibSection;
class CRgn;
class CStdioFile;
struct LineStyleRecord;

// The id of an entity no document has registered yet.
inline constexpr int kUnassignedEntityID = -999;
// The arrowhead style that draws no arrowhead.
inline constexpr short kNoArrowhead = 6;
// Corners of the inverted box that stands for "no extents yet".
inline constexpr double kNoExtents = 1e10;

// The parameters of fill kind 2 (a gradient), in stored order.
struct CFillEffect {
    int gradientStyle = 0; // 6 angled, 7 radial, others directional
    int colorMode = 0; // 0 one colour shaded, 1 two colours, 2 preset
    COLORREF firstColor = 0;
    COLORREF secondColor = 0;
    int preset = 0;
    int variant = -1;
    int shade = 0; // 0..100, 50 leaves the second colour as it is
    int angle = 0; // gradient style 6 only
    float radialX = 0.5f; // gradient style 7 only
    float radialY = 0.5f;
    int radialParameter = 0;
};

// Widens the box so that it holds the point. Each coordinate is tested
// against the maximum and the minimum separately, so the first point added
// to an inverted box sets both corners.
void ExtendBoxByPoint(CPoint3D& minimum, CPoint3D& maximum, double x, double y, double z);

// Wide-line outlines (entity_wide_outline.cpp). Each first drops, from
// `points` itself, every point equal in x and y to the one kept before it;
// a polyline whose first and last points then match is closed. Outputs are
// replaced; fewer than two distinct points give an empty one.
// The closed outline of the band `width` wide: the left side, the right side
// backwards, and the first point again.
void BuildWidePolylineOutline(
    CPoint3D* points, int count, double width, std::vector<CPoint3D>& outline, int* outCount);
// One side of that band, both running in the direction of the polyline.
void OffsetPolylineLeft(
    CPoint3D* points, int count, double width, std::vector<CPoint3D>& side, int* outCount);
void OffsetPolylineRight(
    CPoint3D* points, int count, double width, std::vector<CPoint3D>& side, int* outCount);
// Replaces points[0 .. *count) with the closed polygon grown outwards by
// width / 2 (counter-clockwise); fewer than two distinct points leave both
// as they were.
void OffsetClosedPolygon(std::vector<CPoint3D>& points, int* count, double width);

// Half the band width of a smart line of `type` drawn at `scale` in the
// document's drawing unit: 0.75 of the pattern height, all of it for Pulse.
double GetSmartLineHalfWidth(const CKrdDoc* document, int type, double scale);

// 1 when the text parses as a URL; otherwise "http://" is put in front of
// it and the result says whether that parses.
int NormalizeHyperlink(CString& text);
// The file a picture fill names: the texture folder beside the program and
// the fill name. Empty for a name that would leave the folder.
CString GetTexturePicturePath(const CString& fillName);

// The members every drawing pass reads come first in the member list, in
// the first 128 bytes. The class is not aligned to a cache line: aligned
// allocation costs about 76 bytes an entity, and the walk fetches those
// bytes ahead of the drawing anyway.
class CEntity : public CObject {
    DECLARE_DYNAMIC(CEntity)

public:
    static constexpr int kPatternNameSize = 20;

    // A null document means the main frame's current document.
    explicit CEntity(CKrdDoc* document = nullptr);
    // Detaches the entity from its owner group and the id map.
    ~CEntity() override;
    CEntity(const CEntity&) = delete;
    CEntity& operator=(const CEntity&) = delete;

    // The virtual operations every kind answers, in their fixed order.

    // The CEntity part of the archive; every class's Serialize calls it
    // first, and loading classes fetch the object's schema before.
    void Serialize(CArchive& ar) override = 0;
    virtual int IsRegionCurrent(CViewPort* view);
    virtual void WriteImageMapArea(CStdioFile* file, int xOrigin, int yOrigin, CViewPort* view);
    virtual void DrawShadow(CDC* dc, CViewPort* view, int erase);
    // 1 when the absolute angle is at least 1e-6.
    virtual int HasAngle() const;
    virtual void SetReferencePoint(const CPoint3D& point);
    // Writes x, y and z of `count` points from `start` on; the array is never
    // grown. `part` selects a member in text entities.
    virtual void SetPoints(const CPoint3D* points, int count, int start, int part = 0);
    // Takes point count, points, type code and arrowhead size of entity `id`.
    virtual void CopyPointsFrom(int id);
    // Takes fill kind, line type, colour, line thickness and shadow style;
    // a null source means the undo copy.
    virtual void CopyAttributesFrom(CEntity* source);
    virtual void SetLineStyle(signed char lineType, const LineStyleRecord* style, int keepThickness,
        int setFillWide, int fillWide);
    virtual int IsClosed();
    virtual int HitTest(int x, int y);
    virtual CRgn* BuildScreenRegion(CDC* dc, CViewPort* view);
    virtual void Draw(CDC* dc, CViewPort* view, int erase, int noSelection) = 0;
    virtual void DrawOutline(CDC* dc, CViewPort* view, int erase) = 0;
    virtual void UpdateScreenFrame(CViewPort* view);
    virtual void DrawSelection(CDC* dc, CViewPort* view);
    virtual void DrawPointHandles(CDC* dc, CViewPort* view);
    virtual void DrawReferencePoints(CDC* dc, CViewPort* view, int flag) = 0;
    // Translates by x, y, z of the offset; unless `noOwnerUpdate` is set the
    // owner group then recalculates its extents.
    virtual void Move(const CPoint3D& offset, int noOwnerUpdate);
    virtual void MoveAndRedraw(const CPoint3D& offset, int noOwnerUpdate);
    virtual int BuildFillRegion(CRgn* region, CViewPort* view);
    virtual int HitTestHandles(const CPoint3D& devicePoint);
    virtual void SetShadeMode(short mode, COLORREF color);
    virtual void SetID(int id);
    virtual void AddMember(int id);
    // `box` is null or two world points.
    virtual void InvalidateInViews(const CPoint3D* box, int update);
    virtual void GetScreenRect(CRect* rect, CViewPort* view, int compute);
    virtual void EraseFromViews();
    virtual void SetMark(BYTE mark);
    virtual void SetFillKind(BYTE kind);
    // Every point and the reference point as (x, y, z, 1) times the matrix;
    // with `recalculate` set, RecalcExtents(recalcArgument, 0) follows.
    virtual void TransformPoints(const CMatrix4& matrix, BYTE recalcArgument, BYTE recalculate);
    virtual void SetPartColor(COLORREF color, int part);
    virtual void SetColor(COLORREF color);
    virtual void SetAngle(double angle);
    virtual void RecalcExtents(BYTE propagate, BYTE frame);
    // Makes the undo copy under the owner group; the copy's id, 0 for none.
    virtual int Duplicate(int ownerID);
    virtual CEntity* CloneIntoDocument(int ownerID, CKrdDoc* document);
    // The name; an unnamed entity's is built from its kind and its current
    // id ("Entity %d") each time, and never stored.
    virtual CString GetName();
    // Copies the entity's text; `length` holds the room and receives the count.
    virtual void GetText(int* length, char* buffer);
    virtual void Delete();

    // Identity and ownership.
    CKrdDoc* GetDocument() const { return m_pDocument; }
    void SetDocument(CKrdDoc* document) { m_pDocument = document; }
    int GetID() const { return m_id; }
    int GetOwnerID() const { return m_ownerID; }
    void SetOwnerID(int id) { m_ownerID = id; }
    // The entity named by the owner group id when it is a group.
    CGroup* GetOwnerGroup() const;
    // The entity named by the undo copy id; null when there is none.
    CEntity* GetUndoCopy() const;
    int GetUndoCopyID() const { return m_undoCopyID; }
    void SetUndoCopyID(int id) { m_undoCopyID = id; }
    BOOL IsErased() const { return m_erased; }
    // Tells the document that what the entity's screen rectangle is made of
    // (extents, angle, frame, shadow, arrowheads) may have changed, so that
    // its spatial index looks at the entity again. The flag says the document
    // has been told since it last looked.
    void NoteExtentsChanged();
    bool IsIndexStale() const { return m_indexStale; }
    void SetIndexStale(bool stale) { m_indexStale = stale; }
    // Erasing and bringing back tell the spatial index too: an erased
    // entity is a candidate of none of its questions.
    void SetErased(BOOL erased)
    {
        const BOOL value = erased ? TRUE : FALSE;
        if (value == m_erased)
            return;
        BeforeWalkedChange();
        m_erased = value;
        NoteExtentsChanged();
    }
    // The document's walks read the member lists, the erased flags and the
    // id map as they go: whatever is about to change one of them calls this
    // first, so that every walk in progress takes what it has left to visit
    // as it was (CKrdDoc::SettleWalksInPlace).
    static void BeforeWalkedChange()
    {
        if (s_walksInPlace > 0)
            SettleWalksInPlace();
    }
    // The number of walks reading in place; kept by the document.
    static int s_walksInPlace;
    BYTE GetJournalState() const { return m_journalState; }
    void SetJournalState(BYTE state) { m_journalState = state; }
    BOOL IsUndoRecorded() const { return m_undoRecorded; }
    void SetUndoRecorded(BOOL recorded) { m_undoRecorded = recorded ? TRUE : FALSE; }

    // Attributes.
    void SetName(const char* name) { m_name = name; }
    // The name as set or stored, which GetName of a kind may build afresh.
    const CString& GetStoredName() const { return m_name; }
    COLORREF GetColor() const { return m_color; }
    float GetLineThickness() const { return m_lineThickness; }
    void SetLineThickness(float thickness) { m_lineThickness = thickness; }
    float GetLineScale() const { return m_lineScale; }
    void SetLineScale(float scale) { m_lineScale = scale; }
    short GetGroupKey() const { return m_groupKey; }
    void SetGroupKey(short key) { m_groupKey = key; }
    short GetStartArrowhead() const { return m_startArrowhead; }
    short GetEndArrowhead() const { return m_endArrowhead; }
    void SetArrowheads(short start, short end)
    {
        m_startArrowhead = start;
        m_endArrowhead = end;
        NoteExtentsChanged();
    }
    double GetArrowheadSize() const { return m_arrowheadSize; }
    void SetArrowheadSize(double size)
    {
        m_arrowheadSize = size;
        NoteExtentsChanged();
    }
    BYTE GetTypeCode() const { return m_typeCode; }
    void SetTypeCode(BYTE code)
    {
        if (code != m_typeCode)
            BeforeWalkedChange();
        m_typeCode = code;
    }
    BYTE GetLayer() const { return m_layer; }
    void SetLayer(BYTE layer) { m_layer = layer; }
    BYTE GetMark() const { return m_mark; }
    signed char GetLineType() const { return m_lineType; }
    void SetLineType(signed char lineType) { m_lineType = lineType; }
    BYTE GetFillKind() const { return m_fillKind; }
    const CString& GetFillName() const { return m_fillName; }
    void SetFill(const char* name, BYTE kind);
    // Fill kind 2, 101 or 102.
    BOOL HasFillEffect() const;
    DWORD GetReservedWord(int index) const { return m_reserved[index & 1]; }
    void SetReservedWords(DWORD first, DWORD second)
    {
        m_reserved[0] = first;
        m_reserved[1] = second;
    }
    const CFillEffect& GetFillEffect() const { return m_fill; }
    void SetFillAttributes(COLORREF firstColor, COLORREF secondColor, int colorMode,
        int gradientStyle, int variant, int shade, int preset, int angle, float radialX,
        float radialY, int radialParameter);
    const CString& GetHyperlink() const { return m_hyperlink; }
    void SetHyperlink(const char* link) { m_hyperlink = link; }
    int GetShadowStyle() const { return m_shadowStyle; }
    void SetShadowStyle(int style)
    {
        m_shadowStyle = style;
        NoteExtentsChanged();
    }
    COLORREF GetShadowColor() const { return m_shadowColor; }
    void SetShadowColor(COLORREF color) { m_shadowColor = color; }
    int GetShadowOffset() const { return m_shadowOffset; }
    int GetShadowSoftness() const { return m_shadowSoftness; }
    // Both in percent of the region's height.
    void SetShadowOffset(int offset) { m_shadowOffset = offset; }
    void SetShadowSoftness(int softness) { m_shadowSoftness = softness; }
    BOOL IsInProgress() const { return m_inProgress; }
    BOOL IsRegionValid() const { return m_regionValid; }

    // Line width. Line type 99 is never wide; smart lines always are, other
    // lines when their thickness spans 2 device units in the view.
    BOOL IsWideLine(CViewPort* view) const;
    // The smart line's pattern half width, else half the line thickness.
    double GetHalfLineWidth() const;

    // The cached screen region, null until one is built.
    CRgn* GetScreenRegion() const { return m_region.get(); }
    // The cached region when it is current in the view, else a new one.
    CRgn* MakeRegionCurrent(CViewPort* view);
    void InvalidateRegionCache() { m_regionValid = FALSE; }

    // Fills, shadows and hyperlinks (entity_fills.cpp). Gradients are
    // rendered over the region's box (tile by tile when it is large or only
    // partly visible); pictures tile from the texture folder.
    void ExcludeRegionFromClip(CDC* dc, CViewPort* view);
    // Fill kinds 2, 101 and 102 only.
    void DrawFill(CDC* dc, CViewPort* view, int erase);
    void DrawPictureFill(CDC* dc, CViewPort* view, int erase);
    void DrawFillEffect(CDC* dc, CViewPort* view, int erase);
    // With `bounds` only the shadow's box is computed and nothing is drawn;
    // a null `dc` draws nothing either. Blurred shadows are blended onto
    // what the context holds.
    void RenderShadow(CDC* dc, CViewPort* view, int erase, CRect* bounds);
    // The shadow region of the current screen region with fixed offsets
    // (4 pixels for styles 1 and 4, 20 down for style 5); 0 for style 0.
    int BuildShadowRegion(CRect* bounds, CRgn* region);
    // The hyperlink names a file (a file: URL).
    int IsFileHyperlink() const;
    // A file hyperlink's file name (at most 260 characters), else the link.
    CString GetHyperlinkTarget() const;
    // Copies the file the hyperlink names to `destination`, which must not
    // exist yet; 1 on success.
    int CopyHyperlinkFile(const char* destination) const;

    // Points. The point count is a field of its own: readers never go past
    // the array, and points the array lacks read and store as zero.
    short GetPointCount() const { return m_pointCount; }
    void SetPointCount(short count) { m_pointCount = count; }
    // Where the points are kept (null for none), for a walk that fetches
    // ahead what the drawing will read.
    const CPoint3D* GetPointStorage() const { return m_points.data(); }
    // Writes the count of points copied, then x, y, z of each (the fourth
    // double of the caller's records is left alone).
    void GetAllPoints(CPoint3D* points, int* count) const;
    // Copies x, y, z of points start .. start + count - 1; returns start + count.
    int GetPoints(CPoint3D* points, int count, int start) const;
    // A new array of `count` zeroed points holding x, y, z of these; the
    // caller sets the point count.
    void ReplacePoints(const CPoint3D* points, int count);

    // The selection frame (entity_selection.cpp). Frame codes: 0 none, 1 the
    // move position, 7 to 14 the corners and edge midpoints from corner 0
    // round; HitTestHandles adds 1 for a point inside the frame box.
    const CPoint* GetScreenFrame() const { return m_deviceFrame; }
    // The frame's world corners, point 4 closing; with `count` 5 or more also
    // the edge midpoints as points 5 to 8 (nine points in all).
    void GetSelectionFrame(CViewPort* view, CPoint3D* points, int count);
    void DrawFrameHandles(const CPoint* corners, CDC* dc, CViewPort* view);
    int HandleAtPoint(const CPoint3D& devicePoint, CViewPort* view);
    // The document's frame-handle test of a selected entity.
    int HitTestWorld(const CPoint3D& devicePoint) { return HitTestHandles(devicePoint); }
    // The device point lies within half the line width of the outline.
    int HitTestWideLine(const CPoint3D& devicePoint, CViewPort* view);
    // Picks within the tolerance (half the width for wide lines); `point`
    // goes in as device and comes out as world coordinates.
    int HitTestDistance(CViewPort* view, CPoint3D& point, double* distance, double tolerance);
    BOOL HasArrowheads() const;
    // The closed outline of the line drawn at its full width (the
    // tessellated points widened by twice GetHalfLineWidth); *count 0 when
    // it has fewer than two distinct points. *secondCount is always 0.
    // (entity_wide_outline.cpp)
    void GetWideLineOutline(
        std::vector<CPoint3D>& points, int* count, int* secondCount, CViewPort* view);
    // The Slant arrows across the middle of each edge of the world selection
    // frame, drawn with the current pen.
    void DrawSlantMarkers(CDC* dc, CViewPort* view);

    // The centre of the entity's outline: the area centroid of its tessellated
    // outline, the midpoint of two points, or the point itself; a shaded solid
    // answers its reference point. z is 0.
    void GetCenterOfGravity(CPoint3D* centre, CViewPort* view) const;

    // Reference point, angle and frame box.
    const CPoint3D& GetReferencePoint() const { return m_referencePoint; }
    double GetAngle() const { return m_angle; }
    void GetFrameBox(CPoint3D& minimum, CPoint3D& maximum) const;
    void SetFrameBox(const CPoint3D& minimum, const CPoint3D& maximum);

    // Extents.
    void GetExtents(CPoint3D& minimum, CPoint3D& maximum) const;
    void SetExtents(const CPoint3D& minimum, const CPoint3D& maximum);
    void CopyExtents(CPoint3D* box) const;
    void CopyExtentsFrom(int id);
    void ExtendExtents(const CPoint3D& point);
    // The xy extents widened by the tolerance hold the point; z is ignored.
    BOOL ExtentsContainPoint(double x, double y, double tolerance) const;
    // Recalculates the extents and puts the reference point at their centre.
    void CenterReferencePoint();

    // Copies the attributes every kind shares (type code, colour, line
    // settings, group key, arrowheads, point count, layer, fill kind,
    // reserved words) and clears the target's flag byte; with `full` also
    // name, fill name, points, extents, angle, frame box, reference point and
    // fill effect.
    void CopyTo(CEntity* target, int full);

    // Selection and erasure.
    void Select(int mode);
    void Erase(int journal);

    // Layers and kinds.
    BOOL IsOnVisibleLayer() const;
    BOOL IsOnEditableLayer() const;
    BOOL IsLocked() const;
    BOOL IsPointEditable() const;
    BOOL IsCookieCut() const;
    BOOL IsInCookieCut() const;
    int GetGroupOwnsMembers() const;

    // The schema of the entity object being loaded, shared by all entity
    // classes; -1 until an entity has been loaded.
    static int GetLoadingSchema() { return s_loadingSchema; }
    // The id stored with the first entity read since the last call, which
    // forgets it: the object a reader asked for (what an entity reads inside
    // its record comes after its own fields); none when nothing was read.
    static std::optional<int> TakeStoredId() { return std::exchange(s_storedId, std::nullopt); }

protected:
    // Run first by the Serialize of each root class when loading.
    static void TakeObjectSchema(CArchive& ar);
    // A member or copy by id; ids of 0 and below name none.
    CEntity* FindOther(int id) const;
    const CPoint3D& PointAt(int index) const;
    void SetInvertedExtents();
    // The region object, made on first use.
    CRgn& EnsureRegion();
    // One image-map area line; links other than http, https, mailto and
    // relative names are not written, and the link is escaped for HTML.
    static void WriteImageMapLine(
        CStdioFile* file, const char* shape, const CString& coords, const CString& link);
    // Marks the region as built for the view at its current zoom and paint
    // origin.
    void RecordRegionCache(CViewPort* view);
    // Tells the document when the mark holds a selection bit (after every
    // change of the mark): its selection walks keep to the marked entities.
    void NoteMarked(BYTE before = 0) const;

    // The group whose transform takes this entity to the device: the owner,
    // or the entity itself when it is a group owning its members.
    CGroup* GetTransformGroup();
    CPoint3D ReferencePointOnDevice(CViewPort* view);

    // What the walk, the clip test and the drawing of a line read for every
    // entity comes first, in the first two cache lines (the vtable pointer
    // included); the rest follows. A test checks the offsets.
    CKrdDoc* m_pDocument;
    int m_id = kUnassignedEntityID;
    int m_ownerID = 0;
    BOOL m_erased = FALSE;
    COLORREF m_color = 0;
    float m_lineThickness = 0.0f;
    float m_lineScale = 0.0f;
    int m_shadowStyle = 0;
    BOOL m_inProgress = FALSE;
    BOOL m_regionValid = FALSE;
    short m_pointCount = 0;
    short m_startArrowhead = kNoArrowhead;
    short m_endArrowhead = kNoArrowhead;
    BYTE m_typeCode = 0;
    BYTE m_layer = 0;
    BYTE m_mark = 0;
    signed char m_lineType = 0;
    BYTE m_fillKind = 0;
    // CDrawEntity's 3-D effect kind and pattern name (whose first byte is the
    // wide-line fill flag), kept here so that its drawing finds them beside
    // the rest.
    BYTE m_effectKind = 0;
    std::vector<CPoint3D> m_points;
    double m_angle = 0.0;
    double m_arrowheadSize = 0.0;
    bool m_indexStale = false;
    BYTE m_journalState = 0;
    std::array<char, kPatternNameSize> m_patternName {};

    // The screen region's cache (a closed entity's clip test reads it).
    CViewPort* m_regionView = nullptr;
    double m_regionZoom = 0.0;
    CPoint m_regionOrigin;
    std::unique_ptr<CRgn> m_region;
    // The gradient rendered whole at the region box's size, kept until the
    // fill attributes change or the box takes another size.
    std::unique_ptr<CDibSection> m_fillImage;

    CString m_name;
    short m_groupKey = 0;
    CString m_fillName;
    DWORD m_reserved[2] = { 0, 0 };
    CFillEffect m_fill;
    CString m_hyperlink;
    COLORREF m_shadowColor = 0x02C0C0C0;
    int m_shadowOffset = 10;
    int m_shadowSoftness = 0;
    int m_undoCopyID = -1;
    CPoint3D m_referencePoint;
    CPoint3D m_frameMin;
    CPoint3D m_frameMax;
    CPoint3D m_extentsMin { kNoExtents, kNoExtents, kNoExtents };
    CPoint3D m_extentsMax { -kNoExtents, -kNoExtents, -kNoExtents };
    CPoint m_deviceFrame[4]; // unrotated device frame corners
    BOOL m_undoRecorded = FALSE;

private:
    friend struct EntityLayoutProbe;
    static int s_loadingSchema;
    static std::optional<int> s_storedId;
    static void SettleWalksInPlace();
};
