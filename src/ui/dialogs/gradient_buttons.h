// The gradient page's two direction buttons, small windows that show their
// gradient: CGradAngleButton (an angled gradient with an arrow, turned by
// dragging) and CGradRadialButton (a radial gradient whose centre is
// dragged). Each tells its parent about a finished drag with a registered
// message. ImportPictureToTextureFolder copies a chosen picture into a
// texture folder.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"
#include "platform/wnd.h"
#include "raster/gradient_renderer.h"

class CDataExchange;

// "GradDirButtonAngleChange" and "GradDirButtonRadialChange", sent with 0
// and 0.
UINT GradAngleChangeMessage();
UINT GradRadialChangeMessage();

class CGradAngleButton : public CWnd {
public:
    // The seven settings of the gradient, the caller's.
    CGradAngleButton(const COLORREF* color1, const COLORREF* color2, const int* colorType,
        const int* shadingStyle, const int* variantType, const int* darkness,
        const int* colorPreset);

    BOOL Create(const RECT& rect, CWnd* parent, UINT id);
    CAngleGradientRenderer* GetRenderer() { return &m_renderer; }
    // The central area a drag starts in: the client area less a fifth of
    // its size on every side.
    CRect GetHotRect() const { return m_rcHot; }
    // Renders again and shows it at once.
    void Repaint();

    int m_nAngle = 0;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;

private:
    CAngleGradientRenderer m_renderer;
    BOOL m_bTracking = FALSE;
    CRect m_rcHot;
};

class CGradRadialButton : public CWnd {
public:
    // `reverse` is copied into the renderer.
    CGradRadialButton(const COLORREF* color1, const COLORREF* color2, const int* colorType,
        const int* shadingStyle, const int* variantType, const int* darkness,
        const int* colorPreset, const int* reverse);

    BOOL Create(const RECT& rect, CWnd* parent, UINT id);
    CRadialGradientRenderer* GetRenderer() { return &m_renderer; }
    void SetReverse(int reverse) { m_renderer.m_bReverse = reverse; }
    // The centre as fractions of the button's width and height, kept within
    // -1 and 2.
    void SetCenter(float x, float y);
    void Repaint();

    float m_fCenterX = 0.5f;
    float m_fCenterY = 0.5f;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;

private:
    CRadialGradientRenderer m_renderer;
    BOOL m_bTracking = FALSE;
};

// Saving takes the button's angle (centre), loading gives it the value.
void DDX_GradAngleButton(CDataExchange* dx, int id, int& angle);
void DDX_GradRadialButton(CDataExchange* dx, int id, float& x, float& y);

// The angle of a drag point seen from `centre`, in whole degrees truncated
// toward zero: 0 to the right, 90 below, -90 above, 180 to the left.
int GradDragAngle(CPoint centre, CPoint point);

// The name a picture file keeps in the texture folder: the file's bare name;
// empty for a name that is not one ("..", or one holding '/', '\\' or ':').
CString BareTextureName(const CString& name);

// Copies the picture `source` into `destination` (made when missing) under
// its bare name. A picture of that name there already is replaced only
// when the user says so; a copy that fails is reported. 1 when the picture
// is in the folder now as chosen, else 0.
int CopyPictureIntoFolder(const CString& source, const CString& destination);
// Asks for a picture file (bitmaps, with `allFormats` also JPEG, PNG and
// GIF, and all files) starting in `folder`, with the dialog's `title` when
// given, and copies the chosen file into `destination` with
// CopyPictureIntoFolder. TRUE when the user chose a file; `folder` then
// holds the chosen file's folder.
BOOL ImportPictureToTextureFolder(
    CString& folder, const CString& destination, BOOL allFormats, const char* title = nullptr);
// The file dialog's filter for ImportPictureToTextureFolder.
CString TextureImportFilter(BOOL allFormats);
