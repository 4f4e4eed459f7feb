// The Material List dialog: the counted attribute texts, saved as a ".lst"
// file or printed.
#pragma once

#include "platform/dialog.h"

#include <functional>
#include <string>
#include <vector>

class CDC;
class CKrdMat;
struct MaterialCount;

class CMaterialListDlg : public CDialog {
public:
    explicit CMaterialListDlg(CWnd* parent = nullptr);

    // The list shown; set before the dialog runs.
    CKrdMat* m_material = nullptr;

    // The list box's lines: the header, its underline, one line a name.
    static std::vector<std::string> ListLines(const std::vector<MaterialCount>& list);

protected:
    BOOL OnInitDialog() override;

private:
    void OnSave();
    void OnPrint();
};

// Prints the list onto a printer context whose document has not started yet:
// `copies` times, pages of a header, an underline, the rows (a long name
// broken over several lines, its count on the first) and a "- n -" footer.
// `step` runs after each row with the rows printed so far over all copies
// and answers whether to go on. 1 when the job ran to its end; 0 when it
// could not start, a page failed or it was cancelled (then the document is
// aborted).
int PrintMaterialList(CDC& dc, const std::vector<MaterialCount>& list, int copies,
    const std::function<bool(int printed)>& step);
