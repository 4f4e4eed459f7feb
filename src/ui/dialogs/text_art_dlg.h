// The Text Art dialog of the Text Art (10838) and Edit Text (10839)
// commands: the text, its font, size and style and the gallery shape, laid
// out again after every change in a sample drawing of the dialog's own, so
// that the user sees the finished object. OK puts a new object's sample on
// the clipboard in the drawing's own format for the command to place, or
// puts an edited object back where the old one was.
#pragma once

#include "geometry/point3d.h"
#include "platform/dialog.h"
#include "platform/gdi_objects.h"
#include "platform/types.h"

#include <array>
#include <memory>
#include <string>

class CKrdDoc;
class CKrdView;
class C3DGridEntity;
class CColorPopup;
class CTextEntity;
class ControlTipFilter;

// The character spacing of new Text Art (1 at start); the Spacing dialog
// changes it and it lasts for the run.
float GetTextArtCharSpacing();
void SetTextArtCharSpacing(float spacing);
// Whether new Text Art is extruded into 3-D (off at start); it lasts for the
// run.
bool IsTextArt3D();
void SetTextArt3D(bool on);

class CTextArtDlg : public CDialog {
public:
    static constexpr UINT IDD = 30728;
    static constexpr int IDC_TEXT = 3014;
    static constexpr int IDC_FONT = 3202;
    static constexpr int IDC_SIZE = 3015;
    static constexpr int IDC_BOLD = 10780;
    static constexpr int IDC_ITALIC = 10781;
    static constexpr int IDC_UNDERLINE = 10782;
    static constexpr int IDC_VERTICAL = 7088;
    static constexpr int IDC_STYLE = 10727;
    static constexpr int IDC_STYLE_CHOSEN = 10728;
    static constexpr int IDC_SHADOW = 7103;
    static constexpr int IDC_SPACING = 10993;
    static constexpr int IDC_FILL = 7196;
    static constexpr int IDC_3D = 7089;
    static constexpr int IDC_BEVEL = 7090;
    static constexpr int IDC_DIRECTION = 7091;
    static constexpr int IDC_SHADE = 7092;
    static constexpr int IDC_SAMPLE_BOX = 7019;
    static constexpr int IDC_SAMPLE_VIEW = 12345;
    // Fill effects: the fill popup's command, which the dialog answers with
    // the Fill Effects sheet on the sample's text.
    static constexpr int ID_FILL_EFFECTS = 10988;

    // For `userDoc`'s running command: Edit Text edits the selected Text Art
    // object, anything else makes a new one.
    explicit CTextArtDlg(CKrdDoc* userDoc, CWnd* parent = nullptr);
    ~CTextArtDlg() override;

    // The dialog that is open, null when none is.
    static CTextArtDlg* GetOpenDialog();
    // Whether `document` is the sample of an open Text Art dialog.
    static bool IsTextArtSampleDoc(const CKrdDoc* document);

    CKrdDoc* GetSampleDocument() const { return m_sampleDoc.get(); }
    CKrdView* GetSampleView() const { return m_sampleView; }
    // The sample's Text Art object, null when the sample is empty.
    CTextEntity* FindSampleTextEntity();
    // The sample's 3-D object, null when the sample is flat or empty.
    C3DGridEntity* FindSample3DGridEntity();
    // Lays the sample out again with the dialog's values.
    void Rebuild();
    // The gallery's choice: the shape of new objects from now on.
    void ChooseStyle(int style);
    // After OK: whether the new object's drawing went to the clipboard.
    bool PlacedOnClipboard() const { return m_placedOnClipboard; }
    // The modal loop's idle step: once typing has paused for more than ten
    // steps, the sample is laid out again.
    void ContinueModal();
    // The check state a command's button or menu item shows: underline for
    // 10782, italic for 10781.
    BOOL IsCommandChecked(UINT id) const;
    // The tip of a control (by id); FALSE when it has none.
    BOOL GetToolTipText(int id, CString& text) const;
    // Whether a picture button shows pressed and whether it shows its
    // disabled picture.
    bool ShowsPressed(int id) const;
    bool ShowsDisabled(int id) const;
    // The fill colour popup Fill (7196) has open, null when none is.
    CColorPopup* GetFillPopup() const;
    // Runs the sample document's command on the whole sample (selected for
    // it, and deselected afterwards when `deselect`).
    void RunSampleCommand(WORD command, bool deselect);

    CString m_text;
    CString m_faceName;
    CString m_sizeText;
    int m_bold = 0;
    int m_italic = 0;
    int m_underline = 0;
    int m_vertical = 0;
    int m_bevel = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;
    void OnTimer(UINT_PTR id) override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ApplySettings();
    void UpdateSample();
    void InitFromEntity(CTextEntity* entity);
    CPoint3D SampleOrigin() const;
    void SetSampleFlags(BYTE flags);
    bool CopySampleToClipboard();
    void PutEditedBack();
    void FillSizes();
    bool CheckSize();
    void OnTextChanged();
    void OnTextLeft();
    void OnStyleButton();
    void OnFontChosen();
    void On3DButton();
    void OnBevelButton();
    void MakeSample3D(float factor);
    void ShowSample();
    void OpenFillPopup();
    void OnFillEffects();
    void ApplyFillColor(COLORREF colour);
    void Toggle(int& setting, int id);
    void LoadPictures();
    void DrawPictureButton(int id, LPDRAWITEMSTRUCT dis);
    void DrawFontItem(LPDRAWITEMSTRUCT dis);

    CKrdDoc* m_userDoc = nullptr;
    std::unique_ptr<CKrdDoc> m_sampleDoc;
    CKrdView* m_sampleView = nullptr;
    CTextEntity* m_editedEntity = nullptr;
    // The edited 3-D object (m_editedEntity is then the text it keeps), and
    // the minimum corner of the edited object's extents: a 3-D result is put
    // back with its own minimum corner there.
    C3DGridEntity* m_editedGrid = nullptr;
    CPoint3D m_editedMin;
    CTextEntity* m_workingCopy = nullptr;
    int m_textChanged = 0;
    int m_idleCount = 0;
    bool m_placedOnClipboard = false;
    BOOL m_savedNoPaperBoundary = FALSE;
    // The button pictures, owned by the dialog (see kPictures).
    std::array<CBitmap, 14> m_pictures;
    std::unique_ptr<ControlTipFilter> m_tips;
    HWND m_fillPopup = nullptr;
};

// Where the style gallery (148 x 180 pixels) opens for the style button's
// screen rectangle: under the button, kept on `screen`, above the button
// when there is no room below.
CRect TextArtGalleryPlace(const CRect& button, const CRect& screen);

// The start of Text Art (10838) and Edit Text (10839): the dialog, modal;
// on OK a new object's drawing waits on the clipboard for the click that
// places it. The dialog's result.
int RunTextArtStart(CKrdDoc& document, WORD command);
