// The open and save dialogs of drawings, kept apart from the application's
// headers (the dialog layer names walk positions in its own way), and the
// open dialog's preview beside its list: a drawing's stored preview, a
// raster picture, a placeable Windows metafile or an enhanced metafile.
#pragma once

#include "platform/cstring.h"
#include "platform/file_dialog.h"
#include "platform/types.h"

#include <QImage>

#include <memory>
#include <vector>

class CWnd;
class QCheckBox;
class QLabel;
class QTimer;

struct DrawingFileDialog {
    BOOL open = TRUE;
    CString title;
    CString folder; // where the dialog starts
    CString name; // the name proposed (save)
    CString defaultExtension;
    CString filter; // "Text|*.a|...||"
    DWORD flags = 0;
    CWnd* owner = nullptr;
    // Save: with `selectionOnly` set, the dialog has a "Save &Selection
    // Only" box, checked as *selectionOnly is and enabled when
    // `offerSelectionOnly`; OK leaves its state in *selectionOnly.
    BOOL offerSelectionOnly = FALSE;
    BOOL* selectionOnly = nullptr;
};

// The chosen paths (several with OFN_ALLOWMULTISELECT); none when cancelled.
// An open dialog shows the preview of the file chosen in its list.
std::vector<CString> RunDrawingFileDialog(const DrawingFileDialog& request);

// The preview of a file fitted into `area` (keeping its proportions, on the
// button face colour); null when the file is none of the kinds above or its
// sizes do not hold against its bytes.
QImage MakeFilePreview(const CString& path, QSize area);

// A save dialog with a "Save &Selection Only" box beside its list.
class CSaveFileDialog : public CFileDialog {
public:
    CSaveFileDialog(LPCTSTR defExt, LPCTSTR fileName, DWORD flags, LPCTSTR filter, CWnd* parent);

    BOOL m_selectionOnly = FALSE;
    BOOL m_offerSelectionOnly = FALSE;

protected:
    void OnInitDone() override;
};

// An open dialog with the preview beside its list and a "&Preview" switch
// that all open dialogs share while the program runs. A drawing's stored
// preview shows at once; a picture or a metafile once the choice has rested
// kPreviewDelayMs, so that walking through a folder reads only the file the
// user stops on.
class CPreviewFileDialog : public CFileDialog {
public:
    static constexpr QSize kPreviewArea { 160, 160 };
    static constexpr int kPreviewDelayMs = 300;

    CPreviewFileDialog(BOOL openFileDialog, LPCTSTR defExt, LPCTSTR fileName, DWORD flags,
        LPCTSTR filter, CWnd* parent);
    ~CPreviewFileDialog() override;

    // The picture the preview shows; null when it shows none.
    const QImage& GetPreview() const { return m_preview; }
    // The preview's place in the dialog (null when the dialog is not up).
    QLabel* GetPreviewWidget() const { return m_area; }

protected:
    void OnInitDone() override;
    void OnFileNameChange() override;

private:
    void ShowPreview();
    // The rest is over: the preview of the file still chosen.
    void OnPreviewDelay();

    QImage m_preview;
    std::unique_ptr<QTimer> m_delay;
    CString m_lastName;
    QLabel* m_area = nullptr;
    QCheckBox* m_switch = nullptr;
};
