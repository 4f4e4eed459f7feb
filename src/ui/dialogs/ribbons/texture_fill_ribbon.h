// The option ribbon of Texture Fill (10701), template 30724: the picture
// that fills the picked object, chosen from the texture pictures (the
// user's texture folder and the program's), its tile scale and whether it
// repeats, a preview, and Import, which copies a picture into the user's
// texture folder.
#pragma once

#include "ui/framework/kd_dialog.h"

#include <vector>

class CComboBox;

class CTextureFillRibbon : public CKdDialog {
public:
    static constexpr int IDC_SCALE = 6918;
    static constexpr int IDC_PREVIEW = 6922;
    static constexpr int IDC_IMPORT = 6917;
    static constexpr int IDC_REPEAT = 6920;
    static constexpr int IDC_NAMES = 6924;
    // A texture name longer than this is refused.
    static constexpr int kMostNameLength = 19;

    CTextureFillRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

    // The bare names of the texture pictures (*.bmp in any letter case) of
    // the user's folder and the program's, each once, sorted.
    static std::vector<CString> ListTextures();
    // The folder a texture name is read from: the user's, else the
    // program's; "" when neither holds it.
    static CString TexturePath(const CString& name);
    // Fills the list and selects the current texture: the first name that
    // begins with it, else the first of the list (then the current texture),
    // or none when the list is empty.
    void FillTextureList();
    // Asks for a bitmap and copies it into the user's texture folder.
    void OnImport();

    CString m_textureName;
    double m_scale = 1.0;
    int m_repeat = 1;
    int m_scaleEdited = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;
    void OnOK() override;

private:
    CComboBox* Names();
    void ShowRepeat();
};
