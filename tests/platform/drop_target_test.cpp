// Drop targets: a window takes the files and the program's own data it
// asks for, and refuses other drags before its handlers see them.
#include "platform/drop_target.h"

#include "wnd_test_support.h"

#include "../support/user_input.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

class RecordingTarget : public COleDropTarget {
public:
    std::vector<std::string> calls;
    std::vector<CString> files;
    std::string fragment;
    CPoint where;
    DWORD keys = 0;
    UINT fragmentFormat = 0;

protected:
    DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD keyState, CPoint point) override
    {
        calls.push_back("enter");
        keys = keyState;
        where = point;
        return data->IsDataAvailable(CF_HDROP) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint point) override
    {
        calls.push_back("over");
        where = point;
        return DROPEFFECT_COPY;
    }
    void OnDragLeave(CWnd*) override { calls.push_back("leave"); }
    BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, CPoint point) override
    {
        calls.push_back(effect == DROPEFFECT_MOVE ? "drop move" : "drop copy");
        where = point;
        files = data->GetFiles();
        if (HGLOBAL block = data->GetGlobalData(fragmentFormat)) {
            fragment.assign(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
            GlobalUnlock(block);
            GlobalFree(block);
        }
        return takeDrop;
    }

public:
    BOOL takeDrop = TRUE;
};

class DropTargetTest : public WndTest {
protected:
    void SetUp() override
    {
        WndTest::SetUp();
        target.fragmentFormat = format;
        target.AcceptFormat(CF_HDROP);
        target.AcceptFormat(format);
        ASSERT_TRUE(target.Register(&wnd));
    }

    // Sends a drag entering at client point (x, y), then a drop there;
    // whether the enter was accepted.
    bool DragAndDrop(const QMimeData& data, int x, int y, Qt::DropAction action)
    {
        QWidget* w = wnd.GetWidget();
        POINT p { x, y };
        wnd.ClientToScreen(&p);
        const QPoint at = w->mapFromGlobal(QPoint(p.x, p.y));
        QDragEnterEvent enter(
            at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ControlModifier);
        QApplication::sendEvent(w, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        drop.setDropAction(action);
        QApplication::sendEvent(w, &drop);
        return drop.isAccepted();
    }

    const UINT format = RegisterClipboardFormat("Tessaly Fragments");
    RecordingTarget target;
};

// Makes an empty file in `dir`; its path.
QString MakeFile(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
}

TEST_F(DropTargetTest, FilesDroppedOnTheWindowReachItsTarget)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plan = MakeFile(dir, "plan.tsy");
    const QString other = MakeFile(dir, "b c.dxf");
    QMimeData files;
    files.setUrls({ QUrl::fromLocalFile(plan), QUrl::fromLocalFile(other) });
    ASSERT_TRUE(DragAndDrop(files, 30, 40, Qt::CopyAction));
    EXPECT_EQ(target.calls, (std::vector<std::string> { "enter", "drop copy" }));
    EXPECT_EQ(target.keys, DWORD(MK_LBUTTON | MK_CONTROL));
    EXPECT_EQ(target.where, CPoint(30, 40));
    EXPECT_EQ(target.files,
        (std::vector<CString> { plan.toUtf8().constData(), other.toUtf8().constData() }));
}

// A file drag counts only with the files it names that exist, of the types
// the target asks for; one with none of them is refused before the target
// sees it, and the drag is told so.
TEST_F(DropTargetTest, OnlyExistingFilesOfTheAskedTypesAreDropped)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString drawing = MakeFile(dir, "PLAN.TSY");
    const QString text = MakeFile(dir, "notes.txt");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.tsy"));
    target.AcceptFileType(".tsy");

    const struct {
        const char* what;
        QList<QUrl> urls;
    } refused[] = {
        { "a missing drawing", { QUrl::fromLocalFile(dir.filePath("gone.tsy")) } },
        { "a folder", { QUrl::fromLocalFile(dir.filePath("folder.tsy")) } },
        { "another type", { QUrl::fromLocalFile(text) } },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        QMimeData files;
        files.setUrls(c.urls);
        EXPECT_FALSE(DragAndDrop(files, 5, 5, Qt::CopyAction));
    }
    EXPECT_TRUE(target.calls.empty());

    QMimeData mixed;
    mixed.setUrls({ QUrl::fromLocalFile(text), QUrl::fromLocalFile(dir.filePath("gone.tsy")),
        QUrl::fromLocalFile(drawing) });
    EXPECT_TRUE(DragAndDrop(mixed, 5, 5, Qt::CopyAction));
    EXPECT_EQ(target.files, (std::vector<CString> { drawing.toUtf8().constData() }));
}

// The drop carries the effect the target chose over the window, not the one
// the drag proposed, and reports it back; a drop the target does not take
// reports nothing done.
TEST_F(DropTargetTest, TheDropReportsWhatTheTargetDid)
{
    QMimeData own;
    own.setData(ClipboardFormatMimeType(format).GetString(), QByteArray("\x01", 1));
    QWidget* w = wnd.GetWidget();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &own, Qt::LeftButton, {});
    QApplication::sendEvent(w, &enter);
    ASSERT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::MoveAction);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &own, Qt::LeftButton, {});
    drop.setDropAction(Qt::CopyAction);
    QApplication::sendEvent(w, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::MoveAction);
    EXPECT_EQ(target.calls, (std::vector<std::string> { "enter", "drop move" }));

    target.takeDrop = FALSE;
    QApplication::sendEvent(w, &enter);
    QDropEvent refused(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &own, Qt::LeftButton, {});
    refused.setDropAction(Qt::CopyAction);
    QApplication::sendEvent(w, &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_EQ(refused.dropAction(), Qt::IgnoreAction);
}

TEST_F(DropTargetTest, TheProgramsOwnDataArrivesAsItsBytes)
{
    QMimeData own;
    own.setData(ClipboardFormatMimeType(format).GetString(), QByteArray("\x01\x00\x02", 3));
    ASSERT_TRUE(DragAndDrop(own, 5, 6, Qt::MoveAction));
    EXPECT_EQ(target.calls, (std::vector<std::string> { "enter", "drop move" }));
    EXPECT_EQ(target.fragment, std::string("\x01\x00\x02", 3));
    EXPECT_TRUE(target.files.empty());
}

TEST_F(DropTargetTest, WhatTheTargetDoesNotAskForIsRefusedUnseen)
{
    QMimeData text;
    text.setText("hello");
    QMimeData remote;
    remote.setUrls({ QUrl("https://example.org/plan.tsy") });
    EXPECT_FALSE(DragAndDrop(text, 5, 5, Qt::CopyAction));
    EXPECT_FALSE(DragAndDrop(remote, 5, 5, Qt::CopyAction));
    EXPECT_TRUE(target.calls.empty());

    // Once revoked, nothing is taken at all.
    target.Revoke();
    QMimeData files;
    files.setUrls({ QUrl::fromLocalFile("/tmp/plan.tsy") });
    EXPECT_FALSE(DragAndDrop(files, 5, 5, Qt::CopyAction));
    EXPECT_TRUE(target.calls.empty());
}

HGLOBAL BlockOf(const std::string& bytes)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

// A second window the drags start from: a press in it drags `source`.
class DragTest : public DropTargetTest {
protected:
    void SetUp() override
    {
        DropTargetTest::SetUp();
        ASSERT_TRUE(from.Create(nullptr, "from", WS_OVERLAPPED | WS_VISIBLE,
            CRect(CPoint(500, 400), kClientSize), nullptr, 0));
        ProcessPending();
        source.CacheGlobalData(format, BlockOf(std::string("\x01\x00\x02", 3)));
        source.CacheGlobalData(CF_TEXT, BlockOf(std::string("three\0", 6)));
        from.after = [this](const std::string& name) {
            if (name == "OnLButtonDown")
                effect = source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
        };
    }
    void TearDown() override
    {
        from.DestroyWindow();
        DropTargetTest::TearDown();
    }

    // Presses the button in the source window and, once the drag runs,
    // does `moves` with the button held.
    void Drag(std::function<void()> moves)
    {
        QTimer::singleShot(0, std::move(moves));
        test_support::UserPress(from.GetWidget(), QPoint(10, 10));
        ProcessPending();
    }

    // Client point (x, y) of the target window in its widget.
    QPoint TargetPoint(int x, int y)
    {
        POINT p { x, y };
        wnd.ClientToScreen(&p);
        return wnd.GetWidget()->mapFromGlobal(QPoint(p.x, p.y));
    }

    RecordingWnd from;
    COleDataSource source;
    DROPEFFECT effect = 99;
};

TEST_F(DragTest, OurOwnFormatDraggedIntoAnotherWindowIsReadBack)
{
    Drag([this] {
        test_support::UserMove(from.GetWidget(), QPoint(20, 20)); // over no target yet
        test_support::UserMove(wnd.GetWidget(), TargetPoint(30, 40));
        test_support::UserRelease(wnd.GetWidget(), TargetPoint(30, 40));
    });
    EXPECT_EQ(effect, DROPEFFECT_COPY); // what the target's OnDragOver said last
    EXPECT_EQ(target.calls, (std::vector<std::string> { "enter", "over", "drop copy" }));
    EXPECT_EQ(target.where, CPoint(30, 40));
    EXPECT_EQ(target.keys, DWORD(MK_LBUTTON));
    EXPECT_EQ(target.fragment, std::string("\x01\x00\x02", 3));
}

TEST_F(DragTest, ADragLetGoOverNoTargetOrCancelledDropsNothing)
{
    Drag([this] {
        test_support::UserMove(wnd.GetWidget(), TargetPoint(5, 5));
        test_support::UserMove(from.GetWidget(), QPoint(30, 30));
        test_support::UserRelease(from.GetWidget(), QPoint(30, 30));
    });
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(target.calls, (std::vector<std::string> { "enter", "leave" }));

    target.calls.clear();
    effect = 99;
    Drag([this] {
        test_support::UserMove(wnd.GetWidget(), TargetPoint(5, 5));
        test_support::UserKey(wnd.GetWidget(), Qt::Key_Escape);
        // The button is let go after the drag ended; the target sees nothing.
        test_support::UserRelease(wnd.GetWidget(), TargetPoint(5, 5));
    });
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(target.calls, (std::vector<std::string> { "enter", "leave" }));

    // A target that takes only what is not dragged is never asked.
    target.calls.clear();
    COleDataSource text;
    text.CacheGlobalData(CF_TEXT, BlockOf(std::string("t\0", 2)));
    from.after = [&](const std::string& name) {
        if (name == "OnLButtonDown")
            effect = text.DoDragDrop(DROPEFFECT_COPY);
    };
    Drag([this] {
        test_support::UserMove(wnd.GetWidget(), TargetPoint(5, 5));
        test_support::UserRelease(wnd.GetWidget(), TargetPoint(5, 5));
    });
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_TRUE(target.calls.empty());
}

TEST_F(DragTest, ADataSourceGoesOnTheClipboardWhole)
{
    // Data the program cannot carry is not cached.
    source.CacheGlobalData(CF_DIB, BlockOf("not a bitmap"));
    EXPECT_FALSE(source.IsCached(CF_DIB));
    source.SetClipboard();
    EXPECT_TRUE(IsClipboardFormatAvailable(format));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL text = GetClipboardData(CF_TEXT);
    ASSERT_TRUE(text);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(text)), "three");
    GlobalUnlock(text);
    CloseClipboard();
}

} // namespace
