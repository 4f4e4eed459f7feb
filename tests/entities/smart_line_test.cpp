// Smart lines: the nine built-in patterns painted into an image, redraws
// that give the same pixels, the entity's copies and names, and line styles
// that replace a plain line by a smart line and back.
#include "entities/smart_line_entity.h"

#include "../support/test_app_context.h"
#include "../support/test_view_port.h"
#include "../support/watchdog.h"
#include "archive_bytes.h"
#include "document/krd_doc.h"
#include "entities/line_style.h"
#include "geometry/constants.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"
#include "render/line_settings.h"
#include "render/render_view.h"
#include "render/smart_line.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Opaque white, matching what QImage::pixel returns for an untouched pixel of a Format_RGB32
// image, where the alpha byte reads as 0xFF.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kBand = RGB(210, 210, 210);
constexpr COLORREF kInner = RGB(255, 200, 0);
// A pattern scale of 24 makes the built-in pattern 12 long and 9 high (the
// drawing unit being 1 without a document).
constexpr float kScale = 24.0f;

// COLORREF keeps red in its lowest byte and QRgb keeps blue there, so the channels have to be
// swapped before pixels are compared. kInner, RGB(255, 200, 0), is 0x0000C8FF as a COLORREF and
// becomes 0xFFFFC800.
QRgb Rgb(COLORREF c)
{
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

class SmartLinePaint : public ::testing::Test {
public:
    // Static and public because AllBuiltInTypes, a free function outside the fixture, builds its
    // lines here too. The thickness set is the pattern scale, so a test that wants an ordinary
    // line width has to overwrite it afterwards.
    static std::unique_ptr<CSmartLineEntity> Line(
        int lineType, std::vector<CPoint3D> points, BYTE typeCode = kLineType)
    {
        auto entity = std::make_unique<CSmartLineEntity>();
        entity->SetTypeCode(typeCode);
        entity->ReplacePoints(points.data(), int(points.size()));
        entity->SetPointCount(short(points.size()));
        entity->SetColor(kBlack);
        entity->SetLineType(static_cast<signed char>(lineType));
        entity->SetLineThickness(kScale);
        entity->SetLineStyleValue(kBand, 0);
        entity->SetLineStyleValue(kInner, 1);
        entity->SetWideLineFill(1);
        return entity;
    }

protected:
    // Both accessors hand out shared state by reference. Resetting it before each test keeps the
    // pixels independent of what ran earlier in the same process.
    void SetUp() override
    {
        CurrentLineSettings() = LineSettings {};
        ThickLineEndCaps() = kStartCap | kEndCap;
    }
    // Draws the lines in order into one image, so a later line paints over an earlier one. The DC
    // draws into the local image and is detached before that image is returned.
    QImage Paint(const std::vector<std::unique_ptr<CSmartLineEntity>>& lines, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        CDC dc;
        dc.AttachImage(&image);
        for (const auto& line : lines)
            line->Draw(&dc, view.handle(), 0, 0);
        dc.DetachImage();
        return image;
    }
    // Compares with tests/data/entities/<name>.png; a missing reference is
    // written to the build directory for inspection and the test fails.
    static void ExpectImage(const QImage& image, const char* name)
    {
        const QString path = QString(TESSALY_TEST_DATA) + "/entities/" + name + ".png";
        const QImage expected(path);
        if (expected.isNull()) {
            image.save(QString(name) + ".png");
            ADD_FAILURE() << "no reference image " << path.toStdString();
            return;
        }
        // A PNG may load in another pixel format, and QImage equality is false for differing
        // formats even if the colours agree, hence the conversion before comparing.
        EXPECT_EQ(expected.convertToFormat(QImage::Format_RGB32), image) << name;
    }
    // Counts exact matches in rows top to bottom - 1, so blended edge shades are not included. The
    // rows must lie inside the image, since pixel() has no valid result outside it.
    static int CountColor(const QImage& image, QRgb color, int top, int bottom)
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == color ? 1 : 0;
        return n;
    }

    TestViewPort view; // world and device 1:1 at 100 %
};

// One row of 28 pixels a type: a straight stretch, a corner and a short
// last stretch that gets no pieces.
std::vector<std::unique_ptr<CSmartLineEntity>> AllBuiltInTypes()
{
    std::vector<std::unique_ptr<CSmartLineEntity>> lines;
    for (int type = 1; type <= 9; ++type) {
        const double y = 16 + 28 * (type - 1);
        lines.push_back(SmartLinePaint::Line(
            type, { { 10, y, 0 }, { 110, y, 0 }, { 140, y + 8, 0 }, { 146, y + 8, 0 } }));
    }
    return lines;
}

TEST_F(SmartLinePaint, NineBuiltInPatterns)
{
    const auto lines = AllBuiltInTypes();
    const QImage image = Paint(lines, 160, 260);
    // Every row has ink, and the types with bands show the band colour.
    for (int type = 1; type <= 9; ++type) {
        // The windows follow each other without overlap: rows 2 to 29 for type 1, 30 to 57 for
        // type 2, up to 226 to 253 for type 9. Ink found in a window is therefore credited to one
        // type.
        const int top = 28 * (type - 1) + 2;
        EXPECT_GT(CountColor(image, Rgb(kBlack), top, top + 28), 20) << type;
        // Compares two booleans, so it checks both directions: types 1 to 5 need more than 100
        // band pixels, and types 6 to 9 must not have that many.
        EXPECT_EQ(CountColor(image, Rgb(kBand), top, top + 28) > 100, type <= 5) << type;
    }
    // The river's inner band and the filled stars, bolts and heads.
    for (int type : { 3, 6, 8, 9 })
        EXPECT_GT(CountColor(image, Rgb(kInner), 28 * (type - 1) + 2, 28 * type), 5) << type;
    ExpectImage(image, "smart_lines");
}

TEST_F(SmartLinePaint, RedrawsGiveTheSamePixels)
{
    // The same entities are drawn twice instead of being rebuilt, so state that the first draw
    // leaves in an entity, or that carries over between draws, would show as a difference.
    const auto lines = AllBuiltInTypes();
    const QImage first = Paint(lines, 160, 260);
    const QImage second = Paint(lines, 160, 260);
    EXPECT_EQ(first, second);
}

TEST_F(SmartLinePaint, PulseHeightsRepeatOnEveryStretch)
{
    // Two stretches of three pulses each, the second shifted right by 40:
    // the k-th pulse of each has the same height, so the ink matches.
    std::vector<std::unique_ptr<CSmartLineEntity>> one, two;
    // Each stretch is 36 long, which holds exactly three of the 12 long patterns.
    one.push_back(Line(5, { { 4, 30, 0 }, { 40, 30, 0 } }));
    two.push_back(Line(5, { { 44, 30, 0 }, { 80, 30, 0 } }));
    const QImage a = Paint(one, 90, 60);
    const QImage b = Paint(two, 90, 60);
    // Two blank images would also compare equal, so ink is required first.
    EXPECT_GT(CountColor(a, Rgb(kBlack), 0, 60), 10);
    // Columns 0 to 41 of the first image are held against columns 40 to 81 of the second, which
    // undoes the shift of 40.
    EXPECT_EQ(a.copy(0, 0, 42, 60), b.copy(40, 0, 42, 60));
}

TEST_F(SmartLinePaint, LineTypeZeroDrawsAsAPlainLine)
{
    std::vector<std::unique_ptr<CSmartLineEntity>> lines;
    lines.push_back(Line(0, { { 5, 5, 0 }, { 55, 35, 0 }, { 20, 38, 0 } }));
    // Line() has set 24 here as a pattern scale. The zero has to be in place before both the smart
    // drawing and the CopyTo below, so that the two drawings start from the same attributes.
    lines.back()->SetLineThickness(0.0f);
    const QImage smart = Paint(lines, 60, 40);
    QImage plain(60, 40, QImage::Format_RGB32);
    plain.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&plain);
    CDrawEntity entity;
    // The copy is a CDrawEntity, so its Draw is the plain one, and it gives the reference pixels
    // for the smart line's own handling of type 0.
    lines.back()->CopyTo(&entity, 1);
    entity.Draw(&dc, view.handle(), 0, 0);
    dc.DetachImage();
    EXPECT_EQ(smart, plain);
}

TEST_F(SmartLinePaint, PathsLongerThanAThousandPointsArePatternedToTheirEnd)
{
    // 1,500 points along a line: a fixed path buffer of 1,000 points would
    // leave the right half bare.
    std::vector<CPoint3D> points;
    // Point i lies at x = 4 + 0.1 i: the thousandth (i = 999) at 103.9 and the last at 153.9.
    // Columns 120 to 149, scanned below, are thus reached only by points past the thousandth.
    for (int i = 0; i < 1500; ++i)
        points.emplace_back(4 + i * 0.1, 20, 0);
    std::vector<std::unique_ptr<CSmartLineEntity>> lines;
    lines.push_back(Line(6, points));
    const QImage image = Paint(lines, 160, 40);
    int rightInk = 0;
    for (int x = 120; x < 150; ++x)
        for (int y = 0; y < 40; ++y)
            rightInk += image.pixel(x, y) != kWhite ? 1 : 0;
    EXPECT_GT(rightInk, 20);
}

// A stretch to a point far away was given as many pieces as its length
// holds (a billion here, or a count out of the int range, which gave none),
// laid one by one for minutes. Like dashes, a stretch lays a bounded number
// of pieces, from its start, so the pieces at the near end are as before.
// (The bands of types 1 to 5 are wide lines, drawn apart from the pieces.)
TEST_F(SmartLinePaint, AStretchToAPointFarAwayLaysABoundedNumberOfPieces)
{
    // At 12 a piece, 1e10 would hold about 830 million pieces, which still fits an int, while 1e17
    // would hold about 8e15, which does not. The two values cover both cases.
    for (const double far : { 1e10, 1e17 }) {
        SCOPED_TRACE(far);
        std::vector<std::unique_ptr<CSmartLineEntity>> near, reaching;
        for (int type = 1; type <= 9; ++type) {
            const double y = 16 + 28 * (type - 1);
            // The near line ends at 190, beyond the right edge at 160, so both lines cross the
            // whole visible width and the images can be compared up to the edge.
            near.push_back(Line(type, { { 10, y, 0 }, { 190, y, 0 } }));
            reaching.push_back(Line(type, { { 10, y, 0 }, { far, y, 0 } }));
        }
        // Lives until the end of the loop body, so both paintings run under it and each distance
        // gets a new one.
        const test_support::Watchdog guard("drawing smart lines to a point far away", 30);
        const QImage image = Paint(reaching, 160, 260);
        const QImage expected = Paint(near, 160, 260);
        // Row 142 is where the window of type 6 begins. The five band types above it are still
        // drawn, and so must finish in time, but their pixels are not compared.
        const int top = 28 * 5 + 2;
        EXPECT_EQ(image.copy(0, top, 160, 260 - top), expected.copy(0, top, 160, 260 - top));
    }
}

TEST(SmartLineNames, FollowTheLineType)
{
    struct Case {
        int lineType;
        const char* name;
    };
    // Types 14, 0 and -3 have no name of their own and fall back to the general one. The spacing
    // before the number differs between names and is part of what is checked.
    for (const Case& c : { Case { 1, "Road 0" }, Case { 4, "Film0" }, Case { 6, "Star Line Type0" },
             Case { 10, "SmartLine - Drawing File 0" }, Case { 13, "Rose - unavailable 0" },
             Case { 14, "Drawing File 0" }, Case { 0, "Drawing File 0" },
             Case { -3, "Drawing File 0" } }) {
        CSmartLineEntity entity;
        entity.SetID(0);
        entity.SetLineType(static_cast<signed char>(c.lineType));
        EXPECT_EQ(std::string(entity.GetName()), c.name) << c.lineType;
    }
    // A name that was set is returned unchanged, without a type name or number.
    CSmartLineEntity named;
    named.SetName("kept");
    EXPECT_EQ(std::string(named.GetName()), "kept");
}

// The replacement of a line by a line style, in a document.
class LineStyleChange : public ::testing::Test {
protected:
    void SetUp() override
    {
        style.styleID = 3;
        style.lineScale = 5.0;
        style.lineThickness = 2.0;
        style.backgroundColor = kBand;
        style.foregroundColor = kInner;
        style.color = RGB(0, 0, 200);
        settings.lineStyles = { style };
    }

    int AddLine(int lineType)
    {
        CPoint3D points[3] = { { 0, 0, 0 }, { 50, 0, 0 }, { 50, 40, 0 } };
        doc.AddEntity(kLineType, points, 3, "");
        // The new entity has the ID just before the next free one: if the next ID was 5, it is 6
        // after the add and the entity is 5. The other tests find new entities the same way.
        const int id = doc.GetNextEntityID() - 1;
        doc.GetEntity(id)->SetLineType(static_cast<signed char>(lineType));
        return id;
    }

    TestAppContext settings;
    LineStyleRecord style;
    CKrdDoc doc;
};

TEST_F(LineStyleChange, APlainLineGivenASmartTypeIsReplacedBySelectedSmartLine)
{
    const int old = AddLine(0);
    // Differs from the style's colour, so the colour check below shows that the replacement takes
    // the style's colour and does not inherit the old line's.
    doc.GetEntity(old)->SetColor(RGB(9, 9, 9));
    const int next = doc.GetNextEntityID();
    doc.GetEntity(old)->SetLineStyle(3, nullptr, 0, 0, 0);

    CEntity* before = doc.GetEntity(old);
    EXPECT_TRUE(before->IsErased());
    EXPECT_EQ(before->GetJournalState(), 1); // journaled, one undo brings it back
    // The lowest mark bit is the selection: it leaves the erased line and is set on its
    // replacement.
    EXPECT_EQ(before->GetMark() & 1, 0);
    // Exactly one entity was added. This is fatal on failure because the lines below look up that
    // ID.
    ASSERT_EQ(doc.GetNextEntityID(), next + 1);
    auto* created = dynamic_cast<CSmartLineEntity*>(doc.GetEntity(next));
    ASSERT_NE(created, nullptr);
    EXPECT_FALSE(created->IsErased());
    EXPECT_EQ(created->GetTypeCode(), kLineType);
    EXPECT_EQ(created->GetPointCount(), 3);
    EXPECT_EQ(created->GetLineType(), 3);
    // The record's thickness as it is: the pattern scale.
    EXPECT_FLOAT_EQ(created->GetLineThickness(), 2.0f);
    EXPECT_FLOAT_EQ(created->GetLineScale(), 5.0f);
    EXPECT_EQ(created->GetColor(), style.color);
    EXPECT_EQ(created->GetLineStyleValue(0), kBand);
    EXPECT_EQ(created->GetLineStyleValue(1), kInner);
    EXPECT_EQ(created->GetMark() & 1, 1);
    EXPECT_EQ(doc.GetFirstSelectedEntity(), created);
}

TEST_F(LineStyleChange, ASmartLineGivenAPlainTypeBecomesAPlainLineInDrawingUnits)
{
    const int old = AddLine(0);
    doc.GetEntity(old)->SetLineStyle(3, nullptr, 0, 0, 0);
    const int smart = doc.GetNextEntityID() - 1;
    LineStyleRecord plain = style;
    plain.styleID = 0;
    doc.GetEntity(smart)->SetLineStyle(0, &plain, 0, 0, 0);

    EXPECT_TRUE(doc.GetEntity(smart)->IsErased());
    CEntity* created = doc.GetEntity(doc.GetNextEntityID() - 1);
    ASSERT_NE(created, nullptr);
    // Compares the exact class, since a cast to CDrawEntity would also succeed for a smart line,
    // which derives from it.
    EXPECT_EQ(created->GetRuntimeClass(), RUNTIME_CLASS(CDrawEntity));
    EXPECT_EQ(created->GetLineType(), 0);
    // The record's 2.0 is multiplied by the drawing unit for a plain line, whereas a smart line
    // takes the same 2.0 unscaled.
    EXPECT_FLOAT_EQ(created->GetLineThickness(), float(2.0 * doc.GetDrawingUnit()));
    EXPECT_EQ(created->GetMark() & 1, 1);
}

// Type 99 hides the outline on the entity itself: nothing is erased or added, and the thickness of
// 1.5 is still there when type 0 shows the line again.
TEST_F(LineStyleChange, NoOutlineOnlySwitchesTheLineType)
{
    const int id = AddLine(0);
    CEntity* line = doc.GetEntity(id);
    line->SetLineThickness(1.5f);
    const int next = doc.GetNextEntityID();
    line->SetLineStyle(99, nullptr, 0, 0, 0);
    EXPECT_EQ(line->GetLineType(), 99);
    line->SetLineStyle(0, nullptr, 0, 0, 0);
    EXPECT_EQ(line->GetLineType(), 0);
    EXPECT_FLOAT_EQ(line->GetLineThickness(), 1.5f);
    EXPECT_FALSE(line->IsErased());
    EXPECT_EQ(doc.GetNextEntityID(), next);
}

TEST_F(LineStyleChange, AClockIsLeftAlone)
{
    CPoint3D points[13] = {};
    points[1] = CPoint3D(10, 0, 0);
    doc.AddEntity(kClockType, points, 13, "");
    CEntity* clock = doc.GetEntity(doc.GetNextEntityID() - 1);
    // Going from type 0 to 3 would replace a plain line. A clock keeps its type and stays in the
    // document, even with a record passed in directly.
    clock->SetLineStyle(3, &style, 0, 0, 0);
    EXPECT_EQ(clock->GetLineType(), 0);
    EXPECT_FALSE(clock->IsErased());
}

// Type 99 is decided before the plain and smart kinds: 4 to 99 hides and 99 to 4 shows. Negative
// types count as plain, so -2 to 7 is plain to smart. When neither the outline nor the kind
// changes, as with 3 to 5 or 99 to 99, the style is copied.
TEST_F(LineStyleChange, KindsByCurrentAndNewLineType)
{
    EXPECT_EQ(GetLineStyleChange(0, 99), kHideOutline);
    EXPECT_EQ(GetLineStyleChange(4, 99), kHideOutline);
    EXPECT_EQ(GetLineStyleChange(99, 4), kShowOutline);
    EXPECT_EQ(GetLineStyleChange(-2, 7), kPlainToSmart);
    EXPECT_EQ(GetLineStyleChange(12, -1), kSmartToPlain);
    EXPECT_EQ(GetLineStyleChange(3, 5), kCopyLineStyle);
    EXPECT_EQ(GetLineStyleChange(0, -4), kCopyLineStyle);
    EXPECT_EQ(GetLineStyleChange(99, 99), kCopyLineStyle);
}

TEST_F(LineStyleChange, CopyingASmartStyleTakesItsColoursAndScale)
{
    const int old = AddLine(0);
    doc.GetEntity(old)->SetLineStyle(3, nullptr, 0, 0, 0);
    auto* smart = dynamic_cast<CSmartLineEntity*>(doc.GetEntity(doc.GetNextEntityID() - 1));
    ASSERT_NE(smart, nullptr);
    LineStyleRecord river = style;
    river.lineThickness = 3.0;
    river.color = RGB(1, 2, 3);
    // The ID counter stays put because smart to smart changes the entity in place. The pointer
    // therefore remains the one to check afterwards.
    const int next = doc.GetNextEntityID();
    smart->SetLineStyle(3, &river, 1, 1, 0);
    EXPECT_EQ(doc.GetNextEntityID(), next);
    EXPECT_FLOAT_EQ(smart->GetLineThickness(), 2.0f); // kept
    EXPECT_EQ(smart->GetColor(), RGB(1, 2, 3));
    EXPECT_EQ(smart->GetFillColor(0), RGB(1, 2, 3));
    EXPECT_EQ(smart->GetWideLineFill(), 0);
}

TEST_F(LineStyleChange, DuplicateKeepsTheClassAndPatternCloneDoesNot)
{
    CDrawEntity params(&doc);
    params.SetTypeCode(kLineType);
    params.SetLineType(2);
    params.SetPointCount(2);
    const CPoint3D points[2] = { { 0, 0, 0 }, { 30, 0, 0 } };
    ASSERT_EQ(doc.AddSmartLineEntity(&params, points), 1);
    auto* smart = dynamic_cast<CSmartLineEntity*>(doc.GetEntity(doc.GetNextEntityID() - 1));
    ASSERT_NE(smart, nullptr);
    EXPECT_EQ(smart->GetPatternEntityID(), -1);
    // Moved away from the initial -1, so the check on the duplicate proves that the value was
    // carried over.
    smart->SetPatternEntityID(42);
    const int copyID = smart->Duplicate(0);
    ASSERT_GT(copyID, 0);
    EXPECT_EQ(smart->GetUndoCopyID(), copyID);
    auto* copy = dynamic_cast<CSmartLineEntity*>(doc.GetEntity(copyID));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPatternEntityID(), 42);
    EXPECT_EQ(copy->GetLineType(), 2);

    CKrdDoc other;
    // The clone in the other document is a plain CDrawEntity even though it keeps the smart line
    // type 2, unlike the duplicate, which stays a CSmartLineEntity.
    CEntity* clone = smart->CloneIntoDocument(0, &other);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetRuntimeClass(), RUNTIME_CLASS(CDrawEntity));
    EXPECT_EQ(clone->GetLineType(), 2);
}

TEST_F(LineStyleChange, OutlineRestoresTheAttributesItChanged)
{
    CDrawEntity params(&doc);
    params.SetTypeCode(kLineType);
    params.SetLineType(6);
    params.SetLineThickness(3.0f);
    params.SetColor(RGB(1, 2, 3));
    params.SetPointCount(2);
    const CPoint3D points[2] = { { 0, 0, 0 }, { 30, 0, 0 } };
    doc.AddSmartLineEntity(&params, points);
    auto* smart = dynamic_cast<CSmartLineEntity*>(doc.GetEntity(doc.GetNextEntityID() - 1));
    ASSERT_NE(smart, nullptr);
    // Together with type 6, thickness 3 and the odd colour, this gives each checked attribute a
    // distinctive value, so one left at a drawing default would be noticed.
    smart->SetShadowStyle(2);
    QImage image(40, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&image);
    smart->DrawOutline(&dc, nullptr, 0);
    dc.DetachImage();
    EXPECT_EQ(smart->GetLineType(), 6);
    EXPECT_FLOAT_EQ(smart->GetLineThickness(), 3.0f);
    EXPECT_EQ(smart->GetColor(), RGB(1, 2, 3));
    EXPECT_EQ(smart->GetShadowStyle(), 2);
    // The in-progress flag must be down again after the drawing, like the restored attributes.
    EXPECT_FALSE(smart->IsInProgress());
}

// The smart line's archive part is the draw entity's, byte for byte: only
// the class record differs.
TEST_F(LineStyleChange, ArchivePartIsTheDrawEntityPartUnderItsOwnClassName)
{
    CDrawEntity params(&doc);
    params.SetTypeCode(kBezierType);
    params.SetLineType(7);
    params.SetLineThickness(2.5f);
    params.SetLineStyleValue(kBand, 0);
    params.SetLineStyleValue(kInner, 1);
    params.SetPointCount(4);
    const CPoint3D points[4] = { { 0, 0, 0 }, { 10, 30, 0 }, { 40, 30, 0 }, { 50, 0, 0 } };
    ASSERT_EQ(doc.AddSmartLineEntity(&params, points), 1);
    CEntity* smart = doc.GetEntity(doc.GetNextEntityID() - 1);
    smart->SetName("river");

    CKrdDoc plainDoc;
    // Only a placeholder to receive the copy: CopyTo replaces its type, points and attributes.
    // Each document then holds one entity, and the two archives can be compared as a whole.
    CPoint3D first[1] = {};
    plainDoc.AddEntity(kLineType, first, 1, "");
    auto* plain = dynamic_cast<CDrawEntity*>(plainDoc.GetEntity(plainDoc.GetNextEntityID() - 1));
    ASSERT_NE(plain, nullptr);
    dynamic_cast<CDrawEntity*>(smart)->CopyTo(plain, 1);

    std::vector<BYTE> smartBytes = WriteDrawing(doc);
    const std::vector<BYTE> plainBytes = WriteDrawing(plainDoc);
    // A two-byte length, low byte first, and then the name: 16 characters plus 2 make 18. The size
    // is passed explicitly because the zero byte would end a C string. The literal is split
    // because the C after \x00 would otherwise be read as another hex digit.
    const std::string smartName("\x10\x00"
                                "CSmartLineEntity",
        18);
    const std::string plainName("\x0B\x00"
                                "CDrawEntity",
        13);
    std::string text(smartBytes.begin(), smartBytes.end());
    const std::size_t at = text.find(smartName);
    ASSERT_NE(at, std::string::npos);
    // Swapping the record shortens the text by 5 bytes, from 18 to 13. After that, every remaining
    // byte must agree.
    text.replace(at, smartName.size(), plainName);
    EXPECT_EQ(text, std::string(plainBytes.begin(), plainBytes.end()));

    // Writing the reread document must give the original bytes, including the smart class name, so
    // reading has to restore a smart line and not a plain one.
    CKrdDoc reread;
    ReadDrawing(reread, smartBytes);
    EXPECT_EQ(WriteDrawing(reread), smartBytes);
}

} // namespace
