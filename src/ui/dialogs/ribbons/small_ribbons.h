// The small one-line ribbons of the point, distance and division commands:
// point marks, parallel lines by distance, tick marks, segments, Trim Double
// Lines, the text scales and the text alignment distance. Each holds its
// command's values in public members: LoadSettings copies the application's
// settings in (lengths in drawing units), StoreSettings copies them back.
#pragma once

#include "ui/framework/kd_dialog.h"

// A picture button of these ribbons: the button face with picture
// `bitmapId` centred on it as a 24 x 22 image, inverted while pressed, in a
// raised frame.
void DrawRibbonPictureButton(LPDRAWITEMSTRUCT dis, int bitmapId);

// Pointmark (10021): the mark's size and its style (1 to 4, picture buttons).
class CPointMarkRibbon : public CKdDialog {
public:
    CPointMarkRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

    double m_size = 1.0;
    int m_sizeEdited = 0;
    int m_style = -1; // 1 cross, 2 in a square, 3 in a circle, 4 in both

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;

private:
    void ChooseStyle(int style);
};

// Parallel by Distance (10323): the distance, and the selection only.
class CParallelDistanceRibbon : public CKdDialog {
public:
    CParallelDistanceRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

    double m_distance = 1.0;
    int m_selectedOnly = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

// Tickmark (10393): marks by distance or by a number of sections, the
// divisions between them and the lengths of the large and small ticks.
class CTickmarkRibbon : public CKdDialog {
public:
    CTickmarkRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

    double m_markDistance = 1.0;
    int m_sections = 10;
    int m_divisions = 1;
    double m_largeTick = 1.0;
    double m_smallTick = 0.5;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void ShowMarkLabel();
    void ToggleKind();
};

// Segment (10052): the number of sections.
class CSegmentRibbon : public CKdDialog {
public:
    CSegmentRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

    int m_sections = 10;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

// Trim Double Lines (10016): the four lines found in the area, or picked
// after it; the selection only (offered when something is selected).
class CTrimAreaRibbon : public CKdDialog {
public:
    CTrimAreaRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

    int m_linesAndArea = 0;
    int m_areaOnly = 1;
    int m_selectedOnly = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    BOOL m_hasSelection = FALSE;
};

// Zoom text (10462, one scale) and Scale text (10463, X and Y). Each scale
// is written to the settings as soon as it is read; leaving a field moves
// the cursor so that the rubber band shows the scale typed.
class CTextScaleRibbon : public CKdDialog {
public:
    CTextScaleRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    int m_scaleXEdited = 0;
    int m_scaleYEdited = 0;
    int m_scaleXValid = 1;
    int m_scaleYValid = 1;
    CKrdDoc* m_document = nullptr; // the document whose command it serves

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Enter in the ribbon: the scales typed are read; Enter goes to the
    // command only when both are valid.
    void OnOK() override;

private:
    void OnLeaveScale();
};

// Text Alignment (10623): the distance between the aligned texts.
class CTextAlignRibbon : public CKdDialog {
public:
    CTextAlignRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

    double m_distance = 0.0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};
