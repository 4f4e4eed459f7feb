// Shared pieces of the window tests: a window that records what reaches its
// handlers, a fixture with one shown top-level window, and event-loop helpers.
#pragma once

#include "platform/wnd.h"

class CDialog;

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// One handler call as the window saw it.
struct Call {
    Call(std::string n, UINT a0 = 0, UINT b0 = 0, CPoint p = {}, const CWnd* o = nullptr)
        : name(std::move(n))
        , a(a0)
        , b(b0)
        , point(p)
        , other(o)
    {
    }

    std::string name;
    UINT a = 0; // flags / nChar / wParam / type
    UINT b = 0; // second value: key flags, lParam
    CPoint point;
    const CWnd* other = nullptr; // the other window of a focus change

    friend bool operator==(const Call&, const Call&) = default;
};
void PrintTo(const Call& call, std::ostream* os);

class RecordingWnd : public CWnd {
public:
    std::vector<Call> calls;
    // Names of the handlers to record; empty records everything.
    std::vector<std::string> only;
    int paints = 0;
    PAINTSTRUCT lastPaint;
    std::function<void(CPaintDC&)> paint;
    // Runs inside the named handler, after it is recorded.
    std::function<void(const std::string&)> after;
    BOOL eraseResult = -1; // -1: the default OnEraseBkgnd
    BOOL wheelResult = TRUE;
    bool paintWithoutDC = false;
    int createResult = 0;
    bool* destroyedFlag = nullptr;
    bool deleteOnNcDestroy = false;

    std::vector<std::string> names() const;
    void clear() { calls.clear(); }
    // From now on records only the named handlers, starting afresh.
    void Watch(std::vector<std::string> names)
    {
        only = std::move(names);
        calls.clear();
    }

    using CWnd::DefWindowProc;

protected:
    void record(Call call);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void PostNcDestroy() override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnTimer(UINT_PTR id) override;
    void OnSetFocus(CWnd* oldWnd) override;
    void OnKillFocus(CWnd* newWnd) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void OnMButtonDown(UINT flags, CPoint point) override;
    void OnMButtonUp(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short zDelta, CPoint point) override;
    void OnKeyDown(UINT nChar, UINT repCnt, UINT flags) override;
    void OnKeyUp(UINT nChar, UINT repCnt, UINT flags) override;
    void OnChar(UINT nChar, UINT repCnt, UINT flags) override;
    void OnSysKeyDown(UINT nChar, UINT repCnt, UINT flags) override;
    void OnSysKeyUp(UINT nChar, UINT repCnt, UINT flags) override;
    void OnSysChar(UINT nChar, UINT repCnt, UINT flags) override;
};

// Runs the event loop until `done` holds or a generous time has passed;
// returns whether it holds.
bool ProcessEventsUntil(const std::function<bool()>& done);
// Runs the event loop for a while, giving timers a chance to fire.
void ProcessEventsFor(int ms);
// Delivers everything already posted (messages, paint requests, deferred
// deletions).
void ProcessPending();
// Runs `whileOpen` once the modal dialog is up and active, from inside its
// modal loop.
void WhenModalShown(CDialog& dialog, std::function<void()> whileOpen);

// A shown top-level window whose client area is kClientSize, painted once
// and with its record cleared.
class WndTest : public ::testing::Test {
protected:
    static constexpr CSize kClientSize { 120, 90 };

    void SetUp() override;
    void TearDown() override;

    // The colour of client pixel (x, y) as an RGB value.
    COLORREF Pixel(const CWnd& wnd, int x, int y) const;
    COLORREF Pixel(int x, int y) const { return Pixel(wnd, x, y); }

    RecordingWnd wnd;
};
