// The option ribbons of the dimension commands: the direction or layout, the
// buttons that open the dimension style pages, dynamic or static dimensions
// and the button that takes every setting from a picked dimension; and the
// ribbons of Balloon and Pullout with their text and number.
//
// A ribbon owns the style pages it opened. ReadRibbon (the ribbon's store
// routine) hands the ribbon's and the open pages' values to the settings;
// destroying the ribbon closes the open pages, which store theirs.
#pragma once

#include "ui/framework/kd_dialog.h"

#include <array>
#include <memory>

class CDimStylePage;

class CDimRibbonBase : public CKdDialog {
public:
    CDimRibbonBase(UINT templateId, WORD command, CWnd* parent);
    ~CDimRibbonBase() override;

    void StoreSettings(CKrdDoc& document) override { ReadRibbon(document); }
    virtual void ReadRibbon(CKrdDoc& document) = 0;
    BOOL DestroyWindow() override;

    // The open page of a ribbon button (6756 to 6760), or null.
    CDimStylePage* GetPage(int button) const;
    // Whether Dynamic is ticked.
    int m_dynamic = 1;

protected:
    BOOL OnInitDialog() override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;
    void DoDataExchange(CDataExchange* dx) override;

    // The picture of an owner-drawn button of this ribbon; 0 for none.
    virtual int ButtonBitmap(int id, BOOL disabled) const;
    // Dynamic ticked from the settings, the settings from the box.
    void ShowDynamic();
    void StoreDynamic() const;
    // Every open page read into the settings.
    void ReadPages();

private:
    void OpenPage(int button);
    void PageClosed(int button);

    std::array<std::unique_ptr<CDimStylePage>, 5> m_pages;
};

// Angular, radius progressive, arc length, chamfer and coordinates (4057, no
// direction) and extended, progressive and baseline (4058, X or Y).
class CDimRibbonDlg : public CDimRibbonBase {
public:
    CDimRibbonDlg(WORD command, CWnd* parent);
    void ReadRibbon(CKrdDoc& document) override;

protected:
    BOOL OnInitDialog() override;
};

// Linear and distance only: Auto, X, Y or Free.
class CDimLinearRibbonDlg : public CDimRibbonBase {
public:
    CDimLinearRibbonDlg(WORD command, CWnd* parent);
    void ReadRibbon(CKrdDoc& document) override;

protected:
    BOOL OnInitDialog() override;
};

// Diameter and radius: the four layouts, each a radio button with a picture
// that chooses it and sets the direction sub-mode at once.
class CDimRadialRibbonDlg : public CDimRibbonBase {
public:
    CDimRadialRibbonDlg(WORD command, CWnd* parent);
    void ReadRibbon(CKrdDoc& document) override;

protected:
    BOOL OnInitDialog() override;
    int ButtonBitmap(int id, BOOL disabled) const override;

private:
    void ChooseLayout(int radio, WORD mode);
};

// Balloon: the text and the balloon size.
class CDimBalloonRibbonDlg : public CDimRibbonBase {
public:
    CDimBalloonRibbonDlg(WORD command, CWnd* parent);
    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void ReadRibbon(CKrdDoc& document) override;
    BOOL DestroyWindow() override;

    double m_dBalloonSize = 2.0;
    CString m_strText;
    int m_bSizeChanged = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// Pullout: the text (several lines) and the line spacing.
class CDimPulloutRibbonDlg : public CDimRibbonBase {
public:
    CDimPulloutRibbonDlg(WORD command, CWnd* parent);
    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void ReadRibbon(CKrdDoc& document) override;

    CString m_strText;
    double m_dLineSpace = 1.0;
    int m_bLineSpaceChanged = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};
