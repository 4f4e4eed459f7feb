// A scripted editing session in a real drawing window, as a person gives it
// with the mouse and the keys: shapes drawn by clicks, a pick, window
// selections by enclosure and by crossing, Shift to add, Selection Zoom by
// two about handle 0, Rotate by 30 degrees, Mirror mode 0 with a copy and
// To Front. After each step the window's picture is compared with the
// picture of a second drawing in a second window to which the same commands
// were given without the mouse, and the step's undo record is checked.
#include "../support/drawing_window.h"
#include "commands/dispatch/command_ribbon.h"
#include "geometry/type_codes.h"
#include "platform/dialog_controls.h"

#include <QDir>
#include <QLineEdit>

#include <ostream>
#include <string>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kIdle = 10000;
constexpr WORD kLine = 10025;
constexpr WORD kRectangle = 10029;
constexpr WORD kCircle = 10030;
constexpr WORD kPick = 10157;
constexpr WORD kWindow = 10158;
constexpr WORD kRotate = 10171;
constexpr int kRotateAngleField = 3035;
constexpr WORD kSelectionZoom = 10193;
constexpr WORD kMirror = 10194;
constexpr WORD kToFront = 10617;
constexpr int kShift = 4;
constexpr int kCtrl = 8;
constexpr BYTE kCreated = 2;
constexpr BYTE kChanged = 3;

QRect ChangedBox(const QImage& a, const QImage& b)
{
    QRect box;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// One record of an undo step: its action, command and entity (the changed
// entity for a change, the new one for a creation).
struct Record {
    BYTE action;
    int command;
    int entity;
    friend bool operator==(const Record&, const Record&) = default;
};

[[maybe_unused]] void PrintTo(const Record& r, std::ostream* os)
{
    *os << "{action " << int(r.action) << ", command " << r.command << ", entity " << r.entity
        << "}";
}

class EditSession : public test_support::DrawingWindowTest {
protected:
    // The expected drawing's window first, the session's on top.
    void SetUp() override
    {
        DrawingWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        expected = doc;
        expectedView = view;
        frame->SendMessage(WM_COMMAND, 57600);
        QApplication::processEvents();
        doc = app->GetCurrentDocument();
        ASSERT_TRUE(doc);
        ASSERT_NE(doc, expected);
        view = dynamic_cast<CKrdView*>(doc->GetViews().at(0));
        ASSERT_TRUE(view);
        widget = view->GetWidget();
        widget->activateWindow();
        widget->setFocus();
        QApplication::processEvents();
    }

    // The session's input.
    void Click(QPoint at, Qt::KeyboardModifiers keys = {})
    {
        DrawingWindowTest::Click(at, keys);
        QApplication::processEvents();
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {})
    {
        DrawingWindowTest::Drag(from, to, 2, keys);
        QApplication::processEvents();
    }
    void Enter()
    {
        Key(Qt::Key_Return);
        QApplication::processEvents();
    }
    // Types `text` over a field of the command's ribbon and ends it with
    // Enter, which gives the keys back to the drawing.
    void TypeIntoRibbon(int control, const char* text)
    {
        auto* window = dynamic_cast<CWnd*>(doc->GetCommandRibbon());
        ASSERT_TRUE(window && window->GetSafeHwnd()) << "no ribbon";
        auto* item = dynamic_cast<CDialogControl*>(window->GetDlgItem(control));
        ASSERT_TRUE(item) << "no ribbon control " << control;
        QWidget* field = item->GetControlWidget();
        auto* edit = qobject_cast<QLineEdit*>(field);
        if (!edit)
            edit = field->findChild<QLineEdit*>();
        ASSERT_TRUE(edit) << "no edit field " << control;
        test_support::UserKeyInto(edit, Qt::Key_A, Qt::ControlModifier);
        test_support::UserTypeInto(edit, text);
        test_support::UserKeyInto(edit, Qt::Key_Return);
        QApplication::processEvents();
    }

    // The same command given to the expected drawing without the mouse: it
    // begins (without the application's gate, which would make that drawing
    // the active one), takes the points and ends as Enter or the last click
    // ends it.
    void Expect(WORD id, std::vector<CPoint3D> points, WORD flags, int keys = 0)
    {
        MatchTheExpectedWindow();
        expected->BeginCommand(id, 8, 0);
        for (const CPoint3D& p : points)
            expected->AddCommandPoint(p);
        expected->ExecuteCommand(id, flags, keys);
        if (expected->GetCurrentCommand() != kIdle)
            expected->ExecuteCommand(expected->GetCurrentCommand(), 4);
    }

    // The expected drawing as a full redraw draws it. Its window lies
    // under the session's, where no person sees it, so it is drawn and read
    // here rather than looked at on the screen.
    QImage ExpectedPicture()
    {
        expected->SetFullRedraw(1);
        expectedView->Invalidate(FALSE);
        expectedView->UpdateWindow();
        QApplication::processEvents();
        return expectedView->GetClientImage().convertToFormat(QImage::Format_RGB32);
    }
    // Both windows look at the drawing from the same place.
    void MatchTheExpectedWindow()
    {
        expectedView->GetWidget()->resize(widget->size());
        QApplication::processEvents();
        double cx = 0, cy = 0;
        view->GetDeviceCenter(&cx, &cy);
        CPoint3D target;
        view->GetViewTarget(&target);
        expectedView->ScrollToPosition(view->GetScrollPosition());
        expectedView->SetZoomFactor(view->GetZoomFactor());
        expectedView->SetDeviceCenter(cx, cy);
        expectedView->SetViewTarget(target);
        expectedView->UpdateViewTransform();
    }
    void ExpectTheSamePicture(const char* step)
    {
        MatchTheExpectedWindow();
        const QImage shown = Shown();
        const QImage wanted = ExpectedPicture();
        ASSERT_EQ(shown.size(), wanted.size()) << step;
        const QRect diff = ChangedBox(shown, wanted);
        if (!diff.isEmpty()) {
            // Kept for a look: the session's picture and the expected one.
            const QString base = QDir::tempPath() + "/tessaly_session_" + step;
            shown.save(base + "_shown.png");
            wanted.save(base + "_expected.png");
        }
        EXPECT_TRUE(diff.isEmpty())
            << step << ": the pictures differ in " << diff.width() << " x " << diff.height()
            << " pixels at " << diff.x() << ", " << diff.y();
        // Every step shows: the drawing, or its selection, looks otherwise.
        EXPECT_NE(shown, previous) << step << " changed nothing in the window";
        previous = shown;
    }

    std::vector<int> SelectedIds(CKrdDoc* d) const
    {
        std::vector<int> ids;
        for (int id : d->GetRootGroup()->GetMemberIDs())
            if (CEntity* e = d->GetEntity(id); e && !e->IsErased() && (e->GetMark() & 1))
                ids.push_back(id);
        return ids;
    }
    std::vector<int> Order(CKrdDoc* d) const
    {
        std::vector<int> ids;
        for (int id : d->GetRootGroup()->GetMemberIDs())
            if (CEntity* e = d->GetEntity(id); e && !e->IsErased())
                ids.push_back(id);
        return ids;
    }
    // The last undo step: each record's action, command and entity.
    static std::vector<Record> LastStep(CKrdDoc* d)
    {
        std::vector<Record> records;
        if (d->GetUndoSteps().empty())
            return records;
        for (const CUndoRecord& r : d->GetUndoSteps().back())
            records.push_back(
                { r.action, r.commandId, r.action == kChanged ? r.secondId : r.firstId });
        return records;
    }
    std::size_t StepCount(CKrdDoc* d) const { return d->GetUndoSteps().size(); }

    CKrdDoc* expected = nullptr;
    CKrdView* expectedView = nullptr;
    // The window's picture at the last comparison.
    QImage previous;
};

TEST_F(EditSession, DrawSelectAndTransformAsAPersonDoes)
{
    MatchTheExpectedWindow();
    previous = Shown();
    // Three shapes by clicks: a line, a rectangle, a circle.
    const QPoint lineA(120, 330), lineB(260, 300);
    const QPoint boxA(320, 160), boxB(420, 240);
    const QPoint centre(560, 330), rim(600, 330);
    Command(kLine);
    Click(lineA);
    Click(lineB);
    Enter();
    Expect(kLine, { WorldAt(lineA), WorldAt(lineB) }, 0x0B);
    ASSERT_EQ(doc->GetCurrentCommand(), kIdle);
    EXPECT_EQ(LastStep(doc), (std::vector<Record> { { kCreated, kLine, 1 } }));
    Command(kRectangle);
    Click(boxA);
    Click(boxB);
    Expect(kRectangle, { WorldAt(boxA), WorldAt(boxB) }, 0x0B);
    EXPECT_EQ(LastStep(doc), (std::vector<Record> { { kCreated, kRectangle, 2 } }));
    Command(kCircle);
    Click(centre);
    Click(rim);
    Expect(kCircle, { WorldAt(centre), WorldAt(rim) }, 0x0B);
    EXPECT_EQ(LastStep(doc), (std::vector<Record> { { kCreated, kCircle, 3 } }));
    ASSERT_EQ(Order(doc), (std::vector<int> { 1, 2, 3 }));
    doc->DeselectAll(0);
    expected->DeselectAll(0);
    ExpectTheSamePicture("shapes");
    const std::size_t steps = StepCount(doc);

    // A click on the line picks it.
    const QPoint onLine((lineA + lineB) / 2);
    Command(kIdle);
    Click(onLine);
    Expect(kPick, { WorldAt(onLine) }, 0x2000);
    EXPECT_EQ(SelectedIds(doc), (std::vector<int> { 1 }));
    ExpectTheSamePicture("pick");

    // A window around the rectangle alone takes it by enclosure; one that
    // only crosses the circle takes nothing.
    const QPoint around1(300, 140), around2(440, 260);
    Drag(around1, around2);
    Expect(kWindow, { WorldAt(around1), WorldAt(around2) }, 0x2000);
    EXPECT_EQ(SelectedIds(doc), (std::vector<int> { 2 }));
    ExpectTheSamePicture("enclosure");
    const QPoint half1(540, 300), half2(580, 360);
    Drag(half1, half2);
    Expect(kWindow, { WorldAt(half1), WorldAt(half2) }, 0x2000);
    EXPECT_TRUE(SelectedIds(doc).empty());
    // With Ctrl the same window crosses: the circle is taken.
    Drag(half1, half2, Qt::ControlModifier);
    Expect(kWindow, { WorldAt(half1), WorldAt(half2) }, 0x2000, kCtrl);
    EXPECT_EQ(SelectedIds(doc), (std::vector<int> { 3 }));
    ExpectTheSamePicture("crossing");
    // Shift adds the line by a click.
    Click(onLine, Qt::ShiftModifier);
    Expect(kPick, { WorldAt(onLine) }, 0x2000, kShift);
    EXPECT_EQ(SelectedIds(doc), (std::vector<int> { 1, 3 }));
    ExpectTheSamePicture("shift_adds");
    // Selecting records no undo step.
    EXPECT_EQ(StepCount(doc), steps);

    // Selection Zoom by two about handle 0.
    app->SetScaleOrthoFactor(2.0f);
    Command(kSelectionZoom);
    ASSERT_EQ(doc->GetCurrentCommand(), kSelectionZoom);
    Enter();
    Expect(kSelectionZoom, {}, 0x2000);
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    ASSERT_EQ(StepCount(doc), steps + 1);
    for (const Record& r : LastStep(doc))
        EXPECT_EQ(r.command, kSelectionZoom);
    // Each changed entity: its saved copy, then the change.
    std::vector<int> changed;
    for (const Record& r : LastStep(doc))
        if (r.action == kChanged)
            changed.push_back(r.entity);
    EXPECT_EQ(changed, (std::vector<int> { 1, 3 }));
    ExpectTheSamePicture("zoom");

    // Rotate by 30 degrees, typed into the ribbon that Modify > Rotate
    // shows; the turn goes about the centre the start chose.
    Command(kRotate);
    QApplication::processEvents();
    ASSERT_EQ(doc->GetCurrentCommand(), kRotate);
    TypeIntoRibbon(kRotateAngleField, "30");
    Enter();
    expected->SetRotationCenter(doc->GetRotationCenter());
    Expect(kRotate, {}, 0x2000);
    EXPECT_DOUBLE_EQ(app->GetRotateAngle(), 30.0);
    ASSERT_EQ(StepCount(doc), steps + 2);
    for (const Record& r : LastStep(doc))
        EXPECT_EQ(r.command, kRotate);
    ExpectTheSamePicture("rotate");

    // Mirror mode 0 with a copy: two clicks, the first where handle 0 of
    // the image goes.
    app->SetMirrorType(0);
    app->SetMirrorCopy(1);
    const int next = doc->GetNextEntityID();
    const QPoint mirrorAt(500, 100), mirrorTo(500, 500);
    Command(kMirror);
    ASSERT_EQ(doc->GetCurrentCommand(), kMirror);
    Click(mirrorAt);
    Click(mirrorTo);
    Expect(kMirror, { WorldAt(mirrorAt), WorldAt(mirrorTo) }, 0x0B);
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    EXPECT_GT(doc->GetNextEntityID(), next);
    ASSERT_EQ(StepCount(doc), steps + 3);
    int created = 0;
    for (const Record& r : LastStep(doc)) {
        EXPECT_EQ(r.command, kMirror);
        created += r.action == kCreated ? 1 : 0;
    }
    EXPECT_EQ(created, 2);
    ExpectTheSamePicture("mirror");

    // To Front: the line is drawn last, over the others.
    doc->DeselectAll(0);
    expected->DeselectAll(0);
    Command(kIdle);
    Click(onLine);
    Expect(kPick, { WorldAt(onLine) }, 0x2000);
    Command(kToFront);
    Expect(kToFront, {}, 0x2000);
    EXPECT_EQ(Order(doc).back(), 1);
    EXPECT_EQ(Order(doc), Order(expected));
    bool moved = false;
    for (const Record& r : LastStep(doc))
        moved = moved || (r.command == kToFront && r.entity == 1);
    EXPECT_TRUE(moved);
    ExpectTheSamePicture("to_front");
}

} // namespace
