// The Object Shadow dialog (View > 3-D View > Shadow): whether the selected
// 3-D object casts a shadow and how far it falls, in percent of the
// object's height. It edits the group that owns the object; an object of
// the drawing's top level (the root group draws no shadow of its own) has
// its own shadow edited.
#pragma once

#include "platform/dialog.h"

class CEntity;
class CKrdDoc;

// Template 30726.
class CObjectShadowDlg : public CDialog {
public:
    static constexpr UINT IDD = 30726;
    static constexpr int IDC_SHADOW = 6228;
    static constexpr int IDC_OFFSET = 6980;
    // The drop shadow down and to the right that the switch turns on.
    static constexpr int kDropShadowStyle = 1;

    CObjectShadowDlg(CKrdDoc& document, CEntity* object, CWnd* parent = nullptr);

    int m_shadowOn = 0;
    double m_offset = 0.0;

    // 0 takes the object's shadow into the dialog and shows it; 1 writes the
    // dialog's values into the object as one undo step and redraws it.
    void TransferObject(int toObject);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    CKrdDoc& m_document;
    CEntity* m_object;
};

// What the dialog edits for the first 3-D object of the selection: its
// owner group, or the object itself at the drawing's top level; null when
// the selection holds no 3-D object.
CEntity* ObjectShadowTarget(CKrdDoc& document);

// Shadow (10759): the dialog on the first selected 3-D object, run to its
// end; a dialog that cannot be shown says so.
void RunObjectShadowDialog(CKrdDoc& document);
