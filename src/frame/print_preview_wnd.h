// Print Preview: the pages of the job the Print command settled, one at a
// time, each drawn by the drawing's view into a picture of the whole sheet
// exactly as the printer gets it; Previous and Next page through the
// panels, Close ends it.
#pragma once

#include "platform/dialog.h"

#include <QImage>

class CKrdView;

class CPrintPreviewWnd : public CDialog {
public:
    explicit CPrintPreviewWnd(CKrdView* view, CWnd* parent = nullptr);

    // 1-based page: row by row, the columns in each.
    int GetPage() const { return m_page; }
    int GetPageCount() const;
    void ShowPage(int page);
    // The page as drawn now (the whole sheet at the preview's resolution).
    const QImage& GetPageImage() const { return m_image; }

protected:
    BOOL OnInitDialog() override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;

private:
    void RenderPage();

    CKrdView* m_view;
    int m_page = 1;
    QImage m_image;
};
