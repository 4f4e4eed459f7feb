// The modal dialogs the application shows for commands the lower layers
// run: the typed point dialogs, Custom Angle, Custom Distance, the
// typed-command box, the Size Position sheet, Nudge, Drawing Info, What's New and
// the undo and redo history lists, the image file output setup and the
// image map's picture format.
#include "app/krd_app.h"

#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "exchange/export/html_image_map.h"
#include "platform/resources.h"
#include "ui/dialogs/calculator_dlg.h"
#include "ui/dialogs/command_box_dlg.h"
#include "ui/dialogs/drawing_info_dlg.h"
#include "ui/dialogs/drop_list_dlg.h"
#include "ui/dialogs/image_output_setup_dlg.h"
#include "ui/dialogs/nudge_dlg.h"
#include "ui/dialogs/object_shadow_dlg.h"
#include "ui/dialogs/point_entry_dlg.h"
#include "ui/dialogs/scanner_source_dlg.h"
#include "ui/dialogs/size_position_sheet.h"
#include "ui/dialogs/styles/more_line_sheet.h"
#include "ui/dialogs/undo_history_dlg.h"
#include "ui/dialogs/value_dlgs.h"
#include "ui/dialogs/whats_new_dlg.h"

int CKrdApp::RunPointEntryDialog(WORD command, TypedPoint& point)
{
    return ::RunPointEntryDialog(command, point);
}

int CKrdApp::RunPictureOptionsDialog(UINT format, CPictureExportOptions& options)
{
    CFrameContext& frame = GetFrameContext();
    const BOOL wasModal = frame.SetModalActive(TRUE);
    const int answer = ShowPictureOptionsDialog(options, format);
    frame.SetModalActive(wasModal);
    return answer;
}

int CKrdApp::RunImageMapFormatDialog(CString& format, CPictureExportOptions& options)
{
    CFrameContext& frame = GetFrameContext();
    const BOOL wasModal = frame.SetModalActive(TRUE);
    CGraphicsFormatDlg dialog;
    const int answer = int(dialog.DoModal());
    frame.SetModalActive(wasModal);
    const int code = ImageMapFormatCode(dialog.m_format);
    if (answer != IDOK || CGraphicsFormatDlg::s_index < 0 || CGraphicsFormatDlg::s_index > 2
        || code == 0)
        return IDCANCEL;
    format = dialog.m_format;
    options = GetSharedPictureExportOptions(UINT(code));
    return IDOK;
}

BOOL CKrdApp::RunDialogCommand(CKrdDoc& document, WORD command)
{
    switch (command) {
    case 10093: // Custom Angle
        RunCustomAngleCommand();
        return TRUE;
    case 10099: // Custom Distance
        RunCustomDistanceCommand();
        return TRUE;
    case 10159: // the typed-command box
        RunCommandBoxCommand(document);
        return TRUE;
    case 10427: // Calculator
        OpenCalculator();
        return TRUE;
    case 10042: // Drawing Info...
        RunDrawingInfoDialog(document);
        return TRUE;
    case 10898: // Undo Stack
    case 10899: // Redo stack
        ShowUndoHistory(document, command == 10899 ? 1 : 0);
        return TRUE;
    case 57672: // New features
        RunWhatsNewDialog();
        return TRUE;
    case 10994: // Nudge
        if (document.HasSelection())
            RunNudgeDialog(document);
        return TRUE;
    case 10759: // Shadow
        RunObjectShadowDialog(document);
        return TRUE;
    case 10152: // Size && Position
        if (document.HasSelection())
            RunSizePositionSheet(document);
        return TRUE;
    case 10941: // Mirror
    case 10942:
    case 10943:
    case 10968:
    case 11212:
    case 10995: // Sweep
    case 10867: // Direction
        return OpenDropListCommand(document, command);
    case 11092: // More Line ...
        RunMoreLineCommand(document);
        return TRUE;
    case 10512: // Select Source
        RunScannerSourceDialog(m_pMainWnd ? m_pMainWnd->GetWidget() : nullptr);
        return TRUE;
    default:
        return FALSE;
    }
}
