// The output window of a running program: a grid of character cells that
// PRINT writes into at the cursor, in the colours COLOR chose. It does not
// scroll; its client image keeps what was written.
#pragma once

#include "platform/dialog.h"

#include <string>

namespace plexscript {

class CScriptOutputDlg : public CDialog {
public:
    enum { IDD = 4061 };
    CScriptOutputDlg(int rows, int columns);

    // Creates the window over `parent` (the main frame).
    BOOL CreateOutput(CWnd* parent);
    // Writes `text` with its top left at the character cell (column, row),
    // both from 1, on an opaque background.
    void WriteAt(
        int column, int row, const std::string& text, COLORREF textColor, COLORREF background);
    // Fills the client area with light grey.
    void ClearArea();
    int GetRows() const { return m_rows; }
    int GetColumns() const { return m_columns; }
    // The character cell: average width and height of the window's text.
    CSize GetCellSize() const;

protected:
    BOOL OnInitDialog() override;
    // Esc and Enter do not close the window; WCLOSE and the run's end do.
    void OnOK() override { }
    void OnCancel() override { }

private:
    int m_rows = 0;
    int m_columns = 0;
};

} // namespace plexscript
