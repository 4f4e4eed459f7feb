// The option ribbons of the edit commands: the commands that copy,
// transform, trim, join, chamfer and fillet existing objects. Several carry
// the check box "Selected Objects Only" (6159), which stands for the one
// application-wide select-only setting and is offered only while the
// drawing has a selection.
#pragma once

#include "ui/framework/edit_value.h"
#include "ui/framework/kd_dialog.h"

class CDataExchange;

// How the fields of these ribbons parse their text: a number or an
// expression; a length, also with feet and inch marks; an angle (without
// compass letters and bearings).
constexpr int kPlainParse = kEditPlainNumber;
constexpr int kLengthParse = kEditFeetInches;
constexpr int kAngleParse = kEditAngle;

// Holds the data-exchange guard and marks the ribbon as exchanging for as
// long as it lives.
class ExchangeScope {
public:
    explicit ExchangeScope(bool& exchanging)
        : m_exchanging(exchanging)
        , m_was(exchanging)
    {
        m_exchanging = true;
    }
    ~ExchangeScope() { m_exchanging = m_was; }
    ExchangeScope(const ExchangeScope&) = delete;
    ExchangeScope& operator=(const ExchangeScope&) = delete;

private:
    DataExchangeGuard m_guard;
    bool& m_exchanging;
    bool m_was;
};

// The refusals of one exchange. Every field is read (so each keeps its own
// valid flag); the exchange then fails at the first refused field, which
// gets the focus with its text selected, so that UpdateData answers FALSE
// and the command machinery sees the refusal.
class FieldRefusals {
public:
    // Notes the result of reading `control`; returns `ok`.
    BOOL Note(BOOL ok, int control)
    {
        if (!ok && m_first == 0)
            m_first = control;
        return ok;
    }
    int First() const { return m_first; }
    // Ends a saving exchange when a field was refused (does not return
    // then).
    void FailOnRefusal(CDataExchange* dx) const;

private:
    int m_first = 0;
};

// Circular Array 10134 (template 4004). Angles are shown negated while the
// program counts them clockwise (geographic angles).
class CCircularArrayRibbon : public CRibbonDialog {
public:
    CCircularArrayRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

    int m_copies = 8;
    double m_spanAngle = 0.0;
    int m_spanEdited = 0;
    int m_noRotation = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    // Set while the ribbon exchanges: the edits' own notifications of the
    // texts it writes, and leaving a field meanwhile, change nothing.
    bool m_exchanging = false;
};

// Array 10392 (template 4005): copies in the two directions.
class CArrayRibbon : public CRibbonDialog {
public:
    CArrayRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

    int m_copies1 = 1;
    int m_copies2 = 1;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// Trim 10155 and Trim Two Lines 10156 (template 4044).
class CTrimRibbon : public CRibbonDialog {
public:
    CTrimRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

    int m_trimShorterEnd = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

// Selection Scale 10192 (template 4045): the factors along X and Y. Enter
// in the ribbon completes the command when both factors are good.
class CScaleRibbon : public CKdDialog {
public:
    CScaleRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    int m_editedX = 0;
    int m_editedY = 0;
    // The result of each field's last read.
    int m_validX = 1;
    int m_validY = 1;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    void OnLeaveField();
    // Focuses the first field whose last read was refused; FALSE when both
    // are good.
    BOOL FocusInvalidField();
    // Set while the ribbon exchanges: the edits' own notifications of the
    // texts it writes, and leaving a field meanwhile, change nothing.
    bool m_exchanging = false;
};

// Selection Zoom 10193: the window comes from template 4082, the
// constructor names 4045.
class CZoomSelectionRibbon : public CKdDialog {
public:
    CZoomSelectionRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

    double m_zoomFactor = 1.0;
    int m_edited = 0;
    int m_valid = 1;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    void OnLeaveField();
    // Set while the ribbon exchanges: the edits' own notifications of the
    // texts it writes, and leaving a field meanwhile, change nothing.
    bool m_exchanging = false;
};

// Selection Mirror 10194 (template 4046).
class CMirrorRibbon : public CKdDialog {
public:
    CMirrorRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

    // 0 horizontally, 1 vertically, 2 custom mirror, 3 custom normal.
    int m_mirrorType = -1;
    int m_makeCopy = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

// What the ribbons with "Selected Objects Only" share: the document they
// were opened for, whose selection decides whether the option is offered.
class CSelectOnlyRibbon : public CKdDialog {
public:
    CSelectOnlyRibbon(UINT templateId, WORD command, CWnd* parent);

    int m_selectedOnly = 0;

protected:
    // The document the settings came from, else the active one.
    CKrdDoc* Document() const;
    BOOL DocumentHasSelection() const;

    CKrdDoc* m_document = nullptr;
};

// Join Endpoints 10195 (template 4047).
class CJoinRibbon : public CSelectOnlyRibbon {
public:
    CJoinRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

    int m_endpointsOnly = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

// Stretch 10196 (template 4049). Starting it with nothing selected clears
// the select-only setting for every command.
class CStretchRibbon : public CSelectOnlyRibbon {
public:
    CStretchRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

// Perpendicular-1, the tangent lines, Section Cutoff and Delete, Extend
// (template 4063).
class CSelectedOnlyRibbon : public CSelectOnlyRibbon {
public:
    CSelectedOnlyRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

// Chamfer 10324 (template 4070).
class CChamferRibbon : public CKdDialog {
public:
    CChamferRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

    double m_depth = 1.0;
    int m_depthEdited = 0;
    int m_leaveOriginalLines = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    // Set while the ribbon exchanges: the edits' own notifications of the
    // texts it writes, and leaving a field meanwhile, change nothing.
    bool m_exchanging = false;
};

// Fillet 10325, Round off line 10629, Round off corners 10630 (template
// 4071). Only the round-off commands offer "Selected Objects Only".
class CFilletRibbon : public CSelectOnlyRibbon {
public:
    CFilletRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

    double m_radius = 1.0;
    int m_leaveOriginalLines = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

// The slant ribbon (template 4098): slant along X, along Y or freely by an
// angle. No command opens it.
class CSlantRibbon : public CKdDialog {
public:
    CSlantRibbon(WORD command, CWnd* parent);

    double m_angle = 0.0;
    int m_angleEdited = 0;
    int m_angleValid = 1;
    // 0 along X, 1 along Y, otherwise free (2).
    int m_mode = -1;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void ChooseMode(int mode);
    void OnLeaveAngle();
    // Set while the ribbon exchanges: the edits' own notifications of the
    // texts it writes, and leaving a field meanwhile, change nothing.
    bool m_exchanging = false;
};

// The rotate ribbon with a stepping angle (template 4043). No command opens
// it.
class CRotateStepRibbon : public CRibbonDialog {
public:
    CRotateStepRibbon(WORD command, CWnd* parent);

    double m_angle = 0.0;
    double m_step = 0.0;
    int m_angleEdited = 0;
    int m_stepEdited = 0;
    int m_angleValid = 1;
    int m_stepValid = 1;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void OnLeaveField();
    // Set while the ribbon exchanges: the edits' own notifications of the
    // texts it writes, and leaving a field meanwhile, change nothing.
    bool m_exchanging = false;
};

// The symbol placement ribbon (template 4062). No command opens it.
class CSymbolPlacementRibbon : public CKdDialog {
public:
    CSymbolPlacementRibbon(WORD command, CWnd* parent);

    int m_originalScale = 0;
    int m_selectWhenCreated = 0;
    // Offers "Select Object When Created".
    int m_offerSelect = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};
