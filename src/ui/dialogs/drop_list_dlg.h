// The drop-down option lists: a small caption-less pop-up beside the button
// that opened it with one picture per option (the mirror and flip variants,
// the sweep shapes). A click on a picture runs its command and the pop-up
// goes; so does it when it loses the focus.
#pragma once

#include "platform/dialog.h"

#include <functional>
#include <vector>

class CKrdDoc;

class CDropListDlg : public CDialog {
public:
    static constexpr int IDC_LIST = 7086;
    using Handler = std::function<void(CDropListDlg&)>;

    // `commands` (may be empty) are posted to the main frame, one per
    // entry; a `handler` takes the choice instead. Picture k of the strip
    // bitmap is the square of side `pictureWidth` at x = k * pictureWidth.
    CDropListDlg(std::vector<WORD> commands, int count, int columns, int bitmapId, int cellWidth,
        int cellHeight, int pictureWidth, int pictureHeight, Handler handler = nullptr,
        CWnd* parent = nullptr);

    // Makes the pop-up's window from its template.
    BOOL CreateList();
    // The entry chosen last, -1 before a choice.
    int GetChoice() const;
    int GetCount() const { return m_count; }

protected:
    BOOL OnInitDialog() override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;
    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) override;
    void OnPaint() override;
    // The pop-up is made with new and goes with its window.
    void PostNcDestroy() override;

private:
    void OnChoice();
    void Hide();

    std::vector<WORD> m_commands;
    int m_bitmapId;
    int m_cellWidth;
    int m_cellHeight;
    int m_pictureWidth;
    int m_pictureHeight;
    int m_count;
    int m_columns;
    Handler m_handler;
};

// The document's pop-up window (a drop-down list), null when none; making a
// new one destroys the one before, whichever document it belonged to. The
// pop-up deletes itself when its window is destroyed.
CDropListDlg* GetDocumentPopup(const CKrdDoc* document);
// Mirror (10941, 10942, 10943, 10968, 11212) and Sweep (10995): the list of
// their variants; Direction (10867): the nine view directions of new 3-D
// objects. Opened at the mouse. FALSE for another command.
BOOL OpenDropListCommand(CKrdDoc& document, WORD command);
