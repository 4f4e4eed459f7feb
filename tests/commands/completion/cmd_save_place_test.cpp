// The placing completions given the way a person gives them (start, points,
// Enter): arrows, point marks, the dimension engine's kinds with their
// attributes and refusals, and Merge's drawing-handle step.
#include "../dispatch/dispatch_test_support.h"

#include "../../support/test_view_port.h"
#include "commands/completion/krd_cmd_save.h"
#include "commands/exec/exec_rows_tools.h"
#include "dimension/kd_dim.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/group.h"
#include "entities/text_entity.h"
#include "geometry/type_codes.h"
#include "items/draw_item_entity.h"
#include "items/text_box_item.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "text/rich/formats.h"
#include "text/rich/frame.h"
#include "text/rich/tree.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr WORD kArrow = 10018;
constexpr WORD kPointmark = 10021;
constexpr WORD kMerge = 10043;

// The drawing a test works on: a document, its one view and the app context that names the
// document as active. Members are destroyed in reverse order, so the view goes before the
// document; the destructor therefore takes the view out first, or the document would be left
// holding a pointer to a dead view.
struct Drawing {
    Drawing()
    {
        view.FlipY(120);
        view.document = &doc;
        doc.AddView(&view);
        app.activeDocument = &doc;
    }
    ~Drawing() { doc.RemoveView(&view); }
    // Start, the points, Enter; the entities made.
    std::vector<CDrawEntity*> Run(WORD id, const std::vector<CPoint3D>& points)
    {
        // Ids are handed out upwards, so everything the command adds lies from this number up to
        // the next free id read after Enter. Read it any later and the first entities made would
        // be missed.
        const int first = doc.GetNextEntityID();
        app.StartCommand(doc, id, 8);
        for (const CPoint3D& point : points)
            doc.AddCommandPoint(point);
        doc.OnFinishCommand();
        std::vector<CDrawEntity*> made;
        // An id in the range that no longer has an entity, or has one of another kind, fails the
        // cast and is left out, so the result can be shorter than the range of ids.
        for (int entityId = first; entityId < doc.GetNextEntityID(); ++entityId)
            if (auto* entity = dynamic_cast<CDrawEntity*>(doc.GetEntity(entityId)))
                made.push_back(entity);
        return made;
    }
    CommandAppContext app;
    RecordingFrame frame;
    CKrdDoc doc;
    TestViewPort view;
};

std::vector<CPoint3D> PointsOf(CEntity& entity)
{
    // A negative count is taken as zero, since cast to std::size_t it would ask for a huge vector.
    std::vector<CPoint3D> points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
    if (!points.empty())
        entity.GetPoints(points.data(), int(points.size()), 0);
    return points;
}

// The head size is the product of the two options: 2.0 times 0.5 gives 1.0, a value neither option
// has by itself, so using just one of them would show. Type 3 must appear at the end while the
// start keeps kNoArrowhead.
TEST(PlaceArrow, HeadIsTheSizeOptionAtTheTextSizeAndOnlyAtTheEnd)
{
    Drawing d;
    d.app.arrowHeadSize = 2.0;
    d.app.textSize = 0.5;
    d.app.arrowHeadType = 3;
    const auto made = d.Run(kArrow, { { 0, 0, 0 }, { 40, 10, 0 } });
    EXPECT_TRUE(d.app.failures.empty());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_DOUBLE_EQ(made[0]->GetArrowheadSize(), 1.0);
    EXPECT_EQ(made[0]->GetStartArrowhead(), kNoArrowhead);
    EXPECT_EQ(made[0]->GetEndArrowhead(), 3);
    EXPECT_EQ(PointsOf(*made[0]).size(), 2u);
}

// One point given becomes three in the entity: the place itself twice, then a point above it by
// the mark size. With size 2.0 and the click at (10, 20, 5) the third is y = 20 + 2 = 22, and the
// click's height of 5 is dropped to 0 in all three. The mark type is read back as the line type.
TEST(PlacePointMark, ThreePointsFlatOnTheGroundWithTheMarkType)
{
    Drawing d;
    d.app.pointMarkSize = 2.0;
    d.app.pointMarkType = 5;
    const auto made = d.Run(kPointmark, { { 10, 20, 5 } });
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->GetTypeCode(), kPointMarkType);
    EXPECT_EQ(made[0]->GetLineType(), 5);
    const auto points = PointsOf(*made[0]);
    ASSERT_EQ(points.size(), 3u);
    const CPoint3D expected[3] = { { 10, 20, 0 }, { 10, 20, 0 }, { 10, 22, 0 } };
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(points[std::size_t(i)].x, expected[i].x) << i;
        EXPECT_DOUBLE_EQ(points[std::size_t(i)].y, expected[i].y) << i;
        EXPECT_DOUBLE_EQ(points[std::size_t(i)].z, 0.0) << i;
    }
}

// Stand-ins for the engine's kinds: one adds a line of the engine's
// attributes, one meets a document that refuses.
int MakeFromRecord(CKdDim& engine, std::vector<CPoint3D>& points, int& count)
{
    // Too few points count as handled, not as refused: the answer 1 keeps the command from
    // reporting a failure, which the refusal test below relies on.
    if (count < 2)
        return 1;
    CDrawEntity record;
    // The attributes come from the engine, not from the test, so the colour, layer and type
    // checked on the entity are those the command gave the engine before it called this routine.
    engine.m_attr.CopyTo(&record, 0);
    record.SetPointCount(short(count));
    // The document's answer is handed straight back as the routine's result, so an entity that was
    // added counts as success and a 0 as refusal.
    return engine.m_pDoc->AddEntityFromParams(&record, "", points.data());
}

// Answers 0 without adding anything, the result the command has to turn into a reported failure.
int RefusedByDocument(CKdDim&, std::vector<CPoint3D>&, int&)
{
    return 0;
}

struct DimensionCase {
    std::string name;
    WORD command;
    // Each flag is written to the profile and also picks the value expected afterwards: true means
    // the drawing's current colour or layer, false the one kept for dimensions.
    bool colorCurrent;
    bool layerCurrent;
    int type;
};

// GoogleTest finds this by argument type and prints the case's name in a failure; without it the
// parameter would be shown as raw bytes.
void PrintTo(const DimensionCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlaceDimension : public ::testing::TestWithParam<DimensionCase> {
protected:
    void SetUp() override { SetDimensionKindRoutine(GetParam().command, &MakeFromRecord); }
    void TearDown() override { SetDimensionKindRoutine(GetParam().command, nullptr); }
};

TEST_P(PlaceDimension, RecordTakesTheDimensionOrCurrentColourAndLayer)
{
    const DimensionCase& c = GetParam();
    // The drawing reads its dimension options when it is made.
    WriteProfileInt("Drawing Options", "DimColorCurrent", c.colorCurrent ? 1 : 0);
    WriteProfileInt("Drawing Options", "DimLayerCurrent", c.layerCurrent ? 1 : 0);
    Drawing d;
    // The current and the dimension values all differ (colours 1, 2, 3 against 200, 0, 0; layers 4
    // against 7), so a mix-up of the two sources cannot pass unseen.
    d.app.currentColor = RGB(1, 2, 3);
    d.doc.SetDimensionColor(RGB(200, 0, 0));
    d.doc.SetCurrentLayer(4);
    d.doc.SetDimensionLayer(7);
    // Stops here if the new drawing did not pick up the profile value, since the colour check
    // further down would then fail for a reason that has nothing to do with the command.
    ASSERT_EQ(d.doc.GetDimColorCurrent(), c.colorCurrent ? 1 : 0);
    const auto made = d.Run(c.command, { { 0, 0, 0 }, { 50, 0, 0 }, { 25, 20, 0 } });
    EXPECT_TRUE(d.app.failures.empty());
    ASSERT_EQ(made.size(), 1u);
    // Traced for DistanceOnlyOnCurrentLayer: the colour flag is off, so the dimension colour (200,
    // 0, 0) is expected, while the layer flag is on, so the layer is the current 4 and not 7.
    EXPECT_EQ(made[0]->GetColor(), c.colorCurrent ? RGB(1, 2, 3) : RGB(200, 0, 0));
    EXPECT_EQ(made[0]->GetLayer(), c.layerCurrent ? 4 : 7);
    EXPECT_EQ(made[0]->GetTypeCode(), c.type);
    EXPECT_EQ(made[0]->GetLineType(), 0);
}

// The four rows run through the four combinations of the two flags, each with another command. Two
// of the commands share type 75, so the type code follows the kind of dimension and not the
// command number.
INSTANTIATE_TEST_SUITE_P(Kinds, PlaceDimension,
    ::testing::Values(DimensionCase { "LinearInDimensionColour", 10120, false, false, 75 },
        DimensionCase { "DistanceOnlyOnCurrentLayer", 10316, false, true, 75 },
        DimensionCase { "AngleInCurrentColour", 10121, true, false, 74 },
        DimensionCase { "CoordinateAllCurrent", 10181, true, true, 81 }),
    [](const ::testing::TestParamInfo<DimensionCase>& info) { return info.param.name; });

// Runs one command in three states of its routine: refusing, given too few points, and missing.
// The first and the last must each report one failure, the middle one none.
TEST(PlaceDimensionRefusal, RefusedDimensionFailsTooFewPointsDoNot)
{
    Drawing d;
    SetDimensionKindRoutine(10120, &RefusedByDocument);
    d.Run(10120, { { 0, 0, 0 }, { 50, 0, 0 }, { 25, 20, 0 } });
    EXPECT_EQ(d.app.failures.size(), 1u);
    SetDimensionKindRoutine(10120, &MakeFromRecord);
    // The list of failures grows from run to run. Emptied here, it shows that the run with one
    // point adds nothing, and lets the last check count the failure of the last run alone.
    d.app.failures.clear();
    EXPECT_TRUE(d.Run(10120, { { 0, 0, 0 } }).empty());
    EXPECT_TRUE(d.app.failures.empty());
    SetDimensionKindRoutine(10120, nullptr);
    // Without its kind the command waits for the engine.
    d.Run(10120, { { 0, 0, 0 }, { 50, 0, 0 }, { 25, 20, 0 } });
    EXPECT_EQ(d.app.failures.size(), 1u);
}

// Each test starts with a file holding one line from (20, 20) to (30, 20) and an open drawing with
// two such lines, ids 1 and 2, of which the second is selected. The merge options point at that
// file and ask for the new entities to be selected.
class PlaceMerge : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // file that was never written.
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("merged.tsy");
        std::vector<CPoint3D> line { { 20, 20, 0 }, { 30, 20, 0 } };
        {
            CKrdDoc merged;
            merged.AddEntity(kLineType, line.data(), 2, "");
            ASSERT_TRUE(merged.SaveDrawingFile(path.toUtf8().constData()));
        }
        d.app.mergeFilePath = path.toUtf8().constData();
        d.app.mergeSelectsNew = 1;
        d.doc.AddEntity(kLineType, line.data(), 2, "");
        d.doc.AddEntity(kLineType, line.data(), 2, "");
        // Bit 0 of the flags marks an entity as selected, which is how the tests read it back. It
        // is set directly on the entity here, so the selection has to be rebuilt afterwards to
        // agree with it.
        d.doc.SetEntityFlags(2, 1);
        d.doc.RebuildSelection();
    }
    QTemporaryDir dir;
    QString path;
    Drawing d;
};

TEST_F(PlaceMerge, FileGoneFailsAndKeepsTheSelection)
{
    // The path in the merge options stays as SetUp left it; it now names a file that is gone, so
    // the command fails when it comes to read it.
    ASSERT_TRUE(QFile::remove(path));
    d.Run(kMerge, { { 1, 1, 0 }, { 5, 5, 0 } });
    ASSERT_EQ(d.app.failures.size(), 1u);
    EXPECT_EQ(d.doc.GetEntityFlags(2) & 1, 1);
    EXPECT_EQ(d.doc.GetEntityFlags(1) & 1, 0);
}

TEST_F(PlaceMerge, EqualHandlesGiveOneReferencePoint)
{
    d.Run(kMerge, { { 3, 4, 0 }, { 3, 4, 0 } });
    EXPECT_TRUE(d.app.failures.empty());
    // Asserted rather than expected because the next line reads the first handle point, which must
    // exist.
    ASSERT_EQ(d.doc.GetHandlePoints()->count, 1);
    EXPECT_DOUBLE_EQ(d.doc.GetHandlePoints()->points[0].x, 3.0);
    // The second run replaces the handle points of the first: two different points give a count of
    // 2, where adding to the one left before would give 3.
    d.Run(kMerge, { { 3, 4, 0 }, { 9, 4, 0 } });
    EXPECT_EQ(d.doc.GetHandlePoints()->count, 2);
}

// The merged line arrives in a new group placed by the points, and with the
// option on it is what is selected.
TEST_F(PlaceMerge, TheFilesEntitiesLandAtThePlacementSelected)
{
    // The points given to the command, then where the merged line must start and how long it must
    // be.
    struct Case {
        std::vector<CPoint3D> points;
        CPoint3D start;
        double length;
    };
    // One point moves the lower corner there; two scale the drawing into
    // their box (its height is 0: only x scales, by 2).
    const Case cases[] = { { { { 100, 50, 0 } }, { 100, 50, 0 }, 10 },
        { { { 100, 50, 0 }, { 120, 60, 0 } }, { 100, 50, 0 }, 20 } };
    // The file's line has its lower corner at (20, 20) and is 10 long. One point moves that corner
    // to (100, 50), so the line ends at x = 110. Two points span a box 20 wide, 20 / 10 gives a
    // scale of 2, and the line ends at x = 120.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points.size());
        const int first = d.doc.GetNextEntityID();
        d.Run(kMerge, c.points);
        ASSERT_TRUE(d.app.failures.empty());
        std::vector<CDrawEntity*> lines;
        // The merge also makes the group that holds the line, and its id falls in the same range,
        // so groups are passed over to leave just the line itself.
        for (int id = first; id < d.doc.GetNextEntityID(); ++id)
            if (auto* e = dynamic_cast<CDrawEntity*>(d.doc.GetEntity(id));
                e && !dynamic_cast<CGroup*>(e))
                lines.push_back(e);
        ASSERT_EQ(lines.size(), 1u);
        const std::vector<CPoint3D> points = PointsOf(*lines[0]);
        ASSERT_EQ(points.size(), 2u);
        EXPECT_DOUBLE_EQ(points[0].x, c.start.x);
        EXPECT_DOUBLE_EQ(points[0].y, c.start.y);
        EXPECT_DOUBLE_EQ(points[1].x, c.start.x + c.length);
        EXPECT_EQ(d.doc.GetEntityFlags(2) & 1, 0) << "the old selection is dropped";
        // The group that holds the merged line is the one selected.
        const int group = lines[0]->GetOwnerID();
        // The owner has to be a group before its flags mean anything here; the selection is
        // expected on the group and not looked for on the line.
        ASSERT_TRUE(dynamic_cast<CGroup*>(d.doc.GetEntity(group)));
        EXPECT_EQ(d.doc.GetEntityFlags(group) & 1, 1);
    }
}

// Overwrites the saved drawing at the same path with plain text, so the file can be opened but not
// read as a drawing. The next free id must not have moved, which means the failed merge used up no
// id at all.
TEST_F(PlaceMerge, AFileThatIsNoDrawingFailsAndAddsNothing)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not a drawing");
    file.close();
    const int next = d.doc.GetNextEntityID();
    d.Run(kMerge, { { 1, 1, 0 } });
    EXPECT_EQ(d.app.failures.size(), 1u);
    EXPECT_EQ(d.doc.GetNextEntityID(), next);
}

// What a filled text box holds: its paragraphs' texts, and for each the
// alignment and the face and height of its first run.
struct BoxText {
    std::vector<std::string> lines;
    std::vector<int> alignments;
    // Faces and heights get an entry only for paragraphs that have a run, so unlike the alignments
    // they can be shorter than the lines and must not be matched to them by index.
    std::vector<std::string> faces;
    std::vector<LONG> heights;
};

// One text given to SaveTextBox with the lines and character height it must end up with. The flag
// decides whether a character format is passed along or null.
struct TextBoxCase {
    std::string name;
    std::string text;
    bool withFormat;
    std::vector<std::string> lines;
    LONG height;
};

void PrintTo(const TextBoxCase& c, std::ostream* os)
{
    *os << c.name;
}

class FilledTextBox : public ::testing::TestWithParam<TextBoxCase> {
protected:
    // Makes the text box of the current case and reads back what its frame holds. The entity is
    // handed out through the pointer when one is given, and is null there if no text box was made.
    BoxText Fill(CDrawItemEntity** made = nullptr)
    {
        const TextBoxCase& c = GetParam();
        std::vector<CPoint3D> corners { { 10, 80, 0 }, { 90, 20, 0 } };
        CTCharFormat format;
        format.yHeight = 800;
        format.SetFaceName("Arial");
        CKrdCmdSave save(&d.doc);
        const int first = d.doc.GetNextEntityID();
        // A non-fatal check, because GoogleTest's ASSERT macros can only be used in functions
        // returning void. For the same reason the missing text box below is reported with
        // ADD_FAILURE and an early return.
        EXPECT_EQ(save.SaveTextBox(corners, 2, c.text, c.withFormat ? &format : nullptr), 1);
        // The text box entity is expected under the very first id the call uses.
        auto* entity = dynamic_cast<CDrawItemEntity*>(d.doc.GetEntity(first));
        if (made)
            *made = entity;
        BoxText box;
        CTextBoxItem* item = entity ? entity->GetTextBoxItem() : nullptr;
        if (!item || !item->GetFrame()) {
            ADD_FAILURE() << "no text box";
            return box;
        }
        CTFrame& frame = *item->GetFrame();
        for (int i = 0; i < frame.ParagraphCount(); ++i) {
            const CTParagraph& p = *frame.Paragraph(i);
            // Without the paragraph's closing mark.
            std::string text = p.Text();
            // Takes off one space and no more, so spaces the trimming should have removed would
            // still be there and fail the comparison of the lines.
            if (!text.empty() && text.back() == ' ')
                text.pop_back();
            box.lines.push_back(text);
            box.alignments.push_back(p.Format().wAlignment);
            // A paragraph without a run has no character format to read, and asking for its first
            // leaf would reach past the end.
            if (p.LeafCount() > 0) {
                box.faces.emplace_back(p.Leaf(0)->Format().szFaceName);
                box.heights.push_back(p.Leaf(0)->Format().yHeight);
            }
        }
        return box;
    }
    Drawing d;
};

TEST_P(FilledTextBox, LinesBecomeCentredTrimmedParagraphs)
{
    const TextBoxCase& c = GetParam();
    CDrawItemEntity* entity = nullptr;
    const BoxText box = Fill(&entity);
    EXPECT_EQ(box.lines, c.lines);
    // Comparing whole vectors also checks the number of paragraphs: one centred entry for each
    // expected line.
    EXPECT_EQ(box.alignments, std::vector<int>(c.lines.size(), PFA_CENTER));
    // The face stays Times New Roman even in the case that passes a format with Arial; of that
    // format just the height 800 shows up, in place of 300.
    for (const std::string& face : box.faces)
        EXPECT_EQ(face, "Times New Roman");
    for (LONG height : box.heights)
        EXPECT_EQ(height, c.height);
    ASSERT_TRUE(entity);
    EXPECT_EQ(entity->GetTextBoxItem()->GetBorderStyle(), CTextBoxItem::kBorderNone);
    EXPECT_EQ(entity->GetTextBoxItem()->GetFillColor(), CTextBoxItem::kNoFill);
    // The two corners passed in become the four points of the box.
    EXPECT_EQ(entity->GetPointCount(), 4);
}

// How breaks are counted: the carriage return with its line feed is one break, and three line
// feeds in a row are one break too. A line of spaces between two breaks is kept as an empty
// paragraph, so that text gives three lines.
INSTANTIATE_TEST_SUITE_P(Texts, FilledTextBox,
    ::testing::Values(
        TextBoxCase { "CarriageReturnLineFeed", "A\r\n  B  ", false, { "A", "B" }, 300 },
        TextBoxCase { "ThreeLineFeedsAreOneBreak", "A\n\n\nB", false, { "A", "B" }, 300 },
        TextBoxCase { "LineOfSpacesStaysEmpty", "A\n   \nB", false, { "A", "", "B" }, 300 },
        TextBoxCase { "FormatGivesOnlyItsHeight", "A", true, { "A" }, 800 }),
    [](const ::testing::TestParamInfo<TextBoxCase>& info) { return info.param.name; });

// Used as the step hook, it throws in the middle of making the text box, so the cleanup after a
// failure can be checked.
void FailAfterEntity(CDrawItemEntity&)
{
    throw std::bad_alloc();
}

std::size_t CountItems(const CKrdDoc& doc)
{
    std::size_t count = 0;
    std::size_t position = doc.GetFirstDrawItemPosition();
    // The call moves the position on by itself and gives null after the last item, which ends the
    // count.
    while (doc.GetNextDrawItem(position))
        ++count;
    return count;
}

// When making the box fails halfway, the call has to answer 0, take back whatever it had already
// made and tell the user with one message.
TEST(TextBoxFailure, LeavesNeitherEntityNorItem)
{
    Drawing d;
    RecordingMessageHandler messages;
    MessageHandler* previous = SetMessageHandler(&messages);
    SetTextBoxStepHook(&FailAfterEntity);
    std::vector<CPoint3D> corners { { 10, 80, 0 }, { 90, 20, 0 } };
    CKrdCmdSave save(&d.doc);
    const int next = d.doc.GetNextEntityID();
    const int result = save.SaveTextBox(corners, 2, "A", nullptr);
    // Hook and message handler are put back right after the call and before the checks. The
    // handler is a local object, and the ASSERT further down could leave the test early with the
    // application still pointing at it.
    SetTextBoxStepHook(nullptr);
    SetMessageHandler(previous);
    EXPECT_EQ(result, 0);
    // The range includes the id that was free before the call, since that is the one the failed
    // box would have taken.
    for (int id = 1; id <= next; ++id)
        EXPECT_FALSE(dynamic_cast<CDrawItemEntity*>(d.doc.GetEntity(id))) << id;
    EXPECT_EQ(CountItems(d.doc), 0u);
    EXPECT_TRUE(d.doc.GetRootGroup()->GetMemberIDs().empty());
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_STREQ(messages.requests()[0].text.GetString(), "Failed to create the text box!");
}

// One corner spans no box: the call answers 0 and leaves no draw item behind.
TEST(TextBoxFailure, TooFewPointsMakeNothing)
{
    Drawing d;
    std::vector<CPoint3D> corners { { 10, 80, 0 } };
    CKrdCmdSave save(&d.doc);
    EXPECT_EQ(save.SaveTextBox(corners, 1, "A", nullptr), 0);
    EXPECT_EQ(CountItems(d.doc), 0u);
}

// Text Alignment picks each text on its own points (this view draws
// nothing, so the drawing's search picks).
class AlignTextTest : public ::testing::Test {
protected:
    CTextEntity* MakeTextArt(const CPoint3D& at)
    {
        CKrdCmdSave save(&d.doc);
        std::vector<CPoint3D> points { at };
        const int first = d.doc.GetNextEntityID();
        EXPECT_EQ(save.SaveTextCommand(points, 1, "AB", 10110, 0, 0, 1.0f), 1);
        // One call can add several entities, as a text has lines of its own as children, so the
        // new ids are searched for the Text Art object. Null comes back when there is none, which
        // callers have to check.
        for (int id = first; id < d.doc.GetNextEntityID(); ++id)
            if (auto* art = dynamic_cast<CTextEntity*>(d.doc.GetEntity(id));
                art && art->GetTypeCode() == kTextArtType)
                return art;
        return nullptr;
    }
    void LayPath(CTextEntity& art, std::vector<CPoint3D> points, BYTE type)
    {
        // The first child is the path the text stands on; the second, used further down, is its
        // top line.
        const int path = art.GetChildID(1);
        // Grown by the points first; a count of its own then shortens.
        d.doc.SetEntityPoints(points.data(), int(points.size()), path, 0, 0);
        d.doc.SetEntityPointCount(path, short(points.size()));
        d.doc.SetEntityType(path, type);
        // The path was changed through the document behind the text's back, so its extents are
        // worked out again; OnText and the pick tests depend on them.
        art.RecalcExtents(1, 0);
    }
    // The command's run with its two points: 1 done, 0 refused.
    int Align(CPoint3D first, CPoint3D second)
    {
        std::vector<CPoint3D> points { first, second };
        return RunToolsCommand(d.doc, 10623, points, 2);
    }
    // Where a click picks the text: inside its extents.
    CPoint3D OnText(CTextEntity& art)
    {
        CPoint3D minimum, maximum;
        art.GetExtents(minimum, maximum);
        return CPoint3D((minimum.x + maximum.x) / 2, (minimum.y + maximum.y) / 2, 0);
    }
    std::vector<CPoint3D> PathOf(CTextEntity& art)
    {
        const int id = art.GetChildID(1);
        std::vector<CPoint3D> points(static_cast<std::size_t>(d.doc.GetEntityPointCount(id)));
        d.doc.GetEntityPoints(id, 0, int(points.size()), points.data());
        return points;
    }
    static double Degrees(const CPoint3D& from, const CPoint3D& to)
    {
        // Measured from the x axis, from -180 to 180 degrees, so a line running down to the left
        // gives a negative angle, as in the case StraightRunningBack.
        return std::atan2(to.y - from.y, to.x - from.x) * 180.0 / 3.14159265358979;
    }
    static CPoint3D Mid(const CPoint3D& a, const CPoint3D& b)
    {
        return CPoint3D((a.x + b.x) / 2, (a.y + b.y) / 2, 0);
    }
    Drawing d;
};

// The document's own pick sees a Text Art object where its text is drawn:
// between its two lines and on them, not at its own points (per-character
// scale records near the origin).
struct TextArtPickCase {
    std::string name;
    // Where, in units of the object's width (along) and height (up) from
    // the first point of its path.
    double along;
    double up;
    bool picked;
};

void PrintTo(const TextArtPickCase& c, std::ostream* os)
{
    *os << c.name;
}

// Takes the parameter through WithParamInterface because AlignTextTest is already a GoogleTest
// fixture; TestWithParam would bring in a second Test base.
class TextArtPickTest : public AlignTextTest,
                        public ::testing::WithParamInterface<TextArtPickCase> { };

TEST_P(TextArtPickTest, PicksWhereTheTextIsDrawn)
{
    const TextArtPickCase& c = GetParam();
    // Placed well away from the origin, so that the point (1, 1) used by one of the cases lies
    // nowhere near the drawn text.
    CTextEntity* art = MakeTextArt({ 200, 200, 0 });
    ASSERT_TRUE(art);
    const std::vector<CPoint3D> bottom = PathOf(*art);
    ASSERT_GE(bottom.size(), 2u);
    CPoint3D low, high;
    art->GetExtents(low, high);
    const double width = high.x - low.x, height = high.y - low.y;
    ASSERT_GT(width, 1.0);
    ASSERT_GT(height, 1.0);
    CPoint3D at(bottom[0].x + c.along * width, bottom[0].y + c.up * height, 0);
    // This case is told by its name and ignores the two factors; renaming its row would quietly
    // turn it into a pick at the start of the path.
    if (c.name == "AtItsOwnPoints")
        at = CPoint3D(1, 1, 0);
    // Both start at -1, and a miss must leave the id so.
    int id = -1, segment = -1;
    const char kinds[] = { char(kTextArtType), 0 };
    const BOOL found = d.doc.PickEntity(&d.view, at, &id, &segment, 0x80, 3.0, kinds);
    EXPECT_EQ(found != FALSE, c.picked);
    EXPECT_EQ(id, c.picked ? art->GetID() : -1);
    if (c.picked) {
        EXPECT_EQ(segment, -1) << "hit as a whole";
        // The pick may not move the point it is given. The same expression is worked out again, so
        // exact equality can be asked for.
        EXPECT_EQ(at.x, bottom[0].x + c.along * width) << "the point stays";
    }
}

// The rows close in on the edge of the text: on the path and 1/400 of the height below it still
// hit, a full height below misses, and so does a point two widths along.
INSTANTIATE_TEST_SUITE_P(Points, TextArtPickTest,
    ::testing::Values(TextArtPickCase { "InTheMiddleOfTheText", 0.5, 0.5, true },
        TextArtPickCase { "NearTheTopLeft", 0.1, 0.9, true },
        TextArtPickCase { "OnItsPath", 0.5, 0.0, true },
        TextArtPickCase { "JustBelowItsPath", 0.5, -1.0 / 400, true },
        TextArtPickCase { "WellBelowItsPath", 0.5, -1.0, false },
        TextArtPickCase { "PastItsEnd", 2.0, 0.5, false },
        TextArtPickCase { "AtItsOwnPoints", 0, 0, false }),
    [](const ::testing::TestParamInfo<TextArtPickCase>& info) { return info.param.name; });

// Text Alignment: the second text's path is straight from (100, 100) to
// (142, 156), or a curve through (100, 100), (130, 160), (170, 100); the
// first text's path is a bent line. Values from numpy: the straight path
// runs at atan2(56, 42) = 53.1301 degrees; the curve (a natural spline by
// chord length, drawn with 12 points a span) ends along -65.4714 degrees in
// its last drawn segment (its exact end tangent -65.5167, its last control
// segment -56.3099).
struct AlignCase {
    std::string name;
    // The path laid under the second text, its type and the gap asked for, followed by what the
    // first text must come to: the start of its path and the direction of its last segment.
    std::vector<CPoint3D> target;
    BYTE type;
    double gap;
    CPoint3D start;
    double degrees;
};

void PrintTo(const AlignCase& c, std::ostream* os)
{
    *os << c.name;
}

class AlignTextCaseTest : public AlignTextTest, public ::testing::WithParamInterface<AlignCase> { };

constexpr BYTE kLinePath = 101;
constexpr BYTE kCurvePath = 104;

// The first text is turned as a whole until its last segment runs like the end of the second
// text's path, then moved so that it starts the gap beyond that end. The checks cover the new
// place, the unchanged shape, picking at the old and new place, and the second text staying put.
TEST_P(AlignTextCaseTest, FirstPathStartsBeyondTheSecondsEndAlongItsLastDirection)
{
    const AlignCase& c = GetParam();
    CTextEntity* moved = MakeTextArt({ 300, 20, 0 });
    CTextEntity* target = MakeTextArt({ 100, 300, 0 });
    ASSERT_TRUE(moved && target);
    LayPath(*target, c.target, c.type);
    // The first segment runs at 0 degrees and the last at 45. To bring the last one to 53.1301 the
    // text turns by 8.1301 degrees, and its first segment ends up 45 degrees behind the last.
    const std::vector<CPoint3D> bent { { 300, 20, 0 }, { 330, 20, 0 }, { 350, 40, 0 } };
    LayPath(*moved, bent, kLinePath);
    // Taken after the path is laid and before the command runs, so the distance from path start to
    // top line can be compared across the move.
    const CPoint3D topBefore = PointsOf(*d.doc.GetEntity(moved->GetChildID(2)))[0];
    d.app.SetTextAlignDistance(c.gap);
    // Each text picked on its path.
    const CPoint3D onMoved(315, 20, 0);
    const CPoint3D onTarget(
        (c.target[0].x + c.target[1].x) / 2, (c.target[0].y + c.target[1].y) / 2, 0);
    const std::vector<CPoint3D> targetBefore = PathOf(*target);
    ASSERT_EQ(Align(onMoved, onTarget), 1);
    const std::vector<CPoint3D> path = PathOf(*moved);
    ASSERT_EQ(path.size(), 3u);
    EXPECT_NEAR(path[0].x, c.start.x, 1e-6);
    EXPECT_NEAR(path[0].y, c.start.y, 1e-6);
    EXPECT_NEAR(Degrees(path[1], path[2]), c.degrees, 1e-3);
    // Turned and shifted whole: the shape and the top line go along.
    EXPECT_NEAR(Degrees(path[0], path[1]) - Degrees(path[1], path[2]), -45.0, 1e-9);
    EXPECT_NEAR(std::hypot(path[1].x - path[0].x, path[1].y - path[0].y), 30.0, 1e-9);
    const CPoint3D top = PointsOf(*d.doc.GetEntity(moved->GetChildID(2)))[0];
    EXPECT_NEAR(std::hypot(top.x - path[0].x, top.y - path[0].y),
        std::hypot(topBefore.x - bent[0].x, topBefore.y - bent[0].y), 1e-9);
    // It is found where it now lies, no longer where it was.
    const char kinds[] = { char(kTextArtType), 0 };
    // The middle of the moved first segment must now find the text, and the point it was picked at
    // before must find nothing.
    for (const auto& [at, found] :
        { std::pair { Mid(path[0], path[1]), moved->GetID() }, std::pair { onMoved, -1 } }) {
        CPoint3D point = at;
        int id = -1, segment = -1;
        d.doc.PickEntity(&d.view, point, &id, &segment, 0x80, 3.0, kinds);
        EXPECT_EQ(id, found) << at.x << " " << at.y;
    }
    // The other text stays.
    const std::vector<CPoint3D> targetAfter = PathOf(*target);
    ASSERT_EQ(targetAfter.size(), targetBefore.size());
    for (std::size_t i = 0; i < targetAfter.size(); ++i)
        EXPECT_EQ(targetAfter[i].x, targetBefore[i].x) << i;
}

// The straight path is 70 long, being 42 across and 56 up, so its direction is (0.6, 0.8). A gap
// of 10 starts at (142 + 6, 156 + 8) = (148, 164). Run the other way, the path ends at (100, 100)
// and the gap leads to (94, 92).
INSTANTIATE_TEST_SUITE_P(Paths, AlignTextCaseTest,
    ::testing::Values(AlignCase { "StraightGap0", { { 100, 100, 0 }, { 142, 156, 0 } }, kLinePath,
                          0.0, { 142, 156, 0 }, 53.1301 },
        AlignCase { "StraightGap10", { { 100, 100, 0 }, { 142, 156, 0 } }, kLinePath, 10.0,
            { 148, 164, 0 }, 53.1301 },
        AlignCase { "StraightRunningBack", { { 142, 156, 0 }, { 100, 100, 0 } }, kLinePath, 10.0,
            { 94, 92, 0 }, 53.1301 - 180.0 },
        AlignCase { "CurveGap0", { { 100, 100, 0 }, { 130, 160, 0 }, { 170, 100, 0 } }, kCurvePath,
            0.0, { 170, 100, 0 }, -65.4714 }),
    [](const ::testing::TestParamInfo<AlignCase>& info) { return info.param.name; });

// The text is its own target, so the old end of its path has to be read before the path moves. The
// start goes to (142, 156) and the end another (42, 56) on, to (184, 212). No gap is set here, so
// the numbers also rest on the distance being 0 in a new context.
TEST_F(AlignTextTest, SameTextTwiceGoesOnAfterItself)
{
    CTextEntity* art = MakeTextArt({ 300, 20, 0 });
    ASSERT_TRUE(art);
    LayPath(*art, { { 100, 100, 0 }, { 142, 156, 0 } }, kLinePath);
    ASSERT_EQ(Align({ 121, 128, 0 }, { 121, 128, 0 }), 1);
    const std::vector<CPoint3D> path = PathOf(*art);
    EXPECT_NEAR(path[0].x, 142, 1e-6);
    EXPECT_NEAR(path[0].y, 156, 1e-6);
    EXPECT_NEAR(path[1].x, 184, 1e-6);
    EXPECT_NEAR(path[1].y, 212, 1e-6);
}

// The first point hits a text and the second hits none: the command answers 0 and must not have
// moved the first text by then.
TEST_F(AlignTextTest, NoTextUnderAPointFails)
{
    CTextEntity* moved = MakeTextArt({ 20, 20, 0 });
    ASSERT_TRUE(moved);
    const std::vector<CPoint3D> before = PathOf(*moved);
    EXPECT_EQ(Align(OnText(*moved), { 900, 900, 0 }), 0);
    EXPECT_EQ(PathOf(*moved)[0].x, before[0].x);
}

} // namespace
