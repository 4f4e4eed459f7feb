// Text entities: the member list and its count, members reached only through
// the list, the archive part with the members' new ids and the loads it
// refuses, copies for undo, extents, the font suffix, point sizes and the
// drawing routines the text engine installs.
#include "archive_bytes.h"
#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "entities/text_entity.h"
#include "geometry/matrix4.h"
#include "geometry/type_codes.h"
#include "platform/archive.h"
#include "platform/dc.h"

#include "../support/test_view_port.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using Line = std::vector<CPoint3D>;

constexpr BYTE kControlLine = BYTE(kLineType + kMemberTypeOffset);

// A Text Art object with these control lines (stored as lines, 101) made
// the way the text engine makes one, its member count set afterwards.
CTextEntity* AddTextArt(CKrdDoc& doc, const std::vector<Line>& lines, float count)
{
    CDrawEntity params;
    params.SetTypeCode(BYTE(kTextArtType));
    const CPoint3D points[2] = { { 0, 0, 0 }, { 10, 0, 0 } };
    const int id = doc.GetNextEntityID();
    EXPECT_EQ(doc.AddTextEntity(&params, "Text", points, 2), 1);
    auto* text = dynamic_cast<CTextEntity*>(doc.GetEntity(id));
    EXPECT_NE(text, nullptr);
    for (const Line& line : lines) {
        CDrawEntity member;
        member.SetTypeCode(kControlLine);
        EXPECT_EQ(doc.AddTextDrawEntity(&member, "", line.data(), int(line.size()), text), 1);
    }
    text->SetLineThickness(count);
    text->RecalcExtents(1, 0);
    return text;
}

CEntity* AddPlainLine(CKrdDoc& doc, const Line& points)
{
    const int id = doc.GetNextEntityID();
    Line copy = points;
    doc.AddEntity(kLineType, copy.data(), int(copy.size()), "");
    return doc.GetEntity(id);
}

const std::vector<Line> kTwoLines
    = { { { 0, 0, 0 }, { 100, 0, 0 } }, { { 0, 40, 0 }, { 100, 40, 0 } } };

// What a failed read could leave behind.
struct DocumentShape {
    int nextID = 0;
    std::vector<int> rootMembers;
    std::vector<const CEntity*> entities;
    bool operator==(const DocumentShape&) const = default;
};

DocumentShape Shape(CKrdDoc& doc)
{
    DocumentShape shape;
    shape.nextID = doc.GetNextEntityID();
    shape.rootMembers = doc.GetRootGroup()->GetMemberIDs();
    for (int id = 1; id < shape.nextID + 16; ++id)
        shape.entities.push_back(doc.GetEntity(id));
    return shape;
}

} // namespace

// The count lives in the line thickness: its integer part after adding
// 0.05. A count beyond the list, and positions 0 and past it, name nothing,
// never the root group.
TEST(TextEntityMembers, CountAndPositionsNameOnlyListedMembers)
{
    struct Case {
        const char* name;
        float thickness;
        int count;
        int positions;
    };
    const Case cases[] = {
        { "1.96 is two", 1.96f, 2, 2 },
        { "0 is none", 0.0f, 0, 0 },
        { "four named, two listed", 4.0f, 4, 2 },
        { "below zero", -3.0f, 0, 0 },
        { "not a number", std::numeric_limits<float>::quiet_NaN(), 0, 0 },
        { "huge", 1e30f, std::numeric_limits<int>::max(), 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKrdDoc doc;
        CTextEntity* text = AddTextArt(doc, kTwoLines, c.thickness);
        EXPECT_EQ(text->GetMemberCount(), c.count);
        EXPECT_EQ(text->GetMemberPositions(), c.positions);
        EXPECT_EQ(text->GetChildID(0), -1);
        EXPECT_EQ(text->GetChildID(1), text->GetID() + 1);
        EXPECT_EQ(text->GetChildID(3), -1);
        EXPECT_EQ(text->GetChildEntity(0), nullptr);
        EXPECT_EQ(text->GetChildEntity(3), nullptr);
        EXPECT_EQ(GetTextArtMember(doc, *text, 3), nullptr);
    }
}

// A count past the list reaches nothing else: moving, drawing and deleting
// the text leave the root group and an unrelated line alone.
TEST(TextEntityMembers, CountPastTheListTouchesNothingElse)
{
    CKrdDoc doc;
    CEntity* other = AddPlainLine(doc, { { 500, 500, 0 }, { 600, 500, 0 } });
    const int otherID = other->GetID();
    CTextEntity* text = AddTextArt(doc, kTwoLines, 5.0f);
    const int textID = text->GetID();
    text->Move(CPoint3D(10, 20, 0), 0);
    CPoint3D first;
    other->GetPoints(&first, 1, 0);
    EXPECT_EQ(first.x, 500.0);
    EXPECT_EQ(first.y, 500.0);
    CPoint3D moved;
    text->GetChildEntity(2)->GetPoints(&moved, 1, 0);
    EXPECT_EQ(moved.x, 10.0);
    EXPECT_EQ(moved.y, 60.0);

    TestViewPort view;
    QImage image(200, 200, QImage::Format_RGB32);
    CDC dc;
    dc.AttachImage(&image);
    text->Draw(&dc, view.handle(), 0, 0);
    text->DrawPointHandles(&dc, view.handle());
    dc.DetachImage();

    text->Delete();
    EXPECT_EQ(doc.GetEntity(textID), nullptr);
    EXPECT_EQ(doc.GetEntity(textID + 1), nullptr);
    EXPECT_EQ(doc.GetEntity(textID + 2), nullptr);
    EXPECT_EQ(doc.GetEntity(otherID), other);
    EXPECT_EQ(doc.GetRootGroup()->GetMemberIDs(), (std::vector<int> { otherID }));
}

// The members are the list's, wherever their ids are: one added later sits
// after an unrelated entity and is still the text's second control line.
TEST(TextEntityMembers, ListedMembersNeedNotFollowTheText)
{
    CKrdDoc doc;
    CTextEntity* text = AddTextArt(doc, { kTwoLines[0] }, 1.0f);
    AddPlainLine(doc, { { 0, 0, 0 }, { 5, 5, 0 } });
    CDrawEntity member;
    member.SetTypeCode(kControlLine);
    ASSERT_EQ(doc.AddTextDrawEntity(&member, "", kTwoLines[1].data(), 2, text), 1);
    text->SetLineThickness(2.0f);
    EXPECT_EQ(text->GetChildID(2), text->GetID() + 3);
    EXPECT_EQ(GetTextArtMemberID(doc, *text, 2), text->GetID() + 3);
    EXPECT_DOUBLE_EQ(text->GetHeight(), 40.0);
}

// Saved and reopened, the text takes the next id and its members the ids
// after it, in list order, whatever ids they had.
TEST(TextEntityArchive, MembersTakeTheIdsAfterTheText)
{
    CKrdDoc source;
    CTextEntity* text = AddTextArt(source, { kTwoLines[0] }, 1.0f);
    AddPlainLine(source, { { 0, 0, 0 }, { 5, 5, 0 } });
    CDrawEntity member;
    member.SetTypeCode(kControlLine);
    source.AddTextDrawEntity(&member, "", kTwoLines[1].data(), 2, text);
    text->SetLineThickness(1.96f);
    text->SetTextArtFlags(0x100);
    text->SetCharacterSpacing(1.5f);
    const std::vector<BYTE> bytes = WriteDrawing(source);

    CKrdDoc doc;
    AddPlainLine(doc, { { 1, 1, 0 }, { 2, 2, 0 } });
    ReadDrawing(doc, bytes);
    auto* loaded = dynamic_cast<CTextEntity*>(doc.GetEntity(2));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetMemberIDs(), (std::vector<int> { 3, 4 }));
    for (const int id : { 3, 4 }) {
        ASSERT_NE(doc.GetEntity(id), nullptr);
        EXPECT_EQ(doc.GetEntity(id)->GetOwnerID(), 2);
        EXPECT_EQ(doc.GetEntity(id)->GetTypeCode(), kControlLine);
    }
    // The plain line after the text comes next.
    EXPECT_EQ(doc.GetEntityType(5), kLineType);
    EXPECT_EQ(doc.GetNextEntityID(), 6);
    EXPECT_EQ(doc.GetRootGroup()->GetMemberIDs(), (std::vector<int> { 1, 2, 5 }));
    EXPECT_EQ(loaded->GetTextArtFlags(), 0x100);
    EXPECT_EQ(loaded->GetCharacterSpacing(), 1.5f);
    EXPECT_EQ(std::string(loaded->GetText()), "Text");
    EXPECT_DOUBLE_EQ(loaded->GetHeight(), 40.0);
    CPoint3D low;
    CPoint3D high;
    loaded->GetExtents(low, high);
    EXPECT_EQ(high.y, 40.0);
}

// A count naming more members than exist is written as the number written,
// so the file reads back.
TEST(TextEntityArchive, CountPastTheListIsStoredAsTheMembersWritten)
{
    CKrdDoc source;
    AddTextArt(source, kTwoLines, 4.0f);
    CKrdDoc doc;
    ReadDrawing(doc, WriteDrawing(source));
    auto* loaded = dynamic_cast<CTextEntity*>(doc.GetEntity(1));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetMemberIDs(), (std::vector<int> { 2, 3 }));
    EXPECT_EQ(doc.GetNextEntityID(), 4);
}

TEST(TextEntityArchive, EveryPrefixIsRefusedWithTheDocumentUnchanged)
{
    CKrdDoc source;
    AddTextArt(source, kTwoLines, 2.0f);
    AddPlainLine(source, { { 0, 0, 0 }, { 5, 5, 0 } });
    const std::vector<BYTE> bytes = WriteDrawing(source);
    CKrdDoc doc;
    AddPlainLine(doc, { { 1, 1, 0 }, { 2, 2, 0 } });
    const DocumentShape before = Shape(doc);
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        EXPECT_THROW(ReadDrawing(doc, { bytes.begin(), bytes.begin() + std::ptrdiff_t(length) }),
            CArchiveException)
            << length;
        ASSERT_TRUE(Shape(doc) == before) << length;
    }
}

// Stored member counts that are no count fail the load and change nothing.
TEST(TextEntityArchive, BrokenMemberCountsAreRefused)
{
    struct Case {
        const char* name;
        float thickness;
    };
    const Case cases[] = {
        { "negative", -2.0f },
        { "not a number", std::numeric_limits<float>::quiet_NaN() },
        { "beyond the stream", 1e6f },
        { "one more than stored", 3.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKrdDoc source;
        CTextEntity* text = AddTextArt(source, kTwoLines, 2.0f);
        std::vector<BYTE> bytes = WriteDrawing(source);
        // The thickness float follows the object count (4), the class record
        // (2 + 2 + 2 + 11 bytes for "CTextEntity"), the id and the colour.
        const std::size_t at = 4 + 6 + std::strlen("CTextEntity") + 4 + 4;
        float stored = 0;
        std::memcpy(&stored, &bytes[at], 4);
        ASSERT_EQ(stored, text->GetLineThickness());
        std::memcpy(&bytes[at], &c.thickness, 4);
        CKrdDoc doc;
        AddPlainLine(doc, { { 1, 1, 0 }, { 2, 2, 0 } });
        const DocumentShape before = Shape(doc);
        EXPECT_THROW(ReadDrawing(doc, bytes), CArchiveException);
        EXPECT_TRUE(Shape(doc) == before);
    }
}

// A member must be an entity read right there: a group, or an object handed
// out before, is refused.
TEST(TextEntityArchive, MembersThatAreNotNewEntitiesAreRefused)
{
    CKrdDoc scratch;
    CTextEntity text(&scratch);
    text.SetTypeCode(BYTE(kTextArtType));
    text.SetLineThickness(1.0f);
    CGroup group(&scratch);
    group.SetTypeCode(kGroupTypeCode);
    group.SetOwnsMembers(1);
    group.AppendMemberIDs({ 1 });
    struct Case {
        const char* name;
        bool self;
    };
    for (const Case& c : { Case { "a group", false }, Case { "the text itself", true } }) {
        SCOPED_TRACE(c.name);
        const std::vector<BYTE> bytes = [&] {
            CMemFile file;
            CArchive ar(&file, CArchive::store);
            ar << 1;
            ar.WriteClass(RUNTIME_CLASS(CTextEntity));
            text.CDrawEntity::Serialize(ar);
            ar.WriteCount(1);
            ar << 7 << 0 << 1.0f;
            if (c.self)
                ar << WORD(2); // the object after its class: the text
            else
                ar.WriteObject(&group);
            ar.Close();
            return file.Detach();
        }();
        CKrdDoc doc;
        AddPlainLine(doc, { { 1, 1, 0 }, { 2, 2, 0 } });
        const DocumentShape before = Shape(doc);
        EXPECT_THROW(ReadDrawing(doc, bytes), CArchiveException);
        EXPECT_TRUE(Shape(doc) == before);
    }
}

// The undo copy is a text entity with copies of the members; the original
// keeps its own.
TEST(TextEntityCopies, UndoCopyKeepsItsMembers)
{
    CKrdDoc doc;
    CTextEntity* text = AddTextArt(doc, kTwoLines, 2.0f);
    const std::vector<int> members = text->GetMemberIDs();
    const int copyID = text->Duplicate(0);
    ASSERT_GT(copyID, 0);
    EXPECT_EQ(text->GetUndoCopyID(), copyID);
    auto* copy = dynamic_cast<CTextEntity*>(doc.GetEntity(copyID));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetMemberIDs(), (std::vector<int> { copyID + 1, copyID + 2 }));
    EXPECT_EQ(copy->GetChildEntity(2)->GetOwnerID(), copyID);
    EXPECT_EQ(copy->GetChildEntity(2)->GetTypeCode(), kControlLine);
    EXPECT_EQ(text->GetMemberIDs(), members);
    // Points restored from the copy reach the members too.
    text->Move(CPoint3D(5, 5, 0), 0);
    text->CopyPointsFrom(copyID);
    CPoint3D point;
    text->GetChildEntity(2)->GetPoints(&point, 1, 0);
    EXPECT_EQ(point.y, 40.0);
}

// Control lines attached are clones, moved by the offset; replaced ones
// leave the list erased (kept for undo) and the clones take positions 1
// and 2 with their codes raised by 100; an assignment takes the source's
// text and clones of its first two control lines.
TEST(TextEntityCopies, AttachReplaceAndAssignControlLines)
{
    CKrdDoc doc;
    CEntity* first = AddPlainLine(doc, kTwoLines[0]);
    CEntity* second = AddPlainLine(doc, kTwoLines[1]);
    CTextEntity* text = AddTextArt(doc, {}, 0.0f);
    text->AttachControlLines(first, second, CPoint3D(0, 10, 0));
    EXPECT_EQ(text->GetMemberCount(), 2);
    ASSERT_EQ(text->GetMemberPositions(), 2);
    EXPECT_NE(text->GetChildEntity(1), first);
    CPoint3D point;
    text->GetChildEntity(2)->GetPoints(&point, 1, 0);
    EXPECT_EQ(point.y, 50.0);
    first->GetPoints(&point, 1, 0);
    EXPECT_EQ(point.y, 0.0);

    CEntity* oldFirst = text->GetChildEntity(1);
    text->ReplaceControlLines(second, first);
    ASSERT_EQ(text->GetMemberIDs().size(), 2u);
    EXPECT_TRUE(oldFirst->IsErased());
    CEntity* newFirst = text->GetChildEntity(1);
    EXPECT_EQ(newFirst->GetTypeCode(), kControlLine);
    EXPECT_EQ(newFirst->GetOwnerID(), text->GetID());
    newFirst->GetPoints(&point, 1, 0);
    EXPECT_EQ(point.y, 40.0);

    CTextEntity* other = AddTextArt(doc, {}, 0.0f);
    text->SetText("Other");
    other->AssignFrom(*text);
    EXPECT_EQ(std::string(other->GetText()), "Other");
    ASSERT_EQ(other->GetMemberPositions(), 2);
    EXPECT_NE(other->GetChildID(1), text->GetChildID(1));
    other->GetChildEntity(1)->GetPoints(&point, 1, 0);
    EXPECT_EQ(point.y, 40.0);
    EXPECT_EQ(other->AssignFrom(*other), other);
    EXPECT_EQ(other->GetMemberPositions(), 2);
}

// A control line of more points than the old fixed work block boxes the
// text with all of them.
TEST(TextEntityExtents, LongControlLinesCountWhole)
{
    CKrdDoc doc;
    Line longLine;
    for (int i = 0; i < 6000; ++i)
        longLine.push_back(CPoint3D(i, i % 7, 0));
    CTextEntity* text = AddTextArt(doc, { longLine }, 1.0f);
    CPoint3D low;
    CPoint3D high;
    text->GetExtents(low, high);
    EXPECT_EQ(low.x, 0.0);
    EXPECT_EQ(high.x, 5999.0);
    EXPECT_EQ(high.y, 6.0);
    text->GetChildEntity(1)->GetExtents(low, high);
    EXPECT_EQ(high.x, 5999.0);
}

// The height between the first two control lines, in points of the
// drawing unit: 0.722 units are 72 points.
TEST(TextEntitySizes, HeightToPointSize)
{
    for (const double unit : { 1.0, 2.54, 25.4, 72.0 }) {
        SCOPED_TRACE(unit);
        CKrdDoc doc;
        doc.SetDrawingUnit(unit);
        CTextEntity* text = AddTextArt(doc, kTwoLines, 2.0f);
        EXPECT_EQ(text->HeightToPointSize(float(0.722 * unit * 24.0 / 72.0)), 24);
        EXPECT_EQ(text->HeightToPointSize(float(0.722 * unit)), 72);
    }
}

TEST(TextFont, EncodeCutsTheTextToFitTheSuffix)
{
    LOGFONT font {};
    font.lfWeight = 700;
    font.lfItalic = 1;
    font.lfCharSet = 0;
    font.lfPitchAndFamily = 34;
    std::strcpy(font.lfFaceName, "Arial");
    std::string text(250, 'a');
    EncodeTextFont(text, font);
    EXPECT_EQ(text.size(), 254u);
    EXPECT_EQ(text.substr(text.size() - 16),
        "\x14"
        "7001000034Arial");
    // A text with a suffix keeps it.
    const std::string once = text;
    EncodeTextFont(text, font);
    EXPECT_EQ(text, once);
    // Never cut inside a character: the suffix leaves 238 bytes of room,
    // which end on a character boundary after 125 two-byte characters but
    // inside one after a single byte and 125 of them.
    std::string wide;
    for (int i = 0; i < 125; ++i)
        wide += "\xC3\xA9";
    EncodeTextFont(wide, font);
    EXPECT_EQ(wide.find('\x14'), 238u);
    std::string odd = "x";
    for (int i = 0; i < 125; ++i)
        odd += "\xC3\xA9";
    EncodeTextFont(odd, font);
    EXPECT_EQ(odd.find('\x14'), 237u);
}

TEST(TextFont, DecodeReadsTheSuffix)
{
    std::string text = "Hello\x14"
                       "4001001034Times New Roman\r\n";
    LOGFONT font {};
    DecodeTextFont(&font, text, -1000);
    EXPECT_EQ(text, "Hello");
    EXPECT_EQ(font.lfHeight, -1000);
    EXPECT_EQ(font.lfWeight, 400);
    EXPECT_EQ(font.lfItalic, 1);
    EXPECT_EQ(font.lfCharSet, 1);
    EXPECT_EQ(font.lfPitchAndFamily, 4);
    EXPECT_EQ(font.lfOutPrecision, 7);
    EXPECT_EQ(font.lfClipPrecision, 0x30);
    EXPECT_STREQ(font.lfFaceName, "Times New Roman");
}

// A face name longer than the 31 bytes the font takes is cut at a character
// boundary, never inside one, and never past the field.
TEST(TextFont, LongFaceNamesAreCutAtACharacter)
{
    struct Case {
        const char* name;
        std::string face;
        std::string expected;
    };
    const std::string thirty(30, 'F');
    const Case cases[] = {
        { "ASCII", std::string(40, 'F'), std::string(31, 'F') },
        { "a two-byte character across the end",
            thirty
                + "\xC3\xA9"
                  "x",
            thirty },
        { "a two-byte character at the end",
            std::string(29, 'F')
                + "\xC3\xA9"
                  "x",
            std::string(29, 'F') + "\xC3\xA9" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "T\x14"
                           "4000000034"
            + c.face;
        LOGFONT font {};
        DecodeTextFont(&font, text, 10);
        EXPECT_EQ(std::string(font.lfFaceName), c.expected);
    }
}

TEST(TextFont, EntityFontRoundTrip)
{
    CDrawEntity entity;
    entity.SetText("Label\x14"
                   "4000000034Arial");
    LOGFONT font = GetTextFont(entity);
    EXPECT_STREQ(font.lfFaceName, "Arial");
    EXPECT_EQ(font.lfHeight, -1000);
    std::strcpy(font.lfFaceName, "Courier");
    font.lfWeight = 700;
    SetTextFont(entity, font);
    EXPECT_EQ(std::string(entity.GetText()),
        "Label\x14"
        "7000000004Courier");
}

namespace {

// What the installed drawers were asked to draw.
struct DrawLog {
    int newText = 0;
    int shadows = 0;
    int regions = 0;
    std::vector<int> outlines; // `outside` of each outline asked for
    std::vector<double> widths;
    float lineScaleSeen = -1.0f;
};
DrawLog g_log;

void LogNewText(CDC*, CViewPort*, CKrdDoc*, int, CTextEntity& attributes, const CString&,
    const CPoint3D*, int, int, int shadow, CRgn* region, float)
{
    ++g_log.newText;
    g_log.shadows += shadow;
    g_log.lineScaleSeen = attributes.GetLineScale();
    if (region) {
        ++g_log.regions;
        region->SetRectRgn(10, 20, 30, 40);
    }
}

void LogOutline(CKrdDoc*, int, double width, int outside, COLORREF, CViewPort*, CDC*, int)
{
    g_log.outlines.push_back(outside);
    g_log.widths.push_back(width);
}

const TextDrawers kLoggingDrawers { nullptr, nullptr, LogNewText, nullptr, nullptr, LogOutline };

class TextEntityDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log = DrawLog {};
        previous = SetTextDrawers(&kLoggingDrawers);
        text = AddTextArt(doc, kTwoLines, 2.0f);
        text->SetLineScale(3.0f);
        text->SetHatchScale(5.0f);
        image.fill(Qt::white);
        dc.AttachImage(&image);
    }
    void TearDown() override
    {
        dc.DetachImage();
        SetTextDrawers(previous);
    }

    const TextDrawers* previous = nullptr;
    CKrdDoc doc;
    CTextEntity* text = nullptr;
    TestViewPort view;
    QImage image { 200, 200, QImage::Format_RGB32 };
    CDC dc;
};

} // namespace

// The line type of a Text Art object asks for its outline effects: the
// first (outer) in 30..59, the second in 60..89, both from 90.
TEST_F(TextEntityDraw, LineTypeChoosesTheOutlines)
{
    struct Case {
        signed char lineType;
        std::vector<int> outlines;
        std::vector<double> widths;
    };
    const Case cases[] = {
        { 0, {}, {} },
        { 29, {}, {} },
        { 45, { 1 }, { 3.0 } },
        { 75, { 0 }, { 5.0 } },
        { 95, { 1, 0 }, { 3.0, 5.0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.lineType));
        g_log = DrawLog {};
        text->SetLineType(c.lineType);
        text->Draw(&dc, view.handle(), 0, 0);
        EXPECT_EQ(g_log.newText, 1);
        EXPECT_EQ(g_log.outlines, c.outlines);
        EXPECT_EQ(g_log.widths, c.widths);
        // The widths are the outlines': the text engine sees none, and
        // they are back afterwards.
        EXPECT_EQ(g_log.lineScaleSeen, 0.0f);
        EXPECT_EQ(text->GetLineScale(), 3.0f);
        EXPECT_EQ(text->GetHatchScale(), 5.0f);
    }
}

// While the executor picks, the text is drawn plain, once, with no shadow
// or outlines; a shadow otherwise draws a shadow copy first.
TEST_F(TextEntityDraw, PickingDrawsPlainAndShadowsDrawFirst)
{
    text->SetLineType(95);
    text->SetShadowStyle(1);
    doc.SetPickingFlag(1);
    text->Draw(&dc, view.handle(), 0, 0);
    EXPECT_EQ(g_log.newText, 1);
    EXPECT_EQ(g_log.shadows, 0);
    EXPECT_TRUE(g_log.outlines.empty());
    EXPECT_EQ(text->GetLineType(), 95);
    doc.SetPickingFlag(0);
    g_log = DrawLog {};
    text->Draw(&dc, view.handle(), 0, 0);
    EXPECT_EQ(g_log.newText, 2);
    EXPECT_EQ(g_log.shadows, 1);
}

// A filled text fills the glyph region the engine builds, and leaves the
// application's line type and thickness as they were.
TEST_F(TextEntityDraw, FilledTextFillsTheGlyphRegion)
{
    text->SetFill("", 1);
    text->SetFillColor(0x000000FF, 0);
    CAppContext& app = GetAppContext();
    const signed char lineType = app.GetLineType();
    const float thickness = app.GetLineThickness();
    app.SetLineType(-2);
    app.SetLineThickness(1.5f);
    text->Draw(&dc, view.handle(), 0, 0);
    EXPECT_EQ(app.GetLineType(), -2);
    EXPECT_EQ(app.GetLineThickness(), 1.5f);
    app.SetLineType(lineType);
    app.SetLineThickness(thickness);
    EXPECT_EQ(g_log.regions, 1);
    EXPECT_EQ(image.pixel(15, 25), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(35, 25), qRgb(255, 255, 255));
    // The region is kept for the view, and the line-type scale is back.
    CRect rect;
    text->GetScreenRect(&rect, view.handle(), 0);
    EXPECT_EQ(g_log.regions, 1);
    EXPECT_TRUE(rect.PtInRect(CPoint(15, 25)));
    EXPECT_EQ(text->GetLineScale(), 3.0f);
}

// Without drawers installed nothing is drawn, and nothing fails.
TEST_F(TextEntityDraw, WithoutDrawersNothingIsDrawn)
{
    SetTextDrawers(nullptr);
    text->SetLineType(95);
    text->Draw(&dc, view.handle(), 0, 0);
    EXPECT_EQ(g_log.newText, 0);
    QImage white(image.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(image, white);
}
