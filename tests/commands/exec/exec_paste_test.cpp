// Paste of the drawing's own clipboard format as a person gives it: the
// command starts from the document's command table, the clipboard drawing's
// size goes into the placement record, the click places the copy with new
// ids on the current layer, selected, and Undo takes it away again. Other
// clipboard contents end the command without a change.
#include "exec_test_support.h"

#include "commands/dispatch/command_map.h"
#include "commands/exec/exec_clipboard.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"
#include "platform/clipboard.h"
#include "platform/global_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr WORD kPaste = 57637;
constexpr WORD kCopy = 57634;
constexpr WORD kUndo = 57643;
constexpr int kNotAvailable = 65100;

void PutOnClipboard(UINT format, const std::string& bytes)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    if (!bytes.empty()) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
        SetClipboardData(format, block);
    }
    CloseClipboard();
}

std::vector<CPoint3D> PointsOf(const CEntity& entity)
{
    std::vector<CPoint3D> points(std::size_t(entity.GetPointCount()));
    int count = 0;
    entity.GetAllPoints(points.data(), &count);
    points.resize(std::size_t(count));
    return points;
}

// The source drawing of ExecTest, and a second drawing with its own view to
// paste into.
class PasteTest : public ExecTest {
protected:
    PasteTest()
    {
        first = Line({ { 10, 10, 0 }, { 30, 10, 0 }, { 30, 40, 0 } });
        second = Line({ { 50, 50, 0 }, { 70, 70, 0 } });
        doc.SetEntityColor(second, RGB(200, 0, 0));
        doc.SetEntityLineThickness(second, 2.5);
        doc.SetEntityLayer(second, 4);
        targetView.FlipY(200.0);
        targetView.clientRect = CRect(0, 0, 200, 200);
        target.AddView(&targetView);
        target.SetActiveView(&targetView);
        // Something already in the target, so that the pasted ids are new.
        CPoint3D existing[2] = { { 0, 0, 0 }, { 5, 5, 0 } };
        target.AddEntity(kLineType, existing, 2, "");
        target.SetCurrentLayer(7);
    }
    ~PasteTest() override { target.RemoveView(&targetView); }

    void CopyBoth()
    {
        Select({ first, second });
        const CPoint3D reference(40, 40, 0);
        doc.SetReferencePoints(&reference, 1);
        ASSERT_EQ(Run(kCopy), 1);
    }
    // Paste as the menu gives it: the document's command table.
    void StartPaste()
    {
        const DocCommandRow* row = FindDocumentCommandRow(kPaste, DocEntryKind::Command);
        ASSERT_NE(row, nullptr);
        ASSERT_FALSE(row->IsRefused());
        RunDocumentCommandRow(*row, target, kPaste, nullptr);
    }

    int first = 0;
    int second = 0;
    CKrdDoc target;
    TestViewPort targetView;
};

TEST_F(PasteTest, TheStartTakesTheSizeOfTheCopiedDrawing)
{
    CopyBoth();
    StartPaste();
    EXPECT_EQ(target.GetCurrentCommand(), kPaste);
    // The copied extents run from (10, 10) to (70, 70); the reference point
    // (40, 40) lies 30 and 30 from the lower corner.
    const CHandleRecord& placement = *target.GetPlacementRecord();
    EXPECT_DOUBLE_EQ(placement.corners[0].x, 0.0);
    EXPECT_DOUBLE_EQ(placement.corners[0].y, 0.0);
    EXPECT_DOUBLE_EQ(placement.corners[1].x, 60.0);
    EXPECT_DOUBLE_EQ(placement.corners[1].y, 60.0);
    ASSERT_EQ(placement.count, 1);
    EXPECT_DOUBLE_EQ(placement.points[0].x, 30.0);
    EXPECT_DOUBLE_EQ(placement.points[0].y, 30.0);
    EXPECT_TRUE(app.failures.empty());
}

TEST_F(PasteTest, TheClickPlacesTheSameEntitiesWithNewIdsAndUndoRemovesThem)
{
    CopyBoth();
    StartPaste();
    const int firstNew = target.GetNextEntityID();
    const CPoint3D at(100, 150, 0);
    target.AddCommandPoint(at);
    target.OnFinishCommand();
    EXPECT_TRUE(app.failures.empty());
    EXPECT_NE(target.GetCurrentCommand(), kPaste);
    ASSERT_EQ(target.GetNextEntityID(), firstNew + 2);

    // The lower corner (10, 10) of the copy goes to the click.
    const double dx = at.x - 10.0, dy = at.y - 10.0;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        auto* original = dynamic_cast<CDrawEntity*>(doc.GetEntity(i == 0 ? first : second));
        auto* copy = dynamic_cast<CDrawEntity*>(target.GetEntity(firstNew + i));
        ASSERT_NE(original, nullptr);
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(
            copy->GetRuntimeClass()->m_lpszClassName, original->GetRuntimeClass()->m_lpszClassName);
        EXPECT_EQ(copy->GetTypeCode(), original->GetTypeCode());
        EXPECT_EQ(copy->GetColor(), original->GetColor());
        EXPECT_EQ(copy->GetLineType(), original->GetLineType());
        EXPECT_EQ(copy->GetLineThickness(), original->GetLineThickness());
        EXPECT_EQ(copy->GetLineScale(), original->GetLineScale());
        EXPECT_EQ(copy->GetFillKind(), original->GetFillKind());
        EXPECT_EQ(copy->GetGroupKey(), original->GetGroupKey());
        // On the drawing's current layer, selected.
        EXPECT_EQ(copy->GetLayer(), 7);
        EXPECT_TRUE(copy->GetMark() & 1);
        const std::vector<CPoint3D> want = PointsOf(*original);
        const std::vector<CPoint3D> got = PointsOf(*copy);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < want.size(); ++k) {
            EXPECT_DOUBLE_EQ(got[k].x, want[k].x + dx);
            EXPECT_DOUBLE_EQ(got[k].y, want[k].y + dy);
        }
    }
    // The entity that was there is left alone; the click is the reference.
    EXPECT_FALSE(target.GetEntity(1)->GetMark() & 1);
    ASSERT_EQ(target.GetHandlePoints()->count, 1);
    EXPECT_DOUBLE_EQ(target.GetHandlePoints()->points[0].x, at.x);
    EXPECT_TRUE(target.IsModified());

    app.StartCommand(target, kUndo, 8);
    EXPECT_EQ(target.RunImmediateCommand(kUndo, 0), 1);
    EXPECT_TRUE(target.GetEntity(firstNew)->IsErased());
    EXPECT_TRUE(target.GetEntity(firstNew + 1)->IsErased());
    EXPECT_FALSE(target.GetEntity(1)->IsErased());
}

// Another program's drawing that breaks off after its header: the start
// takes its size, the click places nothing, the paste is reported as failed
// and the drawing is not marked as changed.
TEST_F(PasteTest, ADrawingThatBreaksOffAfterItsHeaderPlacesNothing)
{
    CopyBoth();
    std::vector<BYTE> whole;
    ASSERT_TRUE(OpenClipboard(nullptr));
    if (HGLOBAL block = GetClipboardData(GetNativeClipboardFormat())) {
        const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
        whole.assign(bytes, bytes + GlobalSize(block));
        GlobalUnlock(block);
    }
    CloseClipboard();
    ASSERT_GT(whole.size(), 100u);
    PutOnClipboard(GetNativeClipboardFormat(),
        std::string(reinterpret_cast<const char*>(whole.data()), whole.size() / 2));
    target.SetModifiedFlag(FALSE);
    const int next = target.GetNextEntityID();
    StartPaste();
    ASSERT_EQ(target.GetCurrentCommand(), kPaste);
    target.AddCommandPoint(CPoint3D(100, 150, 0));
    target.OnFinishCommand();
    EXPECT_NE(target.GetCurrentCommand(), kPaste);
    EXPECT_EQ(target.GetNextEntityID(), next);
    EXPECT_FALSE(target.IsModified());
    EXPECT_EQ(app.failures.size(), 1u);
}

// What else the clipboard may hold: the command ends at once and the drawing
// stays as it was; pictures are not available in this version, and text of
// no line has nothing to place.
struct OtherContent {
    const char* name;
    UINT format; // 0: the native format
    std::string bytes;
    bool reportsNotAvailable;
};

void PrintTo(const OtherContent& c, std::ostream* os)
{
    *os << c.name;
}

class PasteOtherContent : public PasteTest, public ::testing::WithParamInterface<OtherContent> { };

TEST_P(PasteOtherContent, EndsTheCommandAndChangesNothing)
{
    const OtherContent& c = GetParam();
    PutOnClipboard(c.format ? c.format : GetNativeClipboardFormat(), c.bytes);
    const int next = target.GetNextEntityID();
    const CHandleRecord before = *target.GetPlacementRecord();
    StartPaste();
    EXPECT_NE(target.GetCurrentCommand(), kPaste);
    EXPECT_EQ(target.GetNextEntityID(), next);
    EXPECT_EQ(target.GetPlacementRecord()->count, before.count);
    EXPECT_EQ(target.GetPlacementRecord()->corners[1].x, before.corners[1].x);
    if (c.reportsNotAvailable) {
        ASSERT_EQ(app.failures.size(), 1u);
        EXPECT_EQ(app.failures[0], kNotAvailable);
    } else {
        EXPECT_TRUE(app.failures.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Clipboard, PasteOtherContent,
    ::testing::Values(OtherContent { "nothing", CF_TEXT, "", false },
        OtherContent { "only_empty_lines", CF_TEXT, std::string("\r\n\r\n", 5), false },
        OtherContent { "picture", CF_METAFILEPICT, std::string("%PDF-1.4\n", 9), true },
        OtherContent { "a_drawing_that_does_not_read", 0, std::string("\x01\x02\x03", 3), false }),
    [](const ::testing::TestParamInfo<OtherContent>& info) {
        return std::string(info.param.name);
    });

} // namespace
