// The undo and redo history lists: a pop-up below the main tool bar lists
// the steps newest first, one row a step; pointing at a row highlights it
// and those above it and counts them, and a click undoes (or redoes) that
// many steps.
#pragma once

#include "platform/dialog.h"

#include <memory>

class CKrdDoc;
class QObject;

// Template 30741.
class CUndoHistoryDlg : public CDialog {
public:
    static constexpr UINT IDD = 30741;
    static constexpr int IDC_LIST = 7151;
    static constexpr int IDC_LABEL = 7152;

    CUndoHistoryDlg(CKrdDoc& document, int redo);
    ~CUndoHistoryDlg() override;

    // The row under the mouse at the last move; -1 before any.
    int m_hovered = -1;
    int m_redo = 0;

    // Points at row `row`: it and those above it are highlighted and the
    // label counts them.
    void Hover(int row);
    // Undoes (or redoes) the steps down to row `row`, then goes.
    void Choose(int row);

protected:
    BOOL OnInitDialog() override;

private:
    class Tracker;
    CKrdDoc& m_document;
    std::unique_ptr<Tracker> m_tracker;
};

// Undo Stack (10898) and Redo stack (10899): the list of the document's
// undo (redo) steps, shown beside the main window's tool bar. It replaces
// any list shown before.
void ShowUndoHistory(CKrdDoc& document, int redo);
// The list shown now, or null.
CUndoHistoryDlg* GetShownUndoHistory();
