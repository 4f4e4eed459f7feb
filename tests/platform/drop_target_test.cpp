// Drop targets: a window takes the files and the program's own data it
// asks for, and refuses other drags before its handlers see them.
#include "platform/drop_target.h"

#include "wnd_test_support.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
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
        return TRUE;
    }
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

TEST_F(DropTargetTest, FilesDroppedOnTheWindowReachItsTarget)
{
    QMimeData files;
    files.setUrls({ QUrl::fromLocalFile("/tmp/plan.tsy"), QUrl::fromLocalFile("/tmp/b c.dxf") });
    ASSERT_TRUE(DragAndDrop(files, 30, 40, Qt::CopyAction));
    EXPECT_EQ(target.calls, (std::vector<std::string> { "enter", "drop copy" }));
    EXPECT_EQ(target.keys, DWORD(MK_LBUTTON | MK_CONTROL));
    EXPECT_EQ(target.where, CPoint(30, 40));
    EXPECT_EQ(target.files, (std::vector<CString> { "/tmp/plan.tsy", "/tmp/b c.dxf" }));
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

} // namespace
