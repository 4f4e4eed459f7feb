// The text format bar: shown by the main frame while a text box is edited,
// with the font-name, font-size and border-style boxes, the text and fill
// colour buttons and the buttons of the format commands. It never touches a
// text box: it shows the formats it is given (Update) and tells its owner
// what the user chose through WM_NOTIFY records; the format commands on its
// buttons are ordinary commands.
#pragma once

#include "platform/control_bar.h"
#include "text/editing/combos.h"
#include "text/rich/formats.h"

#include <QImage>

#include <array>

// Notifications from a bar to its owner: WM_NOTIFY, lParam an NMHDR that
// starts the bar's record; the result is the owner's answer.
inline constexpr UINT WM_NOTIFY = 0x004E;
struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    int code = 0;
};
inline constexpr int NM_RETURN = -4;
inline constexpr int NM_SETFOCUS = -7;
inline constexpr int NM_KILLFOCUS = -8;

// The format bar's codes. The character codes carry a CTCharFormat after the
// header, the others one 32-bit value (border style or colour); the GET codes
// are filled in by the owner, who answers 1 when it did.
inline constexpr int FBN_SET_CHAR_FORMAT = 0x1000;
inline constexpr int FBN_GET_CHAR_FORMAT = 0x1001;
inline constexpr int FBN_SET_BORDER_STYLE = 0x1002;
inline constexpr int FBN_GET_BORDER_STYLE = 0x1003;
inline constexpr int FBN_SET_FILL_COLOR = 0x1004;
inline constexpr int FBN_GET_FILL_COLOR = 0x1005;

struct FormatBarCharNotify {
    NMHDR hdr;
    CTCharFormat cf;
};
struct FormatBarValueNotify {
    NMHDR hdr;
    DWORD value = 0;
};

class CTextFormatBar : public CToolBar {
public:
    static constexpr UINT kBarId = 10789;
    static constexpr UINT kFontNameId = 3585;
    static constexpr UINT kFontSizeId = 3584;
    static constexpr UINT kBorderStyleId = 3589;
    static constexpr UINT kCaptionString = 167;
    // The commands of its buttons.
    static constexpr UINT kFontColor = 1091;
    static constexpr UINT kFillColor = 7017;
    static constexpr UINT kBold = 10780;
    static constexpr UINT kItalic = 10781;
    static constexpr UINT kUnderline = 10782;
    static constexpr UINT kAlignLeft = 10784;
    static constexpr UINT kCenter = 10785;
    static constexpr UINT kAlignRight = 10786;
    static constexpr UINT kJustify = 10787;
    static constexpr UINT kNormalText = 10840;
    static constexpr UINT kSuperscript = 10841;
    static constexpr UINT kSubscript = 10842;
    static constexpr UINT kDecreaseSize = 10794;
    static constexpr UINT kIncreaseSize = 10793;
    static constexpr UINT kBullets = 23;
    static constexpr UINT kTextWrapping = 10547;
    static const std::array<UINT, 27> kButtons;

    CTextFormatBar();
    ~CTextFormatBar() override;

    // Makes the bar hidden in `frame` with its buttons, images, sizes and
    // caption, and places the boxes; FALSE when any of it fails.
    BOOL CreateFormatBar(CFrameWnd* frame, BOOL largeButtons);
    // The button images for the button size, then the boxes placed again.
    virtual void LoadBarBitmap(BOOL largeButtons);
    void PositionCombos();

    // Shows the bar with the formats of the edited selection (`pf` may be
    // null); null `cf` hides it.
    void Update(const CTCharFormat* cf, const CTParaFormat* pf);
    BOOL HasFormats() const { return m_haveFormat; }

    // The boxes from the selection (what was typed in them is dropped), and
    // the border box from the owner.
    void SyncFromView();
    void SyncBorderStyle();
    // What the user typed or chose, told to the owner.
    void ApplyFontName();
    void ApplyFontSize();
    void ApplyBorderStyle();
    void FillSizeList();
    // The size list of the face the name box shows (the installed family
    // for one that is not installed), the size box's text kept.
    void FillSizesOfShownFace();
    // Colours chosen in the popups, as the popups report them.
    void ApplyColor(UINT command, COLORREF colour);
    // Opens the colour popup of button 1091 or 7017 under it.
    void DropDownColor(UINT command);
    void PaintColorSwatch(UINT command);

    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF GetFillColor() const { return m_fillColor; }
    CFontNameCombo& GetFontNameBox() { return m_fontName; }
    CFontSizeCombo& GetFontSizeBox() { return m_fontSize; }
    CBorderStyleCombo& GetBorderStyleBox() { return m_borderStyle; }
    // The button images, one after the other.
    const QImage& GetBarImage() const { return m_images; }
    // The check state its formats give a button (0, 1, 2 = mixed), or -1
    // for a button they say nothing of.
    int FormatCheck(UINT command) const;

    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

    // The registered messages the view posts to step the font size.
    static UINT IncreaseFontSizeMessage();
    static UINT DecreaseFontSizeMessage();

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT Notify(int code);
    LRESULT NotifyChar(int code, CTCharFormat& cf);
    LRESULT NotifyValue(int code, DWORD& value);
    void BoxNotification(UINT id, UINT code);
    void BoxKey(UINT vk, UINT id);
    void SetButtonImages();
    bool BoxHasFocus() const;
    void ShowBar(bool show);

    CSize m_guiChar;
    CFontNameCombo m_fontName;
    CFontSizeCombo m_fontSize;
    COLORREF m_fillColor = COLORREF(-1);
    COLORREF m_textColor = COLORREF(-1);
    CBorderStyleCombo m_borderStyle;

    BOOL m_large = FALSE;
    QImage m_images;
    bool m_boxesPlaced = false;
    bool m_haveFormat = false;
    // The text the size box was last left with, until it is entered again
    // or a choice comes.
    CString m_sizeLeftWith;
    bool m_havePara = false;
    CTCharFormat m_cf;
    CTParaFormat m_pf;
};
