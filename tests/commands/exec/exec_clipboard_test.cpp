// Copy, Cut, Erase and Select All's neighbours on the clipboard: the
// drawing's own format going out, and pasted into a second drawing.
#include "exec_test_support.h"

#include "commands/exec/exec_clipboard.h"
#include "commands/exec/krd_cmd_exec.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "geometry/type_codes.h"
#include "platform/clipboard.h"
#include "platform/dib.h"
#include "platform/global_memory.h"

#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The desktop's clipboard needs a GUI application (offscreen in the tests).
class GuiApplication : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Qt allows one application object per process, so an instance that already exists is used
        // as it is and m_app stays null.
        if (!QCoreApplication::instance())
            m_app = std::make_unique<QGuiApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    // QGuiApplication keeps referring to argc and argv after its constructor returns, so both live
    // here as members, declared before m_app so that they are destroyed after it.
    int m_argc = 1;
    char m_name[16] = "test_exec";
    char* m_argv[2] = { m_name, nullptr };
    std::unique_ptr<QGuiApplication> m_app;
};

// Registration runs during static initialization, before the tests start. GoogleTest takes
// ownership of the environment, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const g_gui
    = ::testing::AddGlobalTestEnvironment(new GuiApplication);

// Gives a copy of the bytes held in the format. The result is empty both when the clipboard can't
// be opened and when the format is absent, so callers that must tell these apart ask
// IsClipboardFormatAvailable first.
std::vector<BYTE> ClipboardBytes(UINT format)
{
    std::vector<BYTE> bytes;
    if (!OpenClipboard(nullptr))
        return bytes;
    // The block still belongs to the clipboard: it is unlocked but not freed, and its bytes are
    // copied out before the clipboard closes.
    if (HGLOBAL block = GetClipboardData(format)) {
        const auto* data = static_cast<const BYTE*>(GlobalLock(block));
        bytes.assign(data, data + GlobalSize(block));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return bytes;
}

// Replaces the whole clipboard with one block in the given format. The function returns void
// because ASSERT_TRUE needs that; a failed assertion leaves only this helper, and the calling test
// goes on.
void PutOnClipboard(UINT format, const std::string& bytes)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    // Once the clipboard has accepted the block it owns the memory, so there is no GlobalFree
    // here.
    SetClipboardData(format, block);
    CloseClipboard();
}

std::vector<CPoint3D> PointsOf(const CEntity& entity)
{
    // The buffer is sized by GetPointCount before GetAllPoints fills it, then cut to the count
    // actually written.
    std::vector<CPoint3D> points(std::size_t(entity.GetPointCount()));
    int count = 0;
    entity.GetAllPoints(points.data(), &count);
    points.resize(std::size_t(count));
    return points;
}

// The clipboard outlives a single test, so the constructor resets it to a known text before
// drawing three lines. Tests copy or cut first and second, while other stays out of those
// selections to show what must remain untouched.
class ClipboardTest : public ExecTest {
protected:
    ClipboardTest()
    {
        // Seven bytes are the six letters and the terminating null. Emptying the clipboard here
        // also removes a native drawing left by an earlier test.
        PutOnClipboard(CF_TEXT, std::string("before", 7));
        first = Line({ { 10, 10, 0 }, { 30, 10, 0 }, { 30, 40, 0 } });
        second = Line({ { 50, 50, 0 }, { 70, 70, 0 } });
        doc.SetEntityColor(second, RGB(200, 0, 0));
        other = Line({ { 0, 100, 0 }, { 5, 100, 0 } });
    }

    int first = 0;
    int second = 0;
    int other = 0;
};

TEST_F(ClipboardTest, CopyPutsTheDrawingsOwnDataOnTheClipboard)
{
    Select({ first, second });
    EXPECT_EQ(Run(57634), 1);
    ASSERT_TRUE(IsClipboardFormatAvailable(GetNativeClipboardFormat()));
    const std::vector<BYTE> copied = ClipboardBytes(GetNativeClipboardFormat());
    // The expected archive is written after the command has run, so this also depends on the copy
    // leaving the selection in place.
    EXPECT_EQ(copied, WriteSelectionArchive(doc));
    // The copy changes nothing in the drawing.
    EXPECT_EQ(Selected(), (std::vector<int> { first, second }));
    EXPECT_FALSE(doc.GetEntity(first)->IsErased());
    EXPECT_EQ(doc.GetCurrentCommand(), 57634);
}

TEST_F(ClipboardTest, CopyAlsoPutsAPictureOfTheSelection)
{
    Select({ second });
    Run(57634);
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    const std::vector<BYTE> dib = ClipboardBytes(CF_DIB);
    const QImage picture = PackedDibToImage(dib);
    ASSERT_FALSE(picture.isNull());
    // The diagonal from (50, 50) to (70, 70) in the picture of its extents,
    // in the line's red.
    EXPECT_GE(picture.width(), 20);
    EXPECT_LE(picture.width(), 40);
    int red = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            red += picture.pixel(x, y) == qRgb(200, 0, 0) ? 1 : 0;
    }
    // The line spans 20 units in x and y, so a picture at least 20 pixels wide should show about
    // one red pixel per column. Only the exact colour counts; blended edge pixels do not.
    EXPECT_GE(red, 20);
}

TEST_F(ClipboardTest, PasteIntoASecondDrawingGivesTheSameEntities)
{
    Select({ first, second });
    Run(57634);

    CKrdDoc pasted;
    // Read before the paste, because new entities take consecutive ids from here: firstNew is the
    // copy of first and firstNew + 1 the copy of second.
    const int firstNew = pasted.GetNextEntityID();
    ASSERT_EQ(PasteNativeDrawing(pasted, nullptr, 0), 1);
    ASSERT_EQ(pasted.GetNextEntityID(), firstNew + 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const CEntity& original = *doc.GetEntity(i == 0 ? first : second);
        const CEntity& copy = *pasted.GetEntity(firstNew + i);
        EXPECT_EQ(copy.GetTypeCode(), original.GetTypeCode());
        EXPECT_EQ(copy.GetColor(), original.GetColor());
        EXPECT_EQ(copy.GetLayer(), original.GetLayer());
        const std::vector<CPoint3D> want = PointsOf(original);
        const std::vector<CPoint3D> got = PointsOf(copy);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < want.size(); ++k) {
            EXPECT_DOUBLE_EQ(got[k].x, want[k].x);
            EXPECT_DOUBLE_EQ(got[k].y, want[k].y);
        }
    }
    EXPECT_TRUE(pasted.IsModified());
}

TEST_F(ClipboardTest, PasteAtAPointMovesTheCopyThereAndSelectsIt)
{
    Select({ first, second });
    Run(57634);
    CKrdDoc pasted;
    const int firstNew = pasted.GetNextEntityID();
    const CPoint3D at(100, 200, 0);
    ASSERT_EQ(PasteNativeDrawing(pasted, &at, 1), 1);
    // The copied drawing's lower corner (10, 10) goes to the point.
    const std::vector<CPoint3D> moved = PointsOf(*pasted.GetEntity(firstNew));
    EXPECT_DOUBLE_EQ(moved[0].x, 100.0);
    EXPECT_DOUBLE_EQ(moved[0].y, 200.0);
    // The shift is (100 - 10, 200 - 10) = (90, 190), so the third point (30, 40) lands at y = 230.
    EXPECT_DOUBLE_EQ(moved[2].y, 230.0);
    EXPECT_TRUE(pasted.GetEntity(firstNew)->GetMark() & 1);
    EXPECT_TRUE(pasted.GetEntity(firstNew + 1)->GetMark() & 1);
}

TEST_F(ClipboardTest, CopyWithNothingSelectedLeavesTheClipboardAsItWas)
{
    // An empty selection is no failure: the command still reports 1.
    EXPECT_EQ(Run(57634), 1);
    EXPECT_FALSE(IsClipboardFormatAvailable(GetNativeClipboardFormat()));
    const std::vector<BYTE> text = ClipboardBytes(CF_TEXT);
    EXPECT_EQ(std::string(text.begin(), text.end()), std::string("before", 7));
}

TEST_F(ClipboardTest, ADrawingThatDoesNotReadIsNotPasted)
{
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        { "a few bytes", std::string("\x01\x02\x03", 3) },
        { "a header and a huge count",
            std::string(32 + 8 + 4, '\0') + std::string("\xff\xff\xff\x7f", 4) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PutOnClipboard(GetNativeClipboardFormat(), c.bytes);
        CKrdDoc pasted;
        // An unchanged next id shows that no entity was added before the data was refused.
        const int next = pasted.GetNextEntityID();
        EXPECT_EQ(PasteNativeDrawing(pasted, nullptr, 0), 0);
        EXPECT_EQ(pasted.GetNextEntityID(), next);
        EXPECT_FALSE(pasted.IsModified());
    }
}

// Another program's drawing that breaks off after its header, or has no
// entity: a paste at a point is refused with the drawing as it was, its
// selection and reference point included.
TEST_F(ClipboardTest, ADrawingThatBreaksOffLeavesTheDrawingAsItWas)
{
    Select({ first, second });
    const std::vector<BYTE> whole = WriteSelectionArchive(doc);
    // Guards the cut at 100 bytes below, which would otherwise hand over the complete archive.
    ASSERT_GT(whole.size(), 100u);
    const std::string text(reinterpret_cast<const char*>(whole.data()), whole.size());
    // Header (four doubles), scale, no reference point, no entity.
    const std::string empty = text.substr(0, 40) + std::string(8, '\0');
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        { "cut after the header and the scale", text.substr(0, 40) },
        { "cut inside the first entity", text.substr(0, 100) },
        { "cut in the middle", text.substr(0, text.size() / 2) },
        { "whole, with no entity", empty },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PutOnClipboard(GetNativeClipboardFormat(), c.bytes);
        // State is set afresh for each case, so that one case cannot hide a change made by
        // another. The reference point (3, 4) differs from the paste point, which makes a replaced
        // one visible.
        Select({ other });
        const CPoint3D reference(3, 4, 0);
        doc.SetReferencePoints(&reference, 1);
        doc.SetModifiedFlag(FALSE);
        const int next = doc.GetNextEntityID();
        const CPoint3D at(100, 200, 0);
        EXPECT_EQ(PasteNativeDrawing(doc, &at, 1), 0);
        EXPECT_EQ(doc.GetNextEntityID(), next);
        EXPECT_EQ(Selected(), (std::vector<int> { other }));
        ASSERT_EQ(doc.GetHandlePoints()->count, 1);
        EXPECT_EQ(doc.GetHandlePoints()->points[0].x, 3.0);
        EXPECT_EQ(doc.GetHandlePoints()->points[0].y, 4.0);
        EXPECT_FALSE(doc.IsModified());
    }
}

TEST_F(ClipboardTest, CutCopiesAndThenErasesWithAnUndoRecordEach)
{
    Select({ first, second });
    // Taken before the cut, since afterwards the selection is gone.
    const std::vector<BYTE> expected = WriteSelectionArchive(doc);
    EXPECT_EQ(Run(57635), 1);
    EXPECT_EQ(ClipboardBytes(GetNativeClipboardFormat()), expected);
    for (const int id : { first, second }) {
        // Erasing only marks the entity: it can still be looked up by its id.
        EXPECT_TRUE(doc.GetEntity(id)->IsErased());
        EXPECT_EQ(doc.GetEntity(id)->GetJournalState(), 1);
    }
    EXPECT_FALSE(doc.GetEntity(other)->IsErased());
    EXPECT_FALSE(doc.HasSelection());
}

TEST_F(ClipboardTest, EraseJournalsEachSelectedEntityAndClearsTheSelection)
{
    Select({ second });
    // Gives the erase a handle point count to clear; the check below expects 0.
    doc.GetHandlePoints()->count = 1;
    EXPECT_EQ(Run(10111), 1);
    EXPECT_TRUE(doc.GetEntity(second)->IsErased());
    EXPECT_EQ(doc.GetEntity(second)->GetJournalState(), 1);
    const std::vector<int>& journal = doc.GetChangedEntityIDs();
    EXPECT_NE(std::find(journal.begin(), journal.end(), second), journal.end());
    EXPECT_FALSE(doc.GetEntity(first)->IsErased());
    EXPECT_EQ(doc.LockSelectionList()[0], 0);
    EXPECT_EQ(doc.GetHandlePoints()->count, 0);
    EXPECT_EQ(frame.counts.back(), 0);
}

TEST_F(ClipboardTest, ErasingAMemberOfAnOpenedGroupClosesTheGroupAgain)
{
    CDrawEntity params;
    params.SetTypeCode(kGroupTypeCode);
    CGroup* group = doc.AddGroup(&params, nullptr);
    const CPoint3D points[2] = { { 0, 0, 0 }, { 1, 1, 0 } };
    // Read after the group is added, so that it is the id of the first line; the second gets
    // member + 1.
    const int member = doc.GetNextEntityID();
    doc.AddLineToGroup(&params, points, 2, group);
    doc.AddLineToGroup(&params, points, 2, group);
    // Zero is the opened state, in which a member can be erased alone. The erase must set it back
    // to 1 and spare the other member.
    group->SetOwnsMembers(0);
    Select({ member });
    Run(10111);
    EXPECT_TRUE(doc.GetEntity(member)->IsErased());
    EXPECT_FALSE(doc.GetEntity(member + 1)->IsErased());
    EXPECT_EQ(group->GetOwnsMembers(), 1);
}

} // namespace
