// The three boxes of the text format bar: font name, font size and text-box
// border style. The size box shows points and speaks twips (20 to the point)
// to the rest of the program, and steps sizes along a fixed ladder.
#pragma once

#include "platform/dialog_controls.h"

#include <array>
#include <memory>
#include <vector>

// The height and average width of the default GUI font, measured once.
CSize GetGuiFontCharSize();

// What the bar's boxes tell their parent of a key they keep for the bar:
// wParam the virtual key (VK_TAB, VK_RETURN, VK_ESCAPE), lParam the box's id.
inline constexpr UINT kFormatComboKey = WM_USER + 0x2B0;

// The combo base: the text under the selection, a text lookup that falls
// back to the edit field, the edit limit, and the keys of a bar field.
class CFormatCombo : public CComboBox {
public:
    CFormatCombo();
    ~CFormatCombo() override;

    // The selected entry's text, else the edit text.
    CString GetText() const;
    // Selects the entry equal to `text` (exact) or the first one starting
    // with it; when none matches, clears the selection and puts the text in
    // the edit field.
    void SelectText(const char* text, BOOL exact);
    void LimitText(int count);
    int GetLimitText() const { return m_limit; }

protected:
    // Selects entry `index` and shows it in the field.
    void ShowEntry(int index);

    int OnCreate(LPCREATESTRUCT cs) override;

private:
    friend class FormatComboKeys;
    // A key typed in the box; TRUE when the box used it.
    BOOL HandleKey(UINT vk, bool alt, bool ctrl);

    int m_limit = 0;
};

// A font of the name box's list.
struct CFontListEntry {
    CString faceName;
    CString scriptName;
    BYTE charSet = 0;
    BYTE pitchAndFamily = 0;
    int kind = 0; // kTrueTypeFont for a scalable (outline) font
};
inline constexpr int kTrueTypeFont = 0x200;

class CFontNameCombo : public CFormatCombo {
public:
    CFontNameCombo();
    ~CFontNameCombo() override;

    // Refills the list from the installed fonts (outline fonts only; vertical
    // "@" faces never), keeping the text shown.
    void FillFonts();
    // Selects the entry of `face`; with character set 1 any character set.
    void SelectFont(const char* face, BYTE charSet);
    // The font record of an entry (null for none).
    const CFontListEntry* GetEntry(int index) const;

    void MeasureItem(LPMEASUREITEMSTRUCT mis) const;
    void DrawItem(LPDRAWITEMSTRUCT dis) const;

protected:
    void OnDestroy() override;

private:
    std::vector<std::unique_ptr<CFontListEntry>> m_entries;
};

class CFontSizeCombo : public CFormatCombo {
public:
    static constexpr std::array<int, 16> kLadder { 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28,
        36, 48, 72 };
    // A text that is not a number, and an empty box.
    static constexpr LONG kNotANumber = -2;
    static constexpr LONG kEmpty = -1;
    // Read for a size beyond any int: it is too large, not a wrapped value.
    static constexpr LONG kTooLarge = 0x7FFFFFFF;

    // The edit text as twips: kEmpty, kNotANumber, 0 for a negative size,
    // else points x 20 truncated (kTooLarge past the int range).
    LONG GetTwips() const;
    static LONG ParseTwips(const char* text);
    // Shows `twips` unless the box already reads it; remembers it.
    void SetTwips(LONG twips);
    LONG GetLastTwips() const { return m_twipsLast; }
    // Points in half-point steps: "" for a negative value, "10", "10.5".
    static CString FormatTwips(LONG twips);
    // The ladder sizes for an outline face, the face's own sizes for a
    // bitmap face, nothing for no face or one not installed.
    void FillSizes(const char* face);
    // The ladder neighbours of `twips` in points.
    static int StepUpPoints(LONG twips);
    static int StepDownPoints(LONG twips);
    void StepUp(LONG twips) { SetTwips(StepUpPoints(twips) * 20L); }
    void StepDown(LONG twips) { SetTwips(StepDownPoints(twips) * 20L); }

private:
    LONG m_twipsLast = -1;
};

// Border styles of a text box, the values its item stores.
inline constexpr int kBorderNone = 1024;
inline constexpr int kBorderSolid = 1;
inline constexpr int kBorderDotted = 2;

class CBorderStyleCombo : public CFormatCombo {
public:
    // The entries no border, solid, dotted.
    void AddStyles();
    // The selected entry's style, 0 when none.
    int GetStyle() const;
    void SelectStyle(int style);

    void MeasureItem(LPMEASUREITEMSTRUCT mis) const;
    void DrawItem(LPDRAWITEMSTRUCT dis) const;
};
