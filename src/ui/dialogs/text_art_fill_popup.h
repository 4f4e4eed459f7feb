// The Text Art dialog's fill popup: the colour grid of the colour pickers
// with a row of the fill commands that suit the dialog's sample (No Fill,
// Solid Fill, Fill Effects and Custom Color for a text sample; Material &
// Texture and Custom Color for a 3-D sample), which run on the sample.
#pragma once

#include "platform/dialog_controls.h"
#include "ui/framework/color_picker.h"

#include <memory>
#include <vector>

class CTextArtDlg;

class CFillColorPopup : public CColorPopup {
public:
    // The tag the choices of a text sample carry (a 3-D sample's carry 0).
    static constexpr int kTextSampleTag = 2;

    CFillColorPopup(COLORREF initial, CTextArtDlg* dialog);

    // The commands of the tool row, in order; none when the sample holds
    // neither a text nor a 3-D object.
    const std::vector<WORD>& GetToolCommands() const { return m_commands; }
    CButton* GetToolButton(WORD command) const;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void RunTool(WORD command);
    void UpdateTools();

    CTextArtDlg* m_dialog;
    std::vector<WORD> m_commands;
    std::vector<std::unique_ptr<CButton>> m_tools;
};
