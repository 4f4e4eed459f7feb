// Optimize Cutter Path: where each kind of entity is entered and left, the
// nearest-neighbour order with its ties, and the command's refusals.
#include "doc_test_support.h"

#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Builds small drawings, runs the cutter path optimizer on them and compares the list it leaves in
// the document. Tests add entities, call OptimizeCutterPath and read the result back as plain ids
// through Order or as one entity's entry and exit through EntryOf. A return of 1 means a new list
// was built; 0 leaves the old one standing. Two larger tests check the greedy order against a
// recorded list and against a slow stepwise build.
std::vector<int> Order(const CKrdDoc& doc)
{
    std::vector<int> ids;
    for (const CuttingEntry& entry : doc.GetCuttingOrder())
        ids.push_back(entry.id);
    return ids;
}

int Add(CKrdDoc& doc, int type, std::vector<CPoint3D> points)
{
    // Read first, because creating the entity uses up this id.
    const int id = doc.GetNextEntityID();
    doc.AddEntity(type, points.data(), int(points.size()), "");
    return id;
}

// The reference points into the document's list, so read it before the order is rebuilt or
// cleared.
const CuttingEntry& EntryOf(const CKrdDoc& doc, int id)
{
    for (const CuttingEntry& entry : doc.GetCuttingOrder())
        if (entry.id == id)
            return entry;
    // Gives the caller a reference that stays valid after the failure is recorded, since
    // ADD_FAILURE does not stop the test.
    static const CuttingEntry none;
    ADD_FAILURE() << "no entry for " << id;
    return none;
}

struct PointsCase {
    const char* name;
    int type;
    std::vector<CPoint3D> points;
    CPoint3D start;
    CPoint3D end;
};

void PrintTo(const PointsCase& c, std::ostream* os)
{
    *os << c.name;
}

class CutterEntryTest : public ::testing::TestWithParam<PointsCase> { };

TEST_P(CutterEntryTest, EachKindIsEnteredAndLeftAtItsPoints)
{
    const PointsCase& c = GetParam();
    CKrdDoc doc;
    // A second entity is needed, because the optimizer refuses a drawing with fewer than two to
    // cut.
    Add(doc, kLineType, { { 100, 100, 0 }, { 101, 100, 0 } });
    const int id = doc.GetNextEntityID();
    {
        // Stored as a file gives them: the points as they are, however few.
        std::vector<CPoint3D> points = c.points;
        // Created as a line and retyped afterwards, so every case goes through the same creation.
        // The count is checked in between: a one-point case must still hold one point.
        doc.AddEntity(kLineType, points.data(), int(points.size()), "");
        CEntity* entity = doc.GetEntity(id);
        ASSERT_TRUE(entity);
        ASSERT_EQ(entity->GetPointCount(), short(c.points.size()));
        entity->SetTypeCode(BYTE(c.type));
    }
    ASSERT_EQ(doc.OptimizeCutterPath(), 1);
    const CuttingEntry& entry = EntryOf(doc, id);
    EXPECT_DOUBLE_EQ(entry.start.x, c.start.x);
    EXPECT_DOUBLE_EQ(entry.start.y, c.start.y);
    EXPECT_DOUBLE_EQ(entry.end.x, c.end.x);
    EXPECT_DOUBLE_EQ(entry.end.y, c.end.y);
}

// Which points count depends on the kind. A line runs from its first to its last point, here (9,
// 0) to (1, 2). The new Bezier curve stops at its fourth point, (3, 0), and ignores a fifth. The
// arc goes from its second point to its third, the arc text from its second to its fourth. The
// hatch is entered at (5, 4), the middle of its 10 by 8 rectangle, which the extra point at x 50
// does not shift, and is left at its second point.
INSTANTIATE_TEST_SUITE_P(Kinds, CutterEntryTest,
    ::testing::Values(PointsCase { "LineDrawnRightToLeft", kLineType,
                          { { 9, 0, 0 }, { 5, 1, 0 }, { 1, 2, 0 } }, { 9, 0, 0 }, { 1, 2, 0 } },
        PointsCase { "NewBezierCurve", kNewBezierType,
            { { 0, 0, 0 }, { 1, 1, 0 }, { 2, 1, 0 }, { 3, 0, 0 }, { 7, 7, 0 } }, { 0, 0, 0 },
            { 3, 0, 0 } },
        PointsCase {
            "OnePointNewBezierCurve", kNewBezierType, { { 4, 5, 0 } }, { 4, 5, 0 }, { 4, 5, 0 } },
        PointsCase { "Arc", kCircleArcType, { { 0, 0, 0 }, { 5, 0, 0 }, { 0, 5, 0 } }, { 5, 0, 0 },
            { 0, 5, 0 } },
        PointsCase { "OnePointArc", kCircleArcType, { { 3, 4, 0 } }, { 3, 4, 0 }, { 3, 4, 0 } },
        PointsCase { "TwoPointEllipse", kEllipseType, { { 3, 4, 0 }, { 6, 4, 0 } }, { 3, 4, 0 },
            { 6, 4, 0 } },
        PointsCase { "Text", kTextType, { { 1, 2, 0 }, { 8, 2, 0 }, { 8, 4, 0 } }, { 1, 2, 0 },
            { 8, 2, 0 } },
        PointsCase { "Hatch", kHatchType,
            { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 4, 0 }, { 10, 8, 0 }, { 0, 8, 0 }, { 0, 0, 0 },
                { 50, 0, 0 } },
            { 5, 4, 0 }, { 10, 0, 0 } },
        PointsCase { "TextArc", kTextArcType,
            { { 0, 0, 0 }, { 2, 0, 0 }, { 2, 2, 0 }, { 0, 2, 0 } }, { 2, 0, 0 }, { 0, 2, 0 } },
        PointsCase { "Dimension", kFirstDimensionType,
            { { 1, 0, 0 }, { 2, 0, 0 }, { 3, 0, 0 }, { 4, 0, 0 }, { 5, 0, 0 }, { 6, 0, 0 } },
            { 1, 0, 0 }, { 2, 0, 0 } },
        PointsCase { "ShortDimension", kFirstDimensionType, { { 1, 0, 0 }, { 2, 0, 0 } },
            { 1, 0, 0 }, { 2, 0, 0 } }),
    [](const ::testing::TestParamInfo<PointsCase>& info) { return std::string(info.param.name); });

TEST(CutterPathTest, OneEntityLeavesTheOldOrderAndReportsZero)
{
    CKrdDoc doc;
    const int a = Add(doc, kLineType, { { 0, 0, 0 }, { 1, 0, 0 } });
    const int b = Add(doc, kLineType, { { 5, 0, 0 }, { 6, 0, 0 } });
    ASSERT_EQ(doc.OptimizeCutterPath(), 1);
    const std::vector<int> before = Order(doc);
    EXPECT_EQ(before, (std::vector<int> { a, b }));
    // With b deleted only one entity is left to cut. The call then answers 0 and must not touch
    // the list, which still names b.
    doc.SetEntityDeleted(b, 1);
    EXPECT_EQ(doc.OptimizeCutterPath(), 0);
    EXPECT_EQ(Order(doc), before);
    CKrdDoc empty;
    EXPECT_EQ(empty.OptimizeCutterPath(), 0);
    EXPECT_TRUE(empty.GetCuttingOrder().empty());
}

// When a ends at (10, 0), both b and c start there at distance 0, and b wins because it was added
// earlier. From b's end at (10, 10) the start of c is 10 away and the start of far about 56.6, so
// far comes last although it was added second.
TEST(CutterPathTest, ChainedLinesKeepTheirOrderAndATieGoesToTheFirstInTheWalk)
{
    CKrdDoc doc;
    const int a = Add(doc, kLineType, { { 0, 0, 0 }, { 10, 0, 0 } });
    const int far = Add(doc, kLineType, { { 50, 50, 0 }, { 60, 50, 0 } });
    const int b = Add(doc, kLineType, { { 10, 0, 0 }, { 10, 10, 0 } });
    const int c = Add(doc, kLineType, { { 10, 0, 0 }, { 20, 0, 0 } });
    ASSERT_EQ(doc.OptimizeCutterPath(), 1);
    EXPECT_EQ(Order(doc), (std::vector<int> { a, b, c, far }));
    const std::vector<CuttingEntry>& order = doc.GetCuttingOrder();
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(order[i].order, int(i + 1));
    // An entry's distance is the move from its end to the start of the next entry: 0 from a to b,
    // then 10 from (10, 10) to (10, 0).
    EXPECT_DOUBLE_EQ(order[0].distance, 0.0);
    EXPECT_DOUBLE_EQ(order[1].distance, 10.0);
    // Running it again gives the same list.
    ASSERT_EQ(doc.OptimizeCutterPath(), 1);
    EXPECT_EQ(Order(doc), (std::vector<int> { a, b, c, far }));
}

TEST(CutterPathTest, GroupsAreNotEntriesButTheirMembersAre)
{
    CKrdDoc doc;
    const int a = Add(doc, kLineType, { { 0, 0, 0 }, { 1, 0, 0 } });
    const int b = Add(doc, kLineType, { { 5, 0, 0 }, { 6, 0, 0 } });
    const int group = doc.GroupEntities(std::vector<int> { a, b }.data(), 2)->GetID();
    const int c = Add(doc, kLineType, { { 1, 0, 0 }, { 5, 0, 0 } });
    ASSERT_EQ(doc.OptimizeCutterPath(), 1);
    std::vector<int> ids = Order(doc);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), group), 0);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int> { a, b, c }));
}

TEST(CutterPathTest, TheFilterTakesSelectedEntitiesOnVisibleLayers)
{
    CKrdDoc doc;
    const int a = Add(doc, kLineType, { { 0, 0, 0 }, { 1, 0, 0 } });
    const int b = Add(doc, kLineType, { { 5, 0, 0 }, { 6, 0, 0 } });
    const int c = Add(doc, kLineType, { { 9, 0, 0 }, { 9, 1, 0 } });
    const int hidden = Add(doc, kLineType, { { 7, 0, 0 }, { 7, 1, 0 } });
    // The hidden line is selected too, so its layer is the only thing that can keep it out.
    for (const int id : { a, c, hidden })
        doc.SetEntityFlags(id, 1);
    doc.SetEntityLayer(hidden, 5);
    // Clears bit 2 and keeps the rest: a new layer's 14 becomes 12.
    doc.SetLayerFlags(5, BYTE(doc.GetLayerFlags(5) & ~2));
    const BYTE filter = 4;
    ASSERT_EQ(doc.OptimizeCutterPath(&filter), 1);
    EXPECT_EQ(Order(doc), (std::vector<int> { a, c }));
    // A zero filter byte sets no condition, so the unselected line and the one on the hidden layer
    // are listed too, four in all.
    const BYTE none = 0;
    ASSERT_EQ(doc.OptimizeCutterPath(&none), 1);
    EXPECT_EQ(Order(doc).size(), 4u);
    (void)b;
}

// A simple generator shared with the numpy script that recorded the order.
struct Lcg {
    std::uint64_t state;
    // Advances the state and returns a number from 0.0 to 999.9 in steps of a tenth. The state
    // stays below 2 to the 31st, so the product fits in 64 bits. Starting from 7 the state becomes
    // 1282168116, whose last four digits, 8116, give 811.6.
    double Next()
    {
        state = (1103515245ull * state + 12345ull) % 2147483648ull;
        return double(state % 10000) / 10.0;
    }
};

// Greedy order of numpy (argmin over the remaining starts, the chosen entry
// exchanged with the one after the current):
// for i in range(n - 1): d = sqrt(dx*dx + dy*dy) to order[i+1:]; j = argmin(d);
// order[i+1], order[i+1+j] = order[i+1+j], order[i+1]
const std::vector<int> kNumpyOrder { 1, 200, 205, 405, 20, 446, 373, 82, 432, 62, 53, 15, 362, 375,
    106, 131, 188, 130, 456, 421, 474, 213, 401, 8, 438, 322, 175, 198, 284, 481, 128, 355, 488,
    303, 436, 453, 271, 174, 179, 312, 441, 285, 305, 301, 367, 222, 491, 376, 286, 270, 276, 241,
    65, 353, 70, 487, 316, 137, 113, 143, 160, 328, 90, 247, 482, 161, 275, 342, 234, 88, 245, 268,
    27, 58, 182, 387, 475, 24, 150, 39, 369, 383, 256, 277, 145, 49, 310, 471, 19, 44, 386, 121,
    396, 173, 136, 366, 238, 89, 341, 272, 334, 149, 138, 35, 493, 302, 96, 324, 397, 300, 490, 104,
    115, 480, 190, 412, 216, 166, 467, 460, 368, 102, 180, 225, 21, 461, 451, 473, 228, 371, 42, 66,
    445, 291, 183, 249, 483, 72, 243, 48, 262, 331, 500, 399, 59, 178, 28, 347, 119, 217, 416, 120,
    26, 424, 315, 476, 83, 348, 495, 444, 343, 407, 318, 497, 402, 13, 18, 69, 326, 153, 465, 279,
    61, 212, 430, 10, 372, 226, 304, 408, 380, 281, 98, 32, 269, 266, 12, 127, 450, 78, 52, 30, 236,
    378, 34, 463, 75, 7, 141, 207, 151, 470, 93, 332, 448, 63, 422, 112, 139, 433, 415, 6, 81, 155,
    317, 358, 191, 17, 404, 146, 129, 398, 282, 260, 309, 118, 244, 350, 170, 167, 489, 154, 77,
    168, 440, 352, 158, 192, 263, 292, 114, 176, 97, 340, 177, 186, 148, 308, 4, 110, 409, 280, 195,
    169, 349, 38, 296, 251, 3, 390, 357, 289, 469, 57, 360, 411, 46, 43, 327, 227, 253, 56, 133,
    181, 80, 218, 165, 496, 437, 55, 454, 45, 221, 172, 413, 313, 354, 293, 74, 294, 76, 185, 14,
    321, 345, 427, 259, 477, 219, 381, 363, 210, 484, 498, 9, 163, 196, 40, 94, 220, 385, 325, 388,
    159, 361, 79, 391, 384, 29, 389, 162, 232, 392, 157, 51, 122, 41, 414, 206, 111, 202, 307, 425,
    67, 449, 478, 255, 426, 299, 33, 134, 135, 492, 258, 261, 47, 418, 435, 339, 417, 374, 126, 116,
    199, 108, 147, 346, 250, 239, 36, 458, 68, 240, 394, 214, 379, 429, 235, 84, 359, 142, 295, 22,
    382, 311, 64, 265, 370, 254, 194, 100, 472, 336, 231, 193, 25, 224, 479, 87, 171, 215, 351, 117,
    242, 50, 95, 23, 365, 439, 364, 37, 455, 132, 330, 356, 54, 101, 73, 338, 287, 211, 431, 233, 2,
    337, 403, 320, 499, 323, 410, 494, 197, 152, 335, 377, 264, 60, 248, 333, 5, 406, 462, 395, 109,
    71, 297, 329, 107, 257, 125, 344, 288, 464, 11, 283, 452, 208, 16, 144, 443, 246, 85, 306, 105,
    91, 124, 230, 189, 203, 423, 319, 298, 92, 187, 103, 237, 184, 468, 434, 420, 428, 486, 274, 99,
    457, 400, 204, 223, 123, 140, 31, 459, 209, 267, 447, 273, 393, 290, 419, 229, 466, 156, 252,
    164, 86, 485, 278, 201, 442, 314 };

TEST(CutterPathTest, FiveHundredRandomLinesFollowNumpysGreedyOrder)
{
    CKrdDoc doc;
    Lcg random { 2026 };
    for (int i = 0; i < 500; ++i) {
        // Separate statements fix the order of the draws; another order would build another
        // drawing, which would no longer match the recorded list.
        const double x0 = random.Next();
        const double y0 = random.Next();
        const double x1 = random.Next();
        const double y1 = random.Next();
        Add(doc, kLineType, { { x0, y0, 0 }, { x1, y1, 0 } });
    }
    ASSERT_EQ(doc.OptimizeCutterPath(), 1);
    // The document is new, so the ids run from 1 to 500 in order of creation. The search starts
    // from the first line, which stays first.
    EXPECT_EQ(Order(doc), kNumpyOrder);
}

struct TieCase {
    const char* name;
    int lines;
    int spread; // coordinates on a grid of this many steps: small means many ties
};

void PrintTo(const TieCase& c, std::ostream* os)
{
    *os << c.name;
}

class CutterTieTest : public ::testing::TestWithParam<TieCase> { };

// The fast order is the order of pulling the nearest entry forward one step
// at a time, ties and all.
TEST_P(CutterTieTest, OrderEqualsTheStepwisePull)
{
    const TieCase& c = GetParam();
    CKrdDoc doc;
    Lcg random { 7 };
    for (int i = 0; i < c.lines; ++i) {
        // Turns a draw back into its whole number and maps it onto the grid. With seed 7 the first
        // draw is 811.6, which becomes 8116, and on a grid of 12 steps 8116 % 12 gives 4.
        const auto coordinate = [&] { return double(int(random.Next() * 10) % c.spread); };
        const double x0 = coordinate();
        const double y0 = coordinate();
        Add(doc, kLineType, { { x0, y0, 0 }, { coordinate(), coordinate(), 0 } });
    }
    ASSERT_EQ(doc.OptimizeCutterPath(), 1);
    // Copied, because the slow build below clears and refills the same list in the document.
    const std::vector<CuttingEntry> fast = doc.GetCuttingOrder();
    doc.ClearCuttingOrder();
    doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, 0, nullptr, FALSE);
    while (CEntity* entity = doc.NextWalkEntity()) {
        // Room for exactly two points, which is enough because the drawing holds only two-point
        // lines.
        CPoint3D points[2];
        int n = 0;
        entity->GetAllPoints(points, &n);
        doc.InsertCuttingEntry(entity->GetID(), points[0], points[1]);
    }
    doc.EndEntityWalk(nullptr);
    // Each call does one step of the greedy search, and a false result ends the loop when no step
    // is left.
    for (std::size_t i = 0; doc.PullNearestEntry(i); ++i) { }
    const std::vector<CuttingEntry>& stepwise = doc.GetCuttingOrder();
    ASSERT_EQ(fast.size(), stepwise.size());
    for (std::size_t i = 0; i < fast.size(); ++i) {
        ASSERT_EQ(fast[i].id, stepwise[i].id) << "at " << i;
        // The last entry has no move after it, so its distance is not compared. The others must be
        // equal, not merely close.
        if (i + 1 < fast.size()) {
            EXPECT_EQ(fast[i].distance, stepwise[i].distance) << "at " << i;
        }
    }
}

// The spread sets how often starts coincide. Two steps leave 4 possible points for 300 lines, 12
// steps leave 144 for 2000, and 5000 steps leave 25 million, so ties become rare. With a spread of
// 1 both lines shrink to the origin.
INSTANTIATE_TEST_SUITE_P(Grids, CutterTieTest,
    ::testing::Values(TieCase { "AllOnFourPoints", 300, 2 }, TieCase { "SmallGrid", 2000, 12 },
        TieCase { "WideGrid", 3000, 5000 }, TieCase { "OneLine", 2, 1 }),
    [](const ::testing::TestParamInfo<TieCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// An attribute placed by one point is cut along the box its text is drawn in:
// in at the baseline's end, out at the box's last corner, whichever way the
// attribute is justified and turned; one with a whole box keeps its points.
TEST(CutterPathTest, AnAttributeIsCutAlongItsTextBox)
{
    struct Case {
        const char* name;
        int justification;
        float angle;
    };
    for (const Case& c :
        { Case { "left", 0, 0.0f }, Case { "right", 2, 0.0f }, Case { "turned", 0, 90.0f } }) {
        SCOPED_TRACE(c.name);
        CKrdDoc doc;
        const int id = doc.GetNextEntityID();
        std::vector<CPoint3D> anchor { { 40, 30, 0 } };
        ASSERT_TRUE(doc.AddEntity(kAttributeType, anchor.data(), 1, "HHHH"));
        CEntity* attribute = doc.GetEntity(id);
        ASSERT_TRUE(attribute);
        // An attribute reuses the line fields: the line type holds its justification, the line
        // scale its text height and the line thickness its angle in degrees.
        attribute->SetLineType(static_cast<signed char>(c.justification));
        attribute->SetLineScale(10.0f); // text height
        attribute->SetLineThickness(c.angle);
        Add(doc, kLineType, { { 500, 500, 0 }, { 501, 500, 0 } });
        ASSERT_EQ(doc.OptimizeCutterPath(), 1);
        const CuttingEntry& entry = EntryOf(doc, id);
        if (c.angle == 0.0f) {
            // Along x: the text's length from the anchor, the height above.
            const double endX = c.justification == 0 ? entry.start.x : 40.0;
            EXPECT_NEAR(entry.start.y, 30.0, 1e-9);
            EXPECT_NEAR(entry.start.x, endX, 1e-9);
            EXPECT_NEAR(entry.end.x, entry.start.x, 1e-9);
            EXPECT_NEAR(entry.end.y, 40.0, 1e-9);
            // The text's width is not fixed here, so a left-justified baseline only has to end
            // more than 5 to the right of the anchor at 40. A right-justified one ends on the
            // anchor itself.
            if (c.justification == 0) {
                EXPECT_GT(entry.start.x, 45.0);
            }
        } else {
            // Turned a quarter: the baseline runs up, the height to the left.
            EXPECT_NEAR(entry.start.x, 40.0, 1e-9);
            EXPECT_GT(entry.start.y, 35.0);
            // The height of 10 now points left: 40 - 10 = 30.
            EXPECT_NEAR(entry.end.x, 30.0, 1e-9);
            EXPECT_NEAR(entry.end.y, entry.start.y, 1e-9);
        }
    }

    CKrdDoc doc;
    const int id = doc.GetNextEntityID();
    // These five points count as a whole box and are used as stored. The cut starts at the second
    // point, x 8, and ends at the last, the only one with x 3.
    std::vector<CPoint3D> box { { 0, 0, 0 }, { 8, 0, 0 }, { 0, 2, 0 }, { 8, 2, 0 }, { 3, 3, 0 } };
    ASSERT_TRUE(doc.AddEntity(kAttributeType, box.data(), int(box.size()), "Oak"));
    Add(doc, kLineType, { { 500, 500, 0 }, { 501, 500, 0 } });
    ASSERT_EQ(doc.OptimizeCutterPath(), 1);
    EXPECT_DOUBLE_EQ(EntryOf(doc, id).start.x, 8.0);
    EXPECT_DOUBLE_EQ(EntryOf(doc, id).end.x, 3.0);
}

} // namespace
