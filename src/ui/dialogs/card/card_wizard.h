// The greeting card and certificate wizard (Wizard..., 10920): a wizard
// sheet whose first page chooses a greeting card or a certificate, then for
// a card an occasion and a design, for a certificate a design, each shown
// as pictures in a list, and last the texts. Finish builds the drawing
// (card_wizard_build.h); Cancel leaves it untouched.
#pragma once

#include "platform/property_sheet.h"
#include "ui/dialogs/card/card_wizard_build.h"

#include <QPointer>

#include <vector>

class CKrdDoc;
class CThumbnailListCtrl;
class QListWidget;

namespace card {

// A page whose list shows its items as pictures: the list takes the place
// of the template's list 7093.
class WizardListPage : public CPropertyPage {
public:
    static constexpr int IDC_LIST = 7093;

    WizardListPage(UINT templateId, WizardChoices& choices, int cell);
    // The list (null before the page is made).
    CThumbnailListCtrl* GetList() const;
    // The selected item, -1 when none.
    int GetSelection() const;

protected:
    BOOL OnInitDialog() override;
    // The items of the page: label and bitmap resource.
    struct Item {
        const char* label;
        UINT bitmap;
    };
    virtual std::vector<Item> Items() const = 0;
    // Empties the list, adds the items and selects the first.
    void Fill();

    WizardChoices& m_choices;

private:
    int m_cell;
    QPointer<QListWidget> m_list;
};

// The first page: the kind, its preview, and whether the wizard comes up
// with every new drawing. Its acceptance puts the pages of the chosen kind
// behind it, in place of those it put there before.
class CWizardKindPage : public WizardListPage {
public:
    static constexpr UINT IDD = 4339;
    static constexpr int IDC_PREVIEW = 7100;
    static constexpr int IDC_SHOW = 7222;
    static constexpr UINT kCardPreview = 11184;
    static constexpr UINT kCertificatePreview = 11187;

    CWizardKindPage(WizardChoices& choices, std::vector<CPropertyPage*> cardPages,
        std::vector<CPropertyPage*> certificatePages);
    int GetPreviewedKind() const { return m_previewed; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    LRESULT OnWizardNext() override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;
    std::vector<Item> Items() const override;

private:
    // The kind chosen: its pages behind this one. False when none is.
    bool Accept();
    void TakeShowSetting();

    std::vector<CPropertyPage*> m_cardPages;
    std::vector<CPropertyPage*> m_certificatePages;
    int m_previewed = 0;
};

// A card's occasion.
class CWizardOccasionPage : public WizardListPage {
public:
    static constexpr UINT IDD = 30765;
    explicit CWizardOccasionPage(WizardChoices& choices);

protected:
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    std::vector<Item> Items() const override;
};

// The designs of the chosen occasion, or of certificates.
class CWizardDesignPage : public WizardListPage {
public:
    static constexpr UINT kCardDesigns = 30766;
    static constexpr UINT kCertificateDesigns = 30765;
    CWizardDesignPage(UINT templateId, WizardChoices& choices);

protected:
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    std::vector<Item> Items() const override;
};

// The texts: a card's message and its maker, or a certificate's recipient
// and presenter.
class CWizardMessagePage : public CPropertyPage {
public:
    static constexpr UINT kCardMessage = 30767;
    static constexpr UINT kCertificateMessage = 30768;
    static constexpr int IDC_MESSAGE = 7099;
    static constexpr int IDC_SECOND = 7100;
    static constexpr int IDC_PICTURE = 11204;
    CWizardMessagePage(UINT templateId, WizardChoices& choices);

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;

private:
    WizardChoices& m_choices;
};

// Wizard... (10920) on `document`: the sheet, then the drawing when it was
// finished.
void RunWizardCommand(CKrdDoc& document);

} // namespace card
