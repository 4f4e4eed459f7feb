// The Material and Texture sheet (command 15434): a modeless sheet whose
// Material page lists the program's materials and whose Texture page lists
// the texture pictures of shaded objects, each with a sample. Apply (or a
// double click on a sample) gives the chosen one to the shaded objects of
// the selection, as one undo step; Import copies a picture into the user's
// texture folder.
#pragma once

#include "platform/property_sheet.h"

#include <vector>

class CEntity;
class CKrdDoc;
class CListBox;

// What the two pages share: the sample list and the apply step.
class CMaterialSamplePage : public CPropertyPage {
public:
    static constexpr int IDC_SAMPLES = 7093;
    static constexpr int IDC_APPLY = 12321;

    explicit CMaterialSamplePage(UINT templateId);

    CListBox* Samples() const;
    // Fills the list afresh.
    virtual void FillList() = 0;
    // Gives the chosen sample to every shaded object of the document's
    // selection, as one undo step; the number of objects changed.
    int ApplyToSelection(CKrdDoc& document);

protected:
    BOOL OnInitDialog() override;
    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;
    // The sample of item `index` in `rect`.
    virtual void DrawSample(CDC* dc, int index, const CRect& rect) = 0;
    // Gives item `index` to one shaded object.
    virtual void ApplySample(CKrdDoc& document, CEntity* entity, int index) = 0;

private:
    void ApplyChosen();
};

class CPropPageMaterial : public CMaterialSamplePage {
public:
    static constexpr UINT IDD = 30742;
    CPropPageMaterial();
    void FillList() override;

protected:
    void DrawSample(CDC* dc, int index, const CRect& rect) override;
    void ApplySample(CKrdDoc& document, CEntity* entity, int index) override;
};

class CPropPageTexture : public CMaterialSamplePage {
public:
    static constexpr UINT IDD = 107;
    static constexpr int IDC_IMPORT = 6917;
    CPropPageTexture();
    void FillList() override;
    // Asks for a picture and copies it into the user's texture folder.
    void OnImport();

protected:
    BOOL OnInitDialog() override;
    void DrawSample(CDC* dc, int index, const CRect& rect) override;
    void ApplySample(CKrdDoc& document, CEntity* entity, int index) override;

private:
    // A list entry: a built-in texture's number, or 0 for a picture file.
    struct Entry {
        int number = 0;
        CString name;
    };
    std::vector<Entry> m_entries;
};

class CMaterialSheet : public CQvFlexPropertySheet {
public:
    explicit CMaterialSheet(CWnd* parent = nullptr);
    CPropPageMaterial& GetMaterialPage() { return m_material; }
    CPropPageTexture& GetTexturePage() { return m_texture; }

protected:
    // Closing only hides the sheet.
    void OnClose() override;

private:
    CPropPageMaterial m_material;
    CPropPageTexture m_texture;
};

// The main frame's one sheet: made and shown by the first call, then hidden
// and shown again in turn. The sheet, or null before the first call.
CMaterialSheet* ToggleMaterialSheet(CWnd* parent);
CMaterialSheet* GetMaterialSheet();
