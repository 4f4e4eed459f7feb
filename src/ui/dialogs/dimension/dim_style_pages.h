// The five dimension style pages a dimension ribbon opens: dimension line and
// arrowhead, extension line, dimension text, prefix and suffix, tolerance.
// Each is a small modeless window owned by the ribbon. A page copies the
// current settings when it is made, shows the group of the running command's
// kind, stores it back into the application when it closes (and posts its
// closing command to the ribbon), and offers Reset (the profile's values)
// and Save (into the profile section "Dimension").
#pragma once

#include "platform/dialog.h"

#include <array>

class CDataExchange;

// Where a page opens: under the ribbon button whose left screen edge is `x`,
// stepped left by whole page widths while it reaches past the screen's right
// edge and right while it starts left of the screen. A page without width
// keeps `x`.
int PlaceStylePageX(int x, int width, int screenLeft, int screenRight);

// Cuts a prefix or suffix text to its first `count` characters (not bytes:
// never inside a UTF-8 character).
CString CutToCharacters(const CString& text, int count);

// The arrowhead list item of an arrowhead type code (0 shows as the plain
// line end, item 11; -1 for a code outside 0 to 12) and the code of an item
// (-1 for no item).
int ArrowItemOfType(int code);
int ArrowTypeOfItem(int item);

// Takes the running command's values back into its preview: read at once
// while the document hides the cursor, else the active view's band redrawn.
void RefreshDimensionPreview();

class CDimStylePage : public CDialog {
public:
    // `ribbonButton` is the ribbon button the page opens under, `pickButton`
    // its own pick button, which posts `pickCommand` to the main frame;
    // `closeCommand` goes to the ribbon when the page closes.
    CDimStylePage(UINT templateId, int ribbonButton, int pickButton, WORD pickCommand,
        WORD closeCommand);

    void SetCommand(WORD command) { m_nCommand = command; }
    WORD GetCommand() const { return m_nCommand; }
    // Creates the window with `ribbon` as parent, or brings the open one to
    // the top.
    BOOL Open(CWnd* ribbon);
    // Stores the page's values into the settings, destroys the window and
    // posts the closing command to the ribbon.
    BOOL DestroyWindow() override;
    // What the ribbon reads of an open page: the fields transferred, then
    // the page's values stored as closing stores them.
    void ReadPage();

protected:
    BOOL OnInitDialog() override;
    // Enter keeps what the fields show, then closes; Escape and the Close
    // box close with the values of the last Save, Reset or radio choice.
    void OnOK() override;
    void OnCancel() override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;
    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) override;

    // The page's values into the application's settings.
    virtual void StoreValues() = 0;
    // The picture of an owner-drawn list item or picture button; 0 for none.
    virtual int ItemBitmap(int control, int item) const;
    virtual int ButtonBitmap(int control, BOOL disabled) const;

    // One numeric field read through the application's number rules, its
    // changed flag cleared once read.
    void ExchangeSize(CDataExchange* dx, int control, double maximum, double& value, int& changed);
    // An owner-drawn list emptied and filled with `count` picture items.
    void FillPictureList(int control, int count);
    // A text list emptied and filled.
    void FillTextList(int control, const char* const* texts, int count);
    void EnableItem(int control, BOOL enable);

    WORD m_nCommand = 0;

private:
    int m_ribbonButton;
    int m_pickButton;
    WORD m_pickCommand;
    WORD m_closeCommand;
};

// Dimension line position and offset, arrowhead type and size.
class CDimLineArrowDlg : public CDimStylePage {
public:
    CDimLineArrowDlg();

    int m_nPosition = 0;
    double m_dArrowSize = 1.0;
    int m_nArrowItem = -1;
    double m_dLineOffset = 2.0;
    int m_bSizeChanged = 0;
    int m_bOffsetChanged = 0;

    // Whether the command keeps the line position (linear, baseline,
    // extended) and the offset (baseline).
    BOOL KeepsPosition() const;
    BOOL KeepsOffset() const;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void StoreValues() override;
    int ItemBitmap(int control, int item) const override;

private:
    void OnReset();
    void OnSave();
};

// Extension line overshoot, fixed length or gap.
class CDimExtLineDlg : public CDimStylePage {
public:
    CDimExtLineDlg();

    double m_dGap = 1.0;
    double m_dLength = 2.0;
    double m_dOvershoot = 0.5;
    int m_nExtType = 1; // 1 variable length, 2 fixed length
    int m_bGapChanged = 0;
    int m_bLengthChanged = 0;
    int m_bOvershootChanged = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void StoreValues() override;
    int ButtonBitmap(int control, BOOL disabled) const override;

private:
    void SelectExtLineMode(int radio);
    void SelectByType();
    void OnReset();
    void OnSave();
};

// Number format, precision, location and orientation of the command's kind,
// and the dimension text size.
class CDimTextDlg : public CDimStylePage {
public:
    CDimTextDlg();

    int m_nFormat = 0;
    int m_nLocation = 0;
    int m_nOrientation = 0;
    int m_nPrecisionItem = 10;
    double m_dTextSize = 0.0;
    int m_bSizeChanged = 0;

    // The precision the precision item stands for (angular: the item).
    int Precision() const;
    // The page's kind values into the settings (not the text size).
    void StoreKindValues() const;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void StoreValues() override;
    int ItemBitmap(int control, int item) const override;

private:
    void OnReset();
    void OnSave();
};

// The prefix and suffix lists of the command's kind and their chosen entries.
class CDimPrefixSuffixDlg : public CDimStylePage {
public:
    CDimPrefixSuffixDlg();

    CString* m_pPrefixList = nullptr;
    CString* m_pSuffixList = nullptr;
    int m_nPrefixIndex = 0;
    int m_nSuffixIndex = 0;

    // The chosen entries into the settings of the command's kind.
    void StoreIndices() const;
    // Takes the box's typed text into its list (leaving the box).
    void CommitListText(int control);

protected:
    BOOL OnInitDialog() override;
    // Enter commits the box being typed in by moving the focus to Reset; the
    // page stays open.
    void OnOK() override;
    void StoreValues() override;

private:
    void FillBox(int control, CString* list, int chosen);
    void OnReset();
    void OnSave();
};

// Tolerance type, texts and text size.
class CDimToleranceDlg : public CDimStylePage {
public:
    CDimToleranceDlg();

    CString m_strToler1;
    CString m_strToler2U;
    CString m_strToler2D;
    double m_dTolerSize = 0.5;
    int m_nTolerType = 0;
    int m_bSizeChanged = 0;

    // The page's kind values into the settings (not the size).
    void StoreKindValues() const;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void StoreValues() override;
    int ButtonBitmap(int control, BOOL disabled) const override;

private:
    void SetTolerType(int type, BOOL refresh);
    void ShowType();
    void OnReset();
    void OnSave();
};
