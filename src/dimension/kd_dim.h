// CKdDim: the dimension engine. One object serves one operation (a preview,
// the creation of a dimension, drawing, exploding or outlining a stored one):
// the caller builds it, runs one routine and destroys it. The set-up takes a
// snapshot of the application's dimension settings for the document's
// current command and the font of the style string.
#pragma once

#include "dimension/dim_style.h"
#include "entities/draw_entity.h"
#include "geometry/point3d.h"
#include "platform/gdi_objects.h"
#include "platform/object.h"

class CDC;
class CKrdDoc;
class CViewPort;

// The dimension commands whose settings the set-up loads.
inline constexpr WORD kDimLinearCommand = 10120;
inline constexpr WORD kDimDistanceOnlyCommand = 10316;
inline constexpr WORD kDimBaselineCommand = 10590;
inline constexpr WORD kDimExtendedCommand = 10069;
inline constexpr WORD kDimAngularCommand = 10121;
inline constexpr WORD kDimArcCommand = 10172;
inline constexpr WORD kDimProgressiveCommand = 10161;
inline constexpr WORD kDimCoordinateCommand = 10181;
inline constexpr WORD kDimRadiusProgressiveCommand = 10162;
inline constexpr WORD kDimChamferCommand = 10178;
inline constexpr WORD kDimDiameterCommand = 10179;
inline constexpr WORD kDimRadiusCommand = 10180;
inline constexpr WORD kDimPulloutCommand = 10015;
inline constexpr WORD kDimBalloonCommand = 10014;

class CKdDim : public CObject {
    DECLARE_DYNCREATE(CKdDim)

public:
    // For dynamic creation only: members constructed, nothing loaded.
    CKdDim();
    // The set-up for one operation. `style` is the stored style string (with
    // or without its font tag; never null, empty for a new dimension);
    // `attributes` gives colour, layer and line style of what is made.
    CKdDim(CKrdDoc* document, CViewPort* view, const char* style, CDrawEntity* attributes);
    ~CKdDim() override;
    CKdDim(const CKdDim&) = delete;
    CKdDim& operator=(const CKdDim&) = delete;

    // The font of the style string's tag (the application's when it has
    // none); the working text is cut before the tag. Returns 1.
    int SetupFont(int height);
    // Appends the font tag to the style unless it has one or is empty;
    // `refresh` first takes the application's current font.
    void AppendFontTag(int refresh);
    // The five-point box of `text` (up to its font tag): on entry points 0
    // and 1 are the base point and the up point; alignment 0 starts, 1
    // centres, 2 ends the box there (8-10 the same).
    void MeasureText(CPoint3D* points, int mode, const char* text, int alignment);

    // The box of a dimension text and its tolerance line between a base and
    // an up point, the tolerance lengthening the measured main text by
    // tolerWidth / mainWidth.
    void FitTextBox(double baseX, double baseY, double upX, double upY, CPoint3D* box,
        const char* text, int alignment, double mainWidth, double tolerWidth);
    // The rubber band of a linear-style dimension: its two outer dimension
    // line pieces (points 6-7 and 8-9) and the box of the text at points
    // 10 and 11, which overwrites points 0-4.
    void DrawLinearPreview(CDC* dc, CPoint3D* points, const char* text, int alignment,
        double mainWidth, double tolerWidth);
    // A finished dimension text in its box (five points): the text, or its
    // box when it would be smaller than 3 device pixels.
    void DrawDimensionText(CDC* dc, CPoint3D* box, int* count, const char* text);

    // An arrowhead from `tail` to `tip` with head size `size`: drawn into
    // the device context, or added as an Arrow entity when emitting. 0 when
    // an emitted arrow could not be added.
    int OutputArrow(CDC* dc, const CPoint3D& tail, const CPoint3D& tip, double size);

    // The style of `kind` from the engine's members (without font tag).
    CString FormatStyle(char kind) const;
    // Reads a style (the working text) back into the members; returns what
    // was read.
    DimStyleRead ReadStyle(char kind);

    CViewPort* m_pView = nullptr;
    CKrdDoc* m_pDoc = nullptr;
    char m_szText[256] = {};
    CString m_strStyle;
    char m_szFaceName[36] = {};
    LOGFONT m_logFont {};
    CDrawEntity m_attr;
    WORD m_nCommand = 0;
    int m_nPrecision = 0;
    int m_nFormat = 0;
    int m_nPrefix = 0;
    int m_nSuffix = 0;
    CString* m_pPrefixList = nullptr;
    CString* m_pSuffixList = nullptr;
    CString m_strToler1;
    CString m_strTolerUpper;
    CString m_strTolerLower;
    int m_nTolerType = 0;
    double m_dTolerSize = 0.0;
    int m_nExtType = 0;
    double m_dExtLength = 0.0;
    double m_dExtGap = 0.0;
    double m_dExtOvershoot = 0.0;
    int m_nTextOrientation = 0;
    int m_nTextLocation = 0;
    int m_nLinePosition = 0;
    WORD m_wLayoutFlags = 0;
    WORD m_wDirection = 0;
    int m_nReserved[3] = {};
    int m_nExtraArrow = 0;
    int m_nArrowType = 0;
    double m_dArrowSize = 0.0;
    double m_dLineOffset = 0.0;
    int m_bStatic = 0;
    int m_nOutPoints = 0;
    double m_dBalloonSize = 0.0;
    char m_szPlusMinus[8] = {};
    double m_dTextHeight = 0.0;
    int m_nTextAlign = 0;
    int m_bEmit = 0;

private:
    // Step 8 of the set-up: the settings of the current command's kind.
    void LoadKindSettings();
    // The width of `text` in world units at the text height given by the
    // device length of the box's height.
    double MeasureWidth(const char* text, double deviceHeight) const;
};
