// The draw entity's own data: its archive part across schemas, names, the
// closed test, extents over the tessellated outline, part colours, copies,
// clones and the cached GDI object.
#include "../support/test_view_port.h"
#include "archive_bytes.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/draw_entity_scratch.h"
#include "entities/group.h"
#include "geometry/entity_tessellation.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "test_entity.h"

#include <QImage>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Every value a stored draw entity carries, with the defaults a fresh one
// has for the fields older schemas lack.
struct StoredDraw {
    COLORREF color = 0x00112233;
    BYTE typeCode = 3;
    // ExpectFields reads points[1], so a stored entity needs at least two points. The extents that
    // StoredBytes writes are worked out from these two and have to change with them.
    std::vector<CPoint3D> points { { 1, 2, 3 }, { -4, 5.5, 0 } };
    float radialX = 0.5f;
    float radialY = 0.5f;
    int radialParameter = 0;
    COLORREF fill[2] { 0x010203, 0x040506 };
    // Five characters are given and the other fifteen are zero. The whole 20 go into the archive
    // with no length in front.
    std::array<char, 20> pattern { 'B', 'R', 'I', 'C', 'K' };
    float hatchScale = 2.5f;
    float hatchAngle = 45.0f;
    BYTE effectKind = 3;
    COLORREF effectColors[2] { 0xAA, 0xBB00 };
    float effectValue = 0.75f;
    float effectOffset[2] { 1.5f, -2.5f };
    WORD effectOption = 0xFFFE; // loads zero-extended
    COLORREF smartColors[2] { 0xC0FFEE, 0xBEEF };
    std::string text = "hello";
    int shadowStyle = 4;
    COLORREF shadowColor = 0x02102030;
    // From here on the values are what a load has to supply when the archive predates the field: a
    // schema 0 entity comes back with a shadow offset of 10, no arrowheads and size 0.
    int shadowOffset = 10;
    double reference[3] { 0, 0, 0 };
    double angle = 0.0;
    short arrowheads[2] { kNoArrowhead, kNoArrowhead };
    double arrowheadSize = 0.0;
};

// The values as stored at `schema`; absent fields keep the defaults.
StoredDraw StoredWithSchema(int schema)
{
    // The steps add up: schema 2 gets the values of 1, and schema 5 gets those of 1 and 3 as well.
    // The values set here differ from the defaults, so a load that skipped a stored field would
    // show.
    StoredDraw d;
    if (schema >= 1) {
        d.shadowOffset = 7;
        d.reference[0] = 11.0;
        d.reference[1] = -12.0;
        d.reference[2] = 13.5;
        d.angle = 0.5;
    }
    if (schema >= 3) {
        d.arrowheads[0] = 2;
        // The largest value a short holds, to show that the field keeps its full width.
        d.arrowheads[1] = 0x7FFF;
        d.arrowheadSize = 3.25;
    }
    if (schema >= 5) {
        d.radialX = 0.25f;
        d.radialY = 0.125f;
        d.radialParameter = 9;
    }
    return d;
}

// A drawing object as the archive holds it: a new-class tag, the CEntity
// part and the draw entity part, written field by field from the layout.
std::vector<BYTE> StoredBytes(int schema, const StoredDraw& d)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    const char name[] = "CDrawEntity";
    // The tag is 2 bytes of 0xFFFF, 2 of schema, 2 of name length and the 11 letters of the name
    // without its closing zero: 17 bytes in all.
    ar << WORD(0xFFFF) << WORD(schema) << WORD(sizeof name - 1);
    ar.Write(name, UINT(sizeof name - 1));

    // The operand's type picks the stored width, so the casts are part of the layout: a plain 0
    // takes 4 bytes, short(0) takes 2 and BYTE(0) takes 1. An empty CString is a single zero
    // length byte.
    ar << 1 << d.color << 1.0f << 0.5f << short(0) << d.typeCode << short(d.points.size())
       << BYTE(2) << BYTE(0) << static_cast<signed char>(0) << BYTE(0) << CString();
    ar << 0u << 0u << 0 << 1 << RGB(255, 255, 255) << RGB(0, 0, 255) << 0 << -1 << 0;
    // These 12 bytes sit in the middle of the CEntity part, so a reader that got the schema wrong
    // would misread everything after them.
    if (schema >= 5)
        ar << d.radialX << d.radialY << d.radialParameter;
    // The box of the default points (1, 2, 3) and (-4, 5.5, 0): the minimum (-4, 2, 0), then the
    // maximum (1, 5.5, 3).
    for (double v : { -4.0, 2.0, 0.0, 1.0, 5.5, 3.0 })
        ar << v;
    for (const CPoint3D& p : d.points)
        ar << p.x << p.y << p.z;
    // The write-back comparison expects this name again, so loading and storing must leave it as
    // it was.
    ar << CString("stored name") << 0 << CString();

    ar << d.fill[0] << d.fill[1];
    for (char c : d.pattern)
        ar << c;
    ar << d.hatchScale << d.hatchAngle << d.effectKind << d.effectColors[0] << d.effectColors[1]
       << d.effectValue << d.effectOffset[0] << d.effectOffset[1] << d.effectOption
       << d.smartColors[0] << d.smartColors[1] << CString(d.text.c_str()) << d.shadowStyle
       << d.shadowColor;
    // The later fields are appended at the end: 36 bytes from schema 1 and 12 more from schema 3.
    // With the 12 radial bytes, an entity read at schema 0 grows by 60 bytes when written at 5.
    if (schema >= 1) {
        ar << d.shadowOffset << d.reference[0] << d.reference[1] << d.reference[2] << d.angle;
    }
    if (schema >= 3)
        ar << d.arrowheads[0] << d.arrowheads[1] << d.arrowheadSize;
    // The archive buffers its output, so it has to be closed before Detach takes the bytes, or the
    // tail could be left out.
    ar.Close();
    return file.Detach();
}

// Compares through the getters what a load produced. Some values are left out, such as radialY and
// the first 3D effect colour; the byte comparison after writing back covers those.
void ExpectFields(CDrawEntity& e, const StoredDraw& d)
{
    EXPECT_EQ(e.GetColor(), d.color);
    EXPECT_EQ(e.GetTypeCode(), d.typeCode);
    // A wrong count leaves this helper at once, because the read of point 1 below relies on it.
    // The calling test still goes on.
    ASSERT_EQ(e.GetPointCount(), short(d.points.size()));
    CPoint3D second;
    e.GetPoints(&second, 1, 1);
    EXPECT_EQ(second.y, d.points[1].y);
    EXPECT_EQ(e.GetFillEffect().radialX, d.radialX);
    EXPECT_EQ(e.GetFillEffect().radialParameter, d.radialParameter);
    EXPECT_EQ(e.GetFillColor(0), d.fill[0]);
    EXPECT_EQ(e.GetFillColor(1), d.fill[1]);
    EXPECT_EQ(e.GetPatternName(), d.pattern);
    EXPECT_EQ(e.GetHatchScale(), d.hatchScale);
    EXPECT_EQ(e.GetHatchAngle(), d.hatchAngle);
    EXPECT_EQ(e.Get3DEffect(), d.effectKind);
    EXPECT_EQ(e.Get3DEffectColor(1), d.effectColors[1]);
    EXPECT_EQ(e.Get3DEffectValue(), d.effectValue);
    EXPECT_EQ(e.Get3DEffectOffsetX(), d.effectOffset[0]);
    EXPECT_EQ(e.Get3DEffectOffsetY(), d.effectOffset[1]);
    // The option is stored as a WORD but read as an int: 0xFFFE must come back as 65534, where a
    // sign-extended load would give -2.
    EXPECT_EQ(e.Get3DEffectOption(), int(d.effectOption));
    EXPECT_EQ(e.GetLineStyleValue(0), d.smartColors[0]);
    EXPECT_EQ(e.GetLineStyleValue(1), d.smartColors[1]);
    EXPECT_EQ(std::string(e.GetText()), d.text);
    EXPECT_EQ(e.GetShadowStyle(), d.shadowStyle);
    EXPECT_EQ(e.GetShadowColor(), d.shadowColor);
    EXPECT_EQ(e.GetShadowOffset(), d.shadowOffset);
    EXPECT_EQ(e.GetReferencePoint().x, d.reference[0]);
    EXPECT_EQ(e.GetReferencePoint().z, d.reference[2]);
    EXPECT_EQ(e.GetAngle(), d.angle);
    EXPECT_EQ(e.GetStartArrowhead(), d.arrowheads[0]);
    EXPECT_EQ(e.GetEndArrowhead(), d.arrowheads[1]);
    EXPECT_EQ(e.GetArrowheadSize(), d.arrowheadSize);
}

// Reads one object from the start of the bytes. The archive creates it and the caller owns the
// result; since it is not registered in the document, the unique_ptr is what deletes it.
std::unique_ptr<CDrawEntity> ReadOne(CKrdDoc& doc, const std::vector<BYTE>& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    // Set before the read, so that the document is there while the entity loads.
    ar.m_pDocument = &doc;
    CDrawEntity* entity = nullptr;
    ar >> entity;
    return std::unique_ptr<CDrawEntity>(entity);
}

// Uses a new archive for each call, so the class tag is written out in full and the result can be
// compared with StoredBytes from its first byte.
std::vector<BYTE> WriteOne(const CDrawEntity& entity)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << &entity;
    ar.Close();
    return file.Detach();
}

// Builds an entity of the given kind and enters it in the document and in a group, the root group
// if the parent is null. The document takes the pointer on registration, so callers do not delete
// it.
CDrawEntity* AddDrawEntity(
    CKrdDoc& doc, CGroup* parent, BYTE typeCode, const std::vector<CPoint3D>& points)
{
    if (!parent)
        parent = doc.GetRootGroup();
    auto* entity = new CDrawEntity(&doc);
    entity->SetTypeCode(typeCode);
    entity->ReplacePoints(points.data(), int(points.size()));
    // The count is set separately from the points and is a short, so the list must stay within
    // 32767 points.
    entity->SetPointCount(short(points.size()));
    // Asking for the next ID does not use it up; the clone test relies on this when it notes the
    // ID beforehand. The same number must go to the entity, the document and the parent's member
    // list for lookups to agree.
    const int id = doc.GetNextEntityID();
    entity->SetID(id);
    entity->SetOwnerID(parent->GetID());
    doc.RegisterEntity(id, entity);
    parent->AddMember(id);
    return entity;
}

// A class derived from the draw entity, as the smart line is.
class CDerivedDrawEntity : public CDrawEntity {
    // Gives the class a runtime class of its own, by which the clone test can tell a copy of this
    // type from a plain CDrawEntity.
    DECLARE_DYNAMIC(CDerivedDrawEntity)

public:
    using CDrawEntity::CDrawEntity;
};

IMPLEMENT_DYNAMIC(CDerivedDrawEntity, CDrawEntity)

} // namespace

TEST(DrawEntityArchive, FreshEntityFillsWideLinesAndHoldsZeros)
{
    CKrdDoc doc;
    CDrawEntity e(&doc);
    std::array<char, 20> pattern {};
    // The first pattern byte serves as a flag: it is 1 in a fresh entity, with the other 19 bytes
    // zero.
    pattern[0] = 1;
    EXPECT_EQ(e.GetPatternName(), pattern);
    // The six colours are joined with OR, so the result is 0 just when none of them has a bit set.
    EXPECT_EQ(e.GetFillColor(0) | e.GetFillColor(1) | e.Get3DEffectColor(0) | e.Get3DEffectColor(1)
            | e.GetLineStyleValue(0) | e.GetLineStyleValue(1),
        0u);
    EXPECT_EQ(e.Get3DEffect(), 0);
    EXPECT_EQ(e.Get3DEffectOption(), 0);
    EXPECT_EQ(e.GetHatchScale(), 0.0f);
    EXPECT_TRUE(e.GetText().IsEmpty());
    EXPECT_EQ(e.GetCachedGdiObject(), nullptr);
}

TEST(DrawEntityArchive, OlderSchemasLoadAndWriteBackAtSchema5)
{
    // The stored layout changes at 1, 3 and 5; schema 2 has the layout of 1 but carries its own
    // number in the class tag.
    for (int schema : { 0, 1, 2, 3, 5 }) {
        SCOPED_TRACE(schema);
        CKrdDoc doc;
        const StoredDraw stored = StoredWithSchema(schema);
        const std::unique_ptr<CDrawEntity> e = ReadOne(doc, StoredBytes(schema, stored));
        ASSERT_NE(e, nullptr);
        ExpectFields(*e, stored);
        // The loading schema is shared by the class, not held by an entity, and still reports the
        // last load after it has ended. It has to be checked before the next read.
        EXPECT_EQ(CEntity::GetLoadingSchema(), schema);
        // Written back, every field travels at the current schema, the absent
        // ones with their defaults.
        EXPECT_EQ(WriteOne(*e), StoredBytes(5, stored));
    }
}

TEST(DrawEntityArchive, LongTextTakesTheSixteenBitLengthForm)
{
    CKrdDoc doc;
    CDrawEntity e(&doc);
    // A length below 255 is stored in one byte. 300 does not fit, so the archive writes the marker
    // 0xFF and then the length in 16 bits.
    const std::string text(300, 'x');
    e.SetText(text.c_str());
    const std::vector<BYTE> bytes = WriteOne(e);

    // After the 17-byte class tag, the CEntity part of a pointless entity is
    // 128 bytes; 67 bytes of colours, pattern and effect fields come before
    // the text.
    LittleEndianReader in(bytes);
    in.Skip(17 + 128 + 67);
    EXPECT_EQ(in.Byte(), 0xFF);
    EXPECT_EQ(in.Int16(), 300);
    in.Skip(300);
    EXPECT_EQ(in.Int32(), 0); // shadow style
    // The fields after the shadow style, in order: shadow colour, shadow offset, three reference
    // doubles, angle, two arrowheads and the arrowhead size. That is 52 bytes and must end exactly
    // at the last byte written.
    in.Skip(4 + 4 + 24 + 8 + 2 + 2 + 8);
    EXPECT_EQ(in.position(), bytes.size());

    const std::unique_ptr<CDrawEntity> read = ReadOne(doc, bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::string(read->GetText()), text);
    EXPECT_EQ(read->GetShadowColor(), e.GetShadowColor());
}

TEST(DrawEntityNames, RebuiltFromTypeLineTypeAndId)
{
    struct Case {
        int typeCode;
        int lineType;
        int id;
        const char* name;
    };
    // The first two rows share a type code and differ in line type, which decides the name for
    // lines. The ellipse row has an odd line type and is still named by its kind. Codes without a
    // name get the unknown text, with the ID as usual.
    const Case cases[] = {
        { 1, 0, 7, "Vector 7" },
        { 1, 2, 7, "RailRoad 7" },
        { 2, 99, 7, "Ellipse 7" },
        { 16, 9, 4, "People 4" },
        { 91, 6, 4, "Star Line Type 4" },
        { 8, 10, 4, "Smart Sketch 4" },
        { 75, 0, 3, "Dimension 3" },
        { 3, 1, 3, "Text 3" }, // a kind that is not a line keeps its name
        { 6, 0, 5, "Unknown Draw Entity 5" },
        { 92, 0, 5, "Unknown Draw Entity 5" },
        { 200, 1, 5, "Unknown Draw Entity 5" },
    };
    CKrdDoc doc;
    for (const Case& c : cases) {
        CDrawEntity e(&doc);
        // A name is set first, so a getter that merely returned the stored name would fail every
        // row.
        e.SetName("kept name");
        e.SetTypeCode(BYTE(c.typeCode));
        e.SetLineType(static_cast<signed char>(c.lineType));
        e.SetID(c.id);
        EXPECT_EQ(std::string(e.GetName()), c.name) << c.typeCode << "/" << c.lineType;
    }
    // Line type 0 has no smart line name, so the caller's fallback comes back; 4 has one, and the
    // fallback is ignored.
    EXPECT_EQ(std::string(CDrawEntity::GetSmartLineTypeName(0, "given")), "given");
    EXPECT_EQ(std::string(CDrawEntity::GetSmartLineTypeName(4, "given")), "Box Line type");
}

TEST(DrawEntityText, OnlyTextKindsAndSymbolsAnswer)
{
    // The room counts characters without the closing zero: with a room of 3, "label" becomes "lab"
    // and a zero, 4 bytes in all. This is why the buffer below has 81 bytes for a room of 80.
    struct Case {
        int typeCode;
        int room;
        const char* expected;
    };
    const Case cases[] = {
        { 3, 80, "label" },
        { 26, 80, "label" },
        { 3, 3, "lab" },
        { 3, 0, "" },
        { 1, 80, "" },
    };
    CKrdDoc doc;
    for (const Case& c : cases) {
        CDrawEntity e(&doc);
        e.SetTypeCode(BYTE(c.typeCode));
        e.SetText("label");
        // Filled beforehand, so that an empty answer shows the closing zero was really written,
        // even with a room of 0.
        char buffer[81] = "garbage";
        // Goes in as the room and comes back as the number of characters copied, 0 for a kind that
        // does not answer.
        int length = c.room;
        e.GetText(&length, buffer);
        EXPECT_EQ(std::string(buffer), c.expected) << c.typeCode << "/" << c.room;
        EXPECT_EQ(length, int(std::string(c.expected).size()));
    }
}

TEST(DrawEntityClosed, ByKindAndOutlineEnds)
{
    struct Case {
        int typeCode;
        std::vector<CPoint3D> points;
        int closed;
    };
    // For outlines judged by their ends, a gap below 0.01 counts as closed: 0.009 passes and
    // exactly 0.01 does not. The row with -0.01 shows that the sign is ignored. Kinds 6, 39 and 44
    // are closed even without points, while kind 3 stays open though its ends coincide.
    const Case cases[] = {
        { 1, { { 0, 0, 0 }, { 5, 0, 0 }, { 0.005, 0.005, 0 } }, 1 },
        { 1, { { 0, 0, 0 }, { 5, 0, 0 }, { 0.01, 0, 0 } }, 0 },
        { 1, { { 0, 0, 0 }, { 5, 0, 0 }, { 0, -0.01, 0 } }, 0 },
        { 1, {}, 0 },
        { 8, { { 0, 0, 0 }, { 5, 5, 0 }, { 0, 0.009, 0 } }, 1 },
        { 6, {}, 1 },
        { 39, {}, 1 },
        { 44, {}, 1 },
        { 3, { { 0, 0, 0 }, { 0, 0, 0 } }, 0 },
        // Centre and rim: the whole circle, though the stored ends differ.
        { 16, { { 0, 0, 0 }, { 5, 0, 0 } }, 1 },
        { 16, { { 0, 0, 0 }, { 5, 0, 0 }, { 0, 5, 0 } }, 0 },
        { 91, { { 0, 0, 0 }, { 0, 10, 0 }, { 10, 10, 0 }, { 0, 0, 0 } }, 1 },
        { 91, { { 0, 0, 0 }, { 0, 10, 0 }, { 10, 10, 0 }, { 10, 0, 0 } }, 0 },
    };
    CKrdDoc doc;
    for (const Case& c : cases) {
        CDrawEntity* e = AddDrawEntity(doc, nullptr, BYTE(c.typeCode), c.points);
        EXPECT_EQ(e->IsClosed(), c.closed) << "type " << c.typeCode << ", id " << e->GetID();
    }
}

TEST(DrawEntityExtents, CoverTheOutlineByKind)
{
    struct Case {
        const char* what;
        int typeCode;
        std::vector<CPoint3D> points;
        CPoint3D minimum;
        CPoint3D maximum;
    };
    // The mark reaches 2 to each side of (10, 20), giving 8 to 12 and 18 to 22, and its other
    // points do not count. The half circle runs counter-clockwise from (5, 0) to (-5, 0), so y
    // goes from 0 to 5. The Bezier curve peaks at t = 0.5 with 30 * 0.25 = 7.5.
    const Case cases[] = {
        { "point mark: a 4 by 4 box about point 0", 70, { { 10, 20, 0 }, { 1, 1, 0 }, { 1, 5, 0 } },
            { 8, 18, 0 }, { 12, 22, 0 } },
        { "full circle from centre and rim", 16, { { 0, 0, 0 }, { 5, 0, 0 } }, { -5, -5, 0 },
            { 5, 5, 0 } },
        { "half circle over its chord", 16, { { 0, 0, 0 }, { 5, 0, 0 }, { -5, 0, 0 } },
            { -5, 0, 0 }, { 5, 5, 0 } },
        // The curve rises to 30 t (1 - t), below its control points.
        { "new Bezier curve", 91, { { 0, 0, 0 }, { 0, 10, 0 }, { 10, 10, 0 }, { 10, 0, 0 } },
            { 0, 0, 0 }, { 10, 7.5, 0 } },
        { "connector without its two trailing points", 9,
            { { 0, 0, 0 }, { 1, 2, 0 }, { 50, 50, 0 }, { 60, 60, 0 } }, { 0, 0, 0 }, { 1, 2, 0 } },
        { "polyline as stored", 1, { { 0, 0, -1 }, { 3, -2, 4 } }, { 0, -2, -1 }, { 3, 0, 4 } },
    };
    CKrdDoc doc;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDrawEntity* e = AddDrawEntity(doc, nullptr, BYTE(c.typeCode), c.points);
        // The first argument asks for the owner's extents to grow too, the second for the frame to
        // be taken in the owner's rotation. Both are off here, so the result depends on the entity
        // alone.
        e->RecalcExtents(0, 0);
        CPoint3D minimum, maximum;
        e->GetExtents(minimum, maximum);
        // The tolerance is wide because an outline of straight pieces can stop just short of a
        // curve's highest point. The first element names std::pair, and the others take their type
        // from it.
        for (auto [got, want] : { std::pair { minimum.x, c.minimum.x }, { minimum.y, c.minimum.y },
                 { minimum.z, c.minimum.z }, { maximum.x, c.maximum.x }, { maximum.y, c.maximum.y },
                 { maximum.z, c.maximum.z } })
            EXPECT_NEAR(got, want, 0.05);
        CPoint3D frameMin, frameMax;
        e->GetFrameBox(frameMin, frameMax);
        // The entity is not turned, so the frame repeats the extents and can be compared exactly.
        EXPECT_EQ(frameMin.x, minimum.x);
        EXPECT_EQ(frameMax.y, maximum.y);
    }
}

TEST(DrawEntityExtents, RoundBoxTakesTheBoxOfItsDrawnOutline)
{
    // Corners counter-clockwise, the closing corner, then a rounding point
    // outside the corners, whose arcs reach past the defining points.
    const std::vector<CPoint3D> points { { 0, 10, 0 }, { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 },
        { 0, 10, 0 }, { 3, 13, 0 } };
    std::vector<CPoint3D> outline = points;
    // Goes in as the number of defining points and comes back as the number of outline points,
    // which bounds the loop below.
    int count = int(outline.size());
    TessellateEntity(kRoundBoxType, outline, &count, kNoView);
    // The box starts inside out, so the first point sets both corners.
    CPoint3D low(kNoExtents, kNoExtents, kNoExtents);
    CPoint3D high(-kNoExtents, -kNoExtents, -kNoExtents);
    for (int i = 0; i < count; ++i)
        ExtendBoxByPoint(low, high, outline[i].x, outline[i].y, outline[i].z);
    // Guards the test itself: if the outline stayed within the stored points, a box taken from
    // those points would pass as well.
    ASSERT_LT(low.y, -1.0); // the stored points reach no lower than 0

    CKrdDoc doc;
    CDrawEntity* e = AddDrawEntity(doc, nullptr, 39, points);
    e->RecalcExtents(0, 0);
    CPoint3D minimum, maximum;
    e->GetExtents(minimum, maximum);
    // Exact comparison is possible because the entity is expected to run the same tessellation on
    // the same points.
    EXPECT_EQ(minimum.x, low.x);
    EXPECT_EQ(minimum.y, low.y);
    EXPECT_EQ(maximum.x, high.x);
    EXPECT_EQ(maximum.y, high.y);
}

TEST(DrawEntityExtents, WideLineTakesTheBoxOfItsBand)
{
    // Declared before the document, so it is destroyed after it and the active view pointer stays
    // valid for the document's whole life.
    TestViewPort view; // one world unit to one device unit
    CKrdDoc doc;
    doc.SetActiveView(&view);
    CDrawEntity* e = AddDrawEntity(doc, nullptr, 1, { { 0, 0, 0 }, { 10, 0, 0 } });
    e->SetLineThickness(4.0f);
    e->RecalcExtents(0, 0);
    CPoint3D minimum, maximum;
    e->GetExtents(minimum, maximum);
    // A thickness of 4 puts 2 units on each side of the line. The band ends flush with the end
    // points, so x still runs from 0 to 10.
    EXPECT_NEAR(minimum.y, -2.0, 1e-9);
    EXPECT_NEAR(maximum.y, 2.0, 1e-9);
    EXPECT_NEAR(minimum.x, 0.0, 1e-9);
    EXPECT_NEAR(maximum.x, 10.0, 1e-9);

    // Too thin to be wide in the view: the stored points.
    e->SetLineThickness(1.0f);
    e->RecalcExtents(0, 0);
    e->GetExtents(minimum, maximum);
    EXPECT_EQ(maximum.y, 0.0);
}

TEST(DrawEntityExtents, FrameBoxTurnsWithTheEntityOrItsOwner)
{
    CKrdDoc doc;
    CGroup* group = AddTestGroup(doc, nullptr, 1);
    group->SetReferencePoint(CPoint3D(10, 0, 0));
    group->SetAngle(std::numbers::pi / 2);
    CDrawEntity* e = AddDrawEntity(doc, group, 1, { { 0, 0, 0 }, { 10, 0, 0 } });
    CPoint3D minimum, maximum;

    // Unturned: the frame is the extents.
    e->RecalcExtents(0, 0);
    e->GetFrameBox(minimum, maximum);
    EXPECT_NEAR(maximum.x, 10.0, 1e-9);
    EXPECT_NEAR(maximum.y, 0.0, 1e-9);

    // In the owner's rotation: turned back a quarter about (10, 0).
    e->RecalcExtents(0, 1);
    e->GetFrameBox(minimum, maximum);
    // Turning by -90 degrees about (10, 0) leaves the point (10, 0) in place and takes (0, 0) to
    // (10, 10). The frame is therefore a vertical line at x = 10.
    EXPECT_NEAR(minimum.x, 10.0, 1e-9);
    EXPECT_NEAR(maximum.x, 10.0, 1e-9);
    EXPECT_NEAR(minimum.y, 0.0, 1e-9);
    EXPECT_NEAR(maximum.y, 10.0, 1e-9);

    // In its own rotation about its own reference point (the origin).
    e->SetAngle(std::numbers::pi / 2);
    e->RecalcExtents(0, 0);
    e->GetFrameBox(minimum, maximum);
    // Turned back about the origin, (10, 0) lands on (0, -10). The extents read below keep the
    // unturned outline.
    EXPECT_NEAR(minimum.y, -10.0, 1e-9);
    EXPECT_NEAR(maximum.y, 0.0, 1e-9);
    e->GetExtents(minimum, maximum);
    EXPECT_NEAR(maximum.x, 10.0, 1e-9);
}

TEST(DrawEntityExtents, ClosedOwnerGrowsWithTheOutline)
{
    CKrdDoc doc;
    CGroup* group = AddTestGroup(doc, nullptr, 1);
    CDrawEntity* circle = AddDrawEntity(doc, group, 16, { { 0, 0, 0 }, { 5, 0, 0 } });
    // With the first argument set, the owner takes in the box of the whole circle, -5 to 5, and
    // not just its centre and rim point.
    circle->RecalcExtents(1, 0);
    CPoint3D minimum, maximum;
    group->GetExtents(minimum, maximum);
    EXPECT_NEAR(minimum.x, -5.0, 1e-9);
    EXPECT_NEAR(maximum.y, 5.0, 1e-9);

    // Without points the extents stay, and the owner still grows by them.
    CDrawEntity* empty = AddDrawEntity(doc, group, 1, {});
    empty->SetExtents(CPoint3D(20, 20, 0), CPoint3D(30, 30, 0));
    empty->RecalcExtents(1, 0);
    empty->GetExtents(minimum, maximum);
    EXPECT_EQ(maximum.x, 30.0);
    group->GetExtents(minimum, maximum);
    EXPECT_EQ(maximum.x, 30.0);
    // The owner's box is widened, not rebuilt from the last member: the left edge set by the
    // circle is still there after the right edge has moved to 30.
    EXPECT_NEAR(minimum.x, -5.0, 1e-9);
}

TEST(DrawEntityColors, PartColorSetsTheLineColourOnlyWithArrowheads)
{
    struct Case {
        short start;
        short end;
        double size;
        bool lineColored;
    };
    // One arrowhead at either end is enough, but its size must not be 0. In the last two rows
    // nothing would be drawn at the ends, and the line stays blue.
    const Case cases[] = {
        { kNoArrowhead, 1, 1.0, true },
        { 2, kNoArrowhead, 1.0, true },
        { kNoArrowhead, kNoArrowhead, 1.0, false },
        { kNoArrowhead, 1, 0.0, false },
    };
    const COLORREF red = RGB(255, 0, 0);
    const COLORREF blue = RGB(0, 0, 255);
    CKrdDoc doc;
    for (const Case& c : cases) {
        CDrawEntity* e = AddDrawEntity(doc, nullptr, 1, { { 0, 0, 0 }, { 10, 0, 0 } });
        e->SetColor(blue);
        e->SetArrowheads(c.start, c.end);
        e->SetArrowheadSize(c.size);
        e->SetPartColor(red, 1);
        // Part 1 takes its colour in every row, whatever the arrowheads, and part 0 keeps the 0 of
        // a fresh entity.
        EXPECT_EQ(e->GetFillColor(1), red);
        EXPECT_EQ(e->GetFillColor(0), 0u);
        EXPECT_EQ(e->GetColor(), c.lineColored ? red : blue)
            << c.start << "/" << c.end << "/" << c.size;
    }
}

namespace {

// Gives the attributes values that differ from those of a fresh entity, so that one left out by a
// copy would show.
void FillAttributes(CDrawEntity& e)
{
    e.SetTypeCode(kSymbolType);
    e.SetLineType(3);
    e.SetColor(0x123456);
    e.SetShadowStyle(2);
    e.SetShadowColor(0x654321);
    e.SetFillColor(0x11, 0);
    e.SetFillColor(0x22, 1);
    // The explicit zeros and the literal's closing zero fill the name up to the 20 characters of
    // the pattern field, so that no byte beyond the literal is needed.
    e.SetPatternName("SOLID\0\0\0\0\0\0\0\0\0\0\0\0\0\0");
    e.SetHatchScale(1.5f);
    e.SetHatchAngle(30.0f);
    e.Set3DEffect(2);
    e.Set3DEffectColor(0x33, 0);
    e.Set3DEffectColor(0x44, 1);
    e.Set3DEffectValue(0.5f);
    e.Set3DEffectOffset(4.0f, -4.0f);
    e.Set3DEffectOption(1);
    e.SetLineStyleValue(0x55, 0);
    e.SetLineStyleValue(0x66, 1);
    e.SetText("symbol.tsy");
    const CPoint3D points[] = { { 1, 1, 0 }, { 2, 3, 0 }, { 4, 1, 0 } };
    e.ReplacePoints(points, 3);
    e.SetPointCount(3);
}

} // namespace

TEST(DrawEntityCopies, FullCopyCarriesTheAttributesButOnlyThePatternFlag)
{
    CKrdDoc doc;
    CDrawEntity source(&doc);
    FillAttributes(source);

    CDrawEntity full(&doc);
    source.CopyTo(&full, 1);
    EXPECT_EQ(full.GetShadowStyle(), 2);
    EXPECT_EQ(full.GetShadowColor(), 0x654321u);
    EXPECT_EQ(full.GetFillColor(1), 0x22u);
    std::array<char, 20> flagOnly {};
    // Of "SOLID" just the first byte arrives, the one that serves as the flag; the name itself
    // stays behind.
    flagOnly[0] = 'S';
    EXPECT_EQ(full.GetPatternName(), flagOnly);
    EXPECT_EQ(full.GetHatchAngle(), 30.0f);
    EXPECT_EQ(full.Get3DEffect(), 2);
    EXPECT_EQ(full.Get3DEffectColor(1), 0x44u);
    EXPECT_EQ(full.Get3DEffectValue(), 0.5f);
    EXPECT_EQ(full.Get3DEffectOffsetY(), -4.0f);
    EXPECT_EQ(full.Get3DEffectOption(), 1);
    EXPECT_EQ(full.GetLineStyleValue(1), 0x66u);
    EXPECT_EQ(std::string(full.GetText()), "symbol.tsy");
    EXPECT_EQ(full.GetPointCount(), 3);

    // Without the flag only what every kind shares.
    CDrawEntity plain(&doc);
    source.CopyTo(&plain, 0);
    EXPECT_EQ(plain.GetColor(), 0x123456u);
    EXPECT_EQ(plain.GetShadowStyle(), 0);
    EXPECT_EQ(plain.GetFillColor(1), 0u);
    EXPECT_EQ(plain.Get3DEffect(), 0);
    EXPECT_TRUE(plain.GetText().IsEmpty());
}

TEST(DrawEntityCopies, CloneOfADerivedClassIsAPlainDrawEntity)
{
    CKrdDoc sourceDoc;
    auto* source = new CDerivedDrawEntity(&sourceDoc);
    FillAttributes(*source);
    sourceDoc.RegisterEntity(sourceDoc.GetNextEntityID(), source);

    CKrdDoc target;
    // Entities already in the target move its next ID on, so an ID taken from the source document
    // would not match the expected one.
    AddTestEntity(target, nullptr);
    CGroup* owner = AddTestGroup(target, nullptr, 1);
    // Cleared after the setup, so that a modified document at the end is the work of the clone.
    target.SetModifiedFlag(FALSE);
    const int expectedID = target.GetNextEntityID();

    CEntity* clone = source->CloneIntoDocument(owner->GetID(), &target);
    ASSERT_NE(clone, nullptr);
    // The copy has the runtime class of the base, not that of its source, so it may be cast to
    // CDrawEntity but not to the derived class.
    EXPECT_EQ(clone->GetRuntimeClass(), RUNTIME_CLASS(CDrawEntity));
    EXPECT_EQ(clone->GetID(), expectedID);
    EXPECT_EQ(target.GetEntity(expectedID), clone);
    EXPECT_EQ(target.GetNextEntityID(), expectedID + 1);
    EXPECT_EQ(clone->GetOwnerID(), owner->GetID());
    EXPECT_EQ(owner->GetMemberIDs(), std::vector<int> { expectedID });
    EXPECT_EQ(clone->GetDocument(), &target);
    EXPECT_TRUE(target.IsModified());
    EXPECT_EQ(clone->GetLineType(), 3);
    EXPECT_EQ(std::string(static_cast<CDrawEntity*>(clone)->GetText()), "symbol.tsy");
    // Cloning into a document leaves the source's undo copy unset, unlike Duplicate in the next
    // test.
    EXPECT_EQ(source->GetUndoCopyID(), -1);
}

TEST(DrawEntityCopies, DuplicateRecordsTheUndoCopy)
{
    CKrdDoc doc;
    CGroup* group = AddTestGroup(doc, nullptr, 1);
    CDrawEntity* e = AddDrawEntity(doc, group, 1, { { 0, 0, 0 }, { 1, 1, 0 } });
    const int copyID = e->Duplicate(group->GetID());
    ASSERT_GT(copyID, e->GetID());
    EXPECT_EQ(e->GetUndoCopyID(), copyID);
    EXPECT_EQ(e->GetUndoCopy(), doc.GetEntity(copyID));
    // The copy joins the same group behind the original; neither replaces the other.
    EXPECT_EQ(group->GetMemberIDs(), (std::vector<int> { e->GetID(), copyID }));

    // No document to clone into: nothing is made.
    EXPECT_EQ(e->CloneIntoDocument(0, nullptr), nullptr);
}

namespace {

// Kept outside the pen, because it is read after the pen is gone. A value of -1 means that no pen
// has been destroyed yet.
struct GdiLog {
    int deletes = 0;
    int destroyed = 0;
    int deletesWhenDestroyed = -1;
};

class LoggingPen : public CPen {
public:
    explicit LoggingPen(GdiLog& log)
        : CPen(PS_SOLID, 1, RGB(0, 0, 0))
        , m_log(log)
    {
    }
    ~LoggingPen() override
    {
        // This runs before the base destructors, so a handle they release themselves is not
        // counted. A 1 here shows that DeleteObject was called on the living object.
        m_log.deletesWhenDestroyed = m_log.deletes;
        ++m_log.destroyed;
    }
    BOOL DeleteObject() override
    {
        ++m_log.deletes;
        return CPen::DeleteObject();
    }

private:
    GdiLog& m_log;
};

} // namespace

TEST(DrawEntityGdiCache, HandleGoesBeforeTheObject)
{
    // Declared outside the block, since the pens hold references to the logs and the second pen
    // dies with the entity.
    GdiLog first, second;
    {
        CKrdDoc doc;
        CDrawEntity e(&doc);
        e.SetCachedGdiObject(std::make_unique<LoggingPen>(first));
        // The entity owns its cached object: setting another one must delete the first pen's
        // handle and then the pen, while the new one stays alive until the entity goes.
        e.SetCachedGdiObject(std::make_unique<LoggingPen>(second));
        EXPECT_EQ(first.destroyed, 1);
        EXPECT_EQ(first.deletesWhenDestroyed, 1);
        EXPECT_EQ(second.destroyed, 0);
    }
    EXPECT_EQ(second.destroyed, 1);
    EXPECT_EQ(second.deletesWhenDestroyed, 1);
}

// Borrowed buffers and pens are reused between draws, but never two live
// borrowers share one: an entity drawn inside another's draw keeps its own.
TEST(DrawEntityScratch, NestedLeasesNeverShare)
{
    {
        ScratchPoints outer;
        // Makes the outer buffer grow to 5 points, which the block below uses to recognise reuse.
        outer.Get().assign(5, CPoint3D(1, 2, 3));
        ScratchPoints inner;
        EXPECT_TRUE(inner.Get().empty());
        EXPECT_NE(inner.Get().data(), outer.Get().data());
        EXPECT_EQ(outer.Get().size(), 5u);
    }
    {
        ScratchPoints again;
        EXPECT_TRUE(again.Get().empty());
        // The earlier borrowers have given their buffers back. A new one gets a buffer that is
        // emptied but keeps its memory, so the capacity is still at least 5.
        EXPECT_GE(again.Get().capacity(), 5u);
    }

    const COLORREF red = RGB(255, 0, 0);
    SolidPenLease outer(1, red);
    CPen* outerPen = &outer.Get();
    {
        SolidPenLease inner(1, red);
        // Width and colour match the outer pen, yet the lease must hand out another object: reuse
        // by matching values has to pass over pens that are lent.
        EXPECT_NE(&inner.Get(), outerPen);
        // Many other pens come and go while the outer one is lent.
        for (int i = 0; i < 40; ++i)
            SolidPenLease passing(1, RGB(i, i, i));
    }
    // After the 40 passing pens the outer lease must still hold the same object with its own
    // colour and width, neither recoloured nor pushed out.
    LOGPEN logPen {};
    ASSERT_TRUE(outer.Get().GetLogPen(&logPen));
    EXPECT_EQ(&outer.Get(), outerPen);
    EXPECT_EQ(logPen.lopnColor, red);
    EXPECT_EQ(logPen.lopnWidth.x, 1);
    // Taken while the red pen is still lent. A pen that comes from reuse must carry the values now
    // asked for, not those of its last borrower.
    SolidPenLease blue(2, RGB(0, 0, 255));
    ASSERT_TRUE(blue.Get().GetLogPen(&logPen));
    EXPECT_EQ(logPen.lopnColor, RGB(0, 0, 255));
    EXPECT_EQ(logPen.lopnWidth.x, 2);
}

// A pass's pen answers for its own context and colour only while it is
// selected there, and for the innermost pass; the context's pen comes back.
TEST(DrawEntityScratch, PassPenIsTheSelectedPenOfItsColour)
{
    // Both contexts draw on the same image, so the checks below can tell them apart by context
    // alone.
    QImage image(8, 8, QImage::Format_RGB32);
    CDC dc, other;
    dc.AttachImage(&image);
    other.AttachImage(&image);
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 128, 0);
    // The pen that was selected before the pass; Release and the destructor have to select it
    // again.
    CPen* own = dc.GetCurrentPen();
    {
        PassPen pass(&dc);
        EXPECT_FALSE(PassPen::IsSelected(&dc, red)) << "no pen yet";
        pass.Use(red);
        EXPECT_TRUE(PassPen::IsSelected(&dc, red));
        EXPECT_FALSE(PassPen::IsSelected(&dc, green));
        EXPECT_FALSE(PassPen::IsSelected(&other, red));
        // The same pen selected into another context is not that pass's.
        CPen* otherPen = other.SelectObject(dc.GetCurrentPen());
        EXPECT_FALSE(PassPen::IsSelected(&other, red));
        // Puts the other context's own pen back, so that the pass's pen is not left selected there
        // when the pass lets go of it.
        other.SelectObject(otherPen);
        LOGPEN logPen {};
        ASSERT_TRUE(dc.GetCurrentPen()->GetLogPen(&logPen));
        EXPECT_EQ(logPen.lopnStyle, UINT(PS_SOLID));
        EXPECT_EQ(logPen.lopnWidth.x, 1);
        EXPECT_EQ(logPen.lopnColor, red);
        {
            // Another pen selected in between.
            SolidPenLease lent(1, red);
            // The lent pen has the same width and colour, so this fails for a check that compares
            // values: what counts is the pen object selected.
            CPen* passPen = dc.SelectObject(&lent.Get());
            EXPECT_FALSE(PassPen::IsSelected(&dc, red));
            // Has to come before the lease ends, while the lent pen is still valid, and makes the
            // pass's pen current again.
            dc.SelectObject(passPen);
        }
        EXPECT_TRUE(PassPen::IsSelected(&dc, red));
        {
            PassPen inner(&dc);
            EXPECT_FALSE(PassPen::IsSelected(&dc, red)) << "the inner pass has no pen";
        }
        // The end of the inner pass makes the outer one the innermost again, with its pen still
        // selected.
        EXPECT_TRUE(PassPen::IsSelected(&dc, red));
        pass.Use(green);
        EXPECT_TRUE(PassPen::IsSelected(&dc, green));
        EXPECT_FALSE(PassPen::IsSelected(&dc, red));
        pass.Release();
        EXPECT_EQ(dc.GetCurrentPen(), own);
        EXPECT_FALSE(PassPen::IsSelected(&dc, green));
        // A pass can be used again after Release. It then holds a pen once more, which the
        // destructor must take out of the context, as the checks after the block show.
        pass.Use(red);
    }
    EXPECT_EQ(dc.GetCurrentPen(), own);
    EXPECT_FALSE(PassPen::IsSelected(&dc, red));
}
