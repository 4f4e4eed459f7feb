// CDC: the device context the drawing code paints through. It keeps the GDI
// state (objects, modes, colours, mapping, clip, path) and draws into a QImage
// with GDI's pixel rules, without anti-aliasing.
#pragma once

#include "platform/cstring.h"
#include "platform/gdi_objects.h"
#include "platform/types.h"

#include <memory>
#include <string>

class QImage;
class QPagedPaintDevice;
class QPaintDevice;

// Mapping modes.
constexpr int MM_TEXT = 1;
constexpr int MM_LOMETRIC = 2;
constexpr int MM_HIMETRIC = 3;
constexpr int MM_LOENGLISH = 4;
constexpr int MM_HIENGLISH = 5;
constexpr int MM_TWIPS = 6;
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;

// Mix modes of pens and brushes (SetROP2).
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

// Raster operations of the blits.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Background modes, arc directions, stretch modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr int AD_COUNTERCLOCKWISE = 1;
constexpr int AD_CLOCKWISE = 2;
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;

// Text alignment (SetTextAlign), ExtTextOut options and DrawText formats.
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;

// GetDeviceCaps indices and answers.
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;
constexpr int RC_BITBLT = 0x0001;
constexpr int RC_BITMAP64 = 0x0008;
constexpr int RC_DI_BITMAP = 0x0080;
constexpr int RC_DIBTODEV = 0x0200;
constexpr int RC_STRETCHBLT = 0x0800;
constexpr int RC_STRETCHDIB = 0x2000;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// TEXTMETRIC pitch-and-family bits (TMPF_FIXED_PITCH set means variable pitch).
constexpr BYTE TMPF_FIXED_PITCH = 0x01;
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;

struct TEXTMETRIC {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
    LONG tmOverhang = 0;
    LONG tmDigitizedAspectX = 0;
    LONG tmDigitizedAspectY = 0;
    BYTE tmFirstChar = 0;
    BYTE tmLastChar = 0;
    BYTE tmDefaultChar = 0;
    BYTE tmBreakChar = 0;
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmPitchAndFamily = 0;
    BYTE tmCharSet = 0;
};

// What a document is printed as: its name, and the file its pages go to
// (null: the print set-up's file).
struct DOCINFO {
    int cbSize = sizeof(DOCINFO);
    LPCTSTR lpszDocName = nullptr;
    LPCTSTR lpszOutput = nullptr;
    LPCTSTR lpszDatatype = nullptr;
    DWORD fwType = 0;
};
using LPDOCINFO = DOCINFO*;
constexpr int SP_ERROR = -1;

// A printer and its paper, as the print dialogs choose them. Sizes are in
// tenths of a millimetre, as the paper lies (landscape swaps them).
struct PrintSetup {
    CString printerName; // empty: the pages go to a PDF file
    CString outputFile; // that file, unless the document names another
    int paperWidth = 2100; // A4
    int paperHeight = 2970;
    bool landscape = false;
    int margin = 50; // unprintable border on every side
    int resolution = 600; // dots per inch
};

// Makes the device the pages for a named printer are drawn on (the print
// dialogs put one in); without one, or for a set-up without a printer, the
// pages go to the PDF file.
using PrinterDeviceFactory
    = std::unique_ptr<QPagedPaintDevice> (*)(const PrintSetup& setup, const CString& title);
void SetPrinterDeviceFactory(PrinterDeviceFactory factory);

// Resolution of the screen in dots per inch (96 unless pinned). Pinning it
// process-wide makes output independent of the machine, for tests and for
// reproducible files.
void SetScreenDpi(int dpi);
int GetScreenDpi();

// The installed family a face name stands for: the face itself when it is
// installed, else its metric-compatible Liberation face ("Times New Roman":
// Liberation Serif, "Arial": Liberation Sans, "Courier New": Liberation Mono)
// when that one is; otherwise the name as it is.
CString InstalledFaceName(const char* face);

class CDC {
public:
    CDC();
    // A memory context on `bitmap` from the start: what CreateCompatibleDC
    // (nullptr, bitmap) makes of a new context, without the plain state made
    // first and dropped.
    explicit CDC(CBitmap* bitmap);
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Draw into this image from now on; the DC's attributes are kept. The
    // image must be 32-bit (RGB32 or ARGB32) or 24-bit (RGB888, BGR888), or
    // null (nothing is drawn).
    BOOL AttachImage(QImage* image);
    // Ends drawing into the image. Pixels are written as each call draws, so
    // there is nothing left to flush.
    void DetachImage();
    // The surface drawn on: the attached image, else the selected bitmap's.
    QImage* GetImage() const;

    // A memory context: it starts with its own 1x1 monochrome bitmap, and
    // draws into whatever bitmap is selected into it.
    BOOL CreateCompatibleDC(CDC* dc);
    // A memory context that starts with `bitmap` selected instead, as if it
    // had been selected into it at once; the first bitmap of its own is not
    // made. Without a picture in `bitmap`, the context starts as above.
    BOOL CreateCompatibleDC(CDC* dc, CBitmap* bitmap);
    BOOL DeleteDC();
    int GetDeviceCaps(int index) const;
    virtual BOOL IsPrinting() const;

    // Printing: a printer context draws shapes and text onto the pages of a
    // PDF file or a printer as shapes and text (never as a page-sized
    // picture), in device dots from the printable area's top-left corner.
    // GetDeviceCaps answers for the paper before the document starts.
    BOOL CreatePrinterDC(const PrintSetup& setup);
    // The same pages drawn into `page` (scaled to its size, paper white),
    // for a preview; the image must outlive the document.
    BOOL CreatePreviewDC(const PrintSetup& setup, QImage* page);
    // An enhanced metafile: drawing calls are recorded as shapes in device
    // units on a picture of `size` units at `dpi` units per inch (what
    // GetDeviceCaps answers), for `path`. Not a printing context.
    BOOL CreateEnhMetafile(const CString& path, CSize size, int dpi);
    // Writes the metafile's file and ends the context, as DeleteDC does;
    // FALSE when the context records no metafile or the file cannot be
    // written.
    BOOL CloseEnhMetafile();
    // Ends the context as CloseEnhMetafile does, but hands the metafile's
    // bytes over instead of writing its file.
    BOOL CloseEnhMetafile(std::string& bytes);
    // A picture drawn as shapes onto an outside vector device (an SVG
    // generator), as an enhanced metafile's context records it: device units
    // on a picture of `size` units at `dpi` units per inch. The caller keeps
    // the device; ClosePicture ends the drawing on it and the context.
    BOOL CreatePictureDC(QPaintDevice* device, CSize size, int dpi);
    BOOL ClosePicture();
    // A positive job number, or SP_ERROR (the file cannot be written, no
    // printer context, a document already started).
    int StartDoc(const DOCINFO* info);
    int StartDoc(LPCTSTR docName);
    int StartPage();
    int EndPage();
    int EndDoc();
    // Ends the document and throws away what was printed.
    int AbortDoc();

    // Objects. Each returns the object selected before (a stand-in made from
    // the kept attributes when that object has since been destroyed), or
    // nullptr when the new object is empty.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    int SelectObject(CRgn* rgn);
    CGdiObject* SelectObject(CGdiObject* object);
    CGdiObject* SelectStockObject(int index);
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;

    // Attributes.
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    int SetBkMode(int mode);
    int GetBkMode() const;
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    int SetROP2(int mode);
    int GetROP2() const;
    int SetPolyFillMode(int mode);
    int GetPolyFillMode() const;
    int SetArcDirection(int direction);
    int GetArcDirection() const;
    // Blits sample the nearest source pixel whatever the mode.
    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const;
    // Hatches and patterns are aligned to this device point.
    CPoint SetBrushOrg(int x, int y);
    CPoint SetBrushOrg(POINT p) { return SetBrushOrg(p.x, p.y); }
    CPoint GetBrushOrg() const;

    // Mapping: device = (logical - windowOrg) * viewportExt / windowExt +
    // viewportOrg, rounded to nearest.
    int SetMapMode(int mode);
    int GetMapMode() const;
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint OffsetViewportOrg(int dx, int dy);
    CSize SetViewportExt(int cx, int cy);
    CSize SetViewportExt(SIZE s) { return SetViewportExt(s.cx, s.cy); }
    CSize ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom);
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
    CPoint OffsetWindowOrg(int dx, int dy);
    CSize SetWindowExt(int cx, int cy);
    CSize SetWindowExt(SIZE s) { return SetWindowExt(s.cx, s.cy); }
    CSize ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom);
    CPoint GetViewportOrg() const;
    CSize GetViewportExt() const;
    CPoint GetWindowOrg() const;
    CSize GetWindowExt() const;
    void DPtoLP(POINT* points, int count = 1) const;
    void DPtoLP(RECT* rect) const;
    void DPtoLP(SIZE* size) const;
    void LPtoDP(POINT* points, int count = 1) const;
    void LPtoDP(RECT* rect) const;
    void LPtoDP(SIZE* size) const;

    // Clipping, in device coordinates for regions and logical ones for
    // rectangles. Each returns the new clip's region type or ERROR.
    int SelectClipRgn(CRgn* rgn);
    int SelectClipRgn(CRgn* rgn, int mode);
    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(const RECT* rect);
    int ExcludeClipRect(int left, int top, int right, int bottom);
    int ExcludeClipRect(const RECT* rect);
    int OffsetClipRgn(int dx, int dy);
    int GetClipBox(RECT* rect) const;
    BOOL PtVisible(int x, int y) const;
    BOOL PtVisible(POINT p) const { return PtVisible(p.x, p.y); }
    BOOL RectVisible(const RECT* rect) const;
    // Whether the logical rectangles together cover all that the clip lets
    // through (what excluding each of them would leave is empty); the clip
    // stays as it is.
    bool ClipCoveredBy(const RECT* rects, int count) const;

    // Saved states hold objects, modes, colours, mapping, clip and current
    // position (and a memory context's bitmap); the path is not saved.
    int SaveDC();
    BOOL RestoreDC(int savedDC);

    // Lines. The last pixel of a thin line is not drawn.
    CPoint GetCurrentPosition() const;
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    BOOL Polyline(const POINT* points, int count);
    BOOL PolylineTo(const POINT* points, int count);
    BOOL PolyPolyline(const POINT* points, const DWORD* counts, int polyCount);
    BOOL PolyBezier(const POINT* points, int count);
    BOOL PolyBezierTo(const POINT* points, int count);
    BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    BOOL Arc(const RECT* rect, POINT start, POINT end);
    BOOL ArcTo(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    BOOL ArcTo(const RECT* rect, POINT start, POINT end);

    // Figures: outlined with the pen, filled with the brush. Rectangle-based
    // figures exclude the right and bottom edges.
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(const RECT* rect);
    BOOL Ellipse(int left, int top, int right, int bottom);
    BOOL Ellipse(const RECT* rect);
    BOOL RoundRect(int left, int top, int right, int bottom, int width, int height);
    BOOL RoundRect(const RECT* rect, POINT corner);
    BOOL Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    BOOL Chord(const RECT* rect, POINT start, POINT end);
    BOOL Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    BOOL Pie(const RECT* rect, POINT start, POINT end);
    BOOL Polygon(const POINT* points, int count);
    BOOL PolyPolygon(const POINT* points, const int* counts, int polyCount);

    // Rectangle fills ignore the mix mode.
    void FillRect(const RECT* rect, CBrush* brush);
    void FrameRect(const RECT* rect, CBrush* brush);
    void InvertRect(const RECT* rect);
    // Leaves the background colour set to `color`, as MFC's does.
    void FillSolidRect(const RECT* rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    // FillSolidRect on each rectangle in turn, each in its own colour, in one
    // call: the same pixels, without the cost of a call per rectangle for
    // fills made of thousands of rows. The background colour is left as it
    // was.
    void FillSolidRects(const RECT* rects, const COLORREF* colors, int count);
    void Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    // Dotted, drawn by inverting: a second call removes it.
    void DrawFocusRect(const RECT* rect);
    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF SetPixel(POINT p, COLORREF color) { return SetPixel(p.x, p.y, color); }
    BOOL SetPixelV(int x, int y, COLORREF color);
    COLORREF GetPixel(int x, int y) const;
    COLORREF GetPixel(POINT p) const { return GetPixel(p.x, p.y); }

    // Regions (device coordinates). FillRgn and FrameRgn ignore the mix
    // mode; PaintRgn uses the selected brush and the mix mode.
    BOOL FillRgn(CRgn* rgn, CBrush* brush);
    // The same for a region of logical coordinates (made from the points a
    // drawing gives the context), moved and scaled onto the device as the
    // context's mapping says.
    BOOL FillLogicalRgn(CRgn* rgn, CBrush* brush);
    BOOL FrameRgn(CRgn* rgn, CBrush* brush, int width, int height);
    BOOL InvertRgn(CRgn* rgn);
    BOOL PaintRgn(CRgn* rgn);

    // Paths: between BeginPath and EndPath the line, figure and text calls
    // add to the path instead of drawing.
    BOOL BeginPath();
    BOOL EndPath();
    BOOL AbortPath();
    BOOL CloseFigure();
    BOOL FillPath();
    BOOL StrokePath();
    BOOL StrokeAndFillPath();
    BOOL FlattenPath();
    BOOL WidenPath();
    // `rgn` receives the closed path's area; the path is discarded.
    BOOL PathToRegion(CRgn* rgn);

    // Text (UTF-8). Text ignores the mix mode.
    BOOL TextOut(int x, int y, const char* text, int count);
    BOOL TextOut(int x, int y, const CString& text);
    BOOL ExtTextOut(
        int x, int y, UINT options, const RECT* rect, const char* text, UINT count, const int* dx);
    BOOL ExtTextOut(
        int x, int y, UINT options, const RECT* rect, const CString& text, const int* dx);
    // Returns the height of the text drawn (or measured, with DT_CALCRECT).
    int DrawText(const char* text, int count, RECT* rect, UINT format);
    int DrawText(const CString& text, RECT* rect, UINT format);
    CSize GetTextExtent(const char* text, int count) const;
    CSize GetTextExtent(const CString& text) const;
    CSize GetOutputTextExtent(const char* text, int count) const;
    // Measures `count` bytes of text character by character: `extents[i]`
    // is the distance from the start to the right edge of character i, for
    // the characters that fit `maxExtent` (all of them when `fit` is null),
    // `fit` receives how many fit, `size` the extent of the whole text.
    // The extents are what ExtTextOut's advances reproduce.
    BOOL GetTextExtentExPoint(
        const char* text, int count, int maxExtent, int* fit, int* extents, SIZE* size) const;
    CSize GetOutputTextExtent(const CString& text) const;
    BOOL GetTextMetrics(TEXTMETRIC* metrics) const;
    BOOL GetOutputTextMetrics(TEXTMETRIC* metrics) const;
    UINT SetTextAlign(UINT flags);
    UINT GetTextAlign() const;
    int SetTextCharacterExtra(int extra);
    int GetTextCharacterExtra() const;
    int GetTextFace(CString& face) const;
    BOOL GetCharWidth(UINT first, UINT last, int* widths) const;

    // Blits (logical coordinates on both sides). The source may be null for
    // operations that do not read it.
    BOOL BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth,
        int srcHeight, DWORD rop);
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);

    // The context's state, shared by the drawing sources.
    struct Impl;

private:
    // The selected object behind `token`, or a stand-in made from `data`.
    template <class T, class D>
    T* Current(std::shared_ptr<gdi::ObjectToken>& token, const std::shared_ptr<D>& data) const;
    void SelectDefaults();

    std::unique_ptr<Impl> m_impl;
};
