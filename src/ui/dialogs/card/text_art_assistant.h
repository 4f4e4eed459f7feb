// The Text Art Design Assistant (10921): four wizard pages that choose a
// category and a style for a piece of Text Art and take its text; Finish
// makes it in the middle of the drawing's page, as large as its category
// and as widely spaced as its style say.
#pragma once

#include "platform/property_sheet.h"
#include "ui/dialogs/card/card_wizard_build.h"

class CKrdDoc;

namespace card {

// The category: the radio buttons 7095-7098 and their pictures.
class CTextArtAssistCategoryPage : public CPropertyPage {
public:
    static constexpr UINT IDD = 4341;
    static constexpr int IDC_FIRST = 7095; // Attention Getters, Titles, Headlines, Logo
    static constexpr int IDC_LAST = 7098;
    static constexpr int IDC_PICTURE = 7101;
    static constexpr int IDC_SIDE = 5348;
    explicit CTextArtAssistCategoryPage(WizardChoices& choices);
    // The bitmap shown for the category selected (0-3).
    static UINT PictureOf(int category);
    int GetShownCategory() const { return m_shown; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;

private:
    void Show(int category);
    WizardChoices& m_choices;
    int m_shown = 0;
};

// The style: a list of Classic, Modern, Flashy and Casual.
class CTextArtAssistStylePage : public CPropertyPage {
public:
    static constexpr UINT IDD = 30735;
    static constexpr int IDC_LIST = 7093;
    explicit CTextArtAssistStylePage(WizardChoices& choices);

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;

private:
    WizardChoices& m_choices;
};

// The text.
class CTextArtAssistTextPage : public CPropertyPage {
public:
    static constexpr UINT IDD = 30736;
    static constexpr int IDC_TEXT = 7099;
    explicit CTextArtAssistTextPage(WizardChoices& choices);

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;

private:
    WizardChoices& m_choices;
};

// The last page: Finish.
class CTextArtAssistFinishPage : public CPropertyPage {
public:
    static constexpr UINT IDD = 30737;
    explicit CTextArtAssistFinishPage(WizardChoices& choices);

protected:
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;

private:
    WizardChoices& m_choices;
};

// The Text Art the finished choices make in `document`: the text in the
// middle of the page at the category's size (inches: 0.75, 0.5, 0.35, 1.0)
// and the style's character spacing (1.0, 1.3, 1.6, 0.9). The text
// settings are the user's again afterwards. Nothing for an empty text.
void MakeAssistedTextArt(CKrdDoc& document, const WizardChoices& choices);

// Text Art Design Assistant (10921) on `document`.
void RunTextArtAssistant(CKrdDoc& document);

} // namespace card
