// CKrdApp: the measuring commands' results in their dialogs, started from
// the application's last formats; the Area's acres option comes back into
// the application whichever button closed it.
#include "app/krd_app.h"

#include "ui/dialogs/inquiry_dlgs.h"

#include <algorithm>

void CKrdApp::ShowAreaResult(double area)
{
    CAreaDlg dialog;
    dialog.m_area = area;
    dialog.m_acres = GetAreaInAcres();
    dialog.m_precisionIndex = GetNumberPrecision() + 7;
    dialog.DoModal();
    SetAreaInAcres(dialog.m_acres);
}

void CKrdApp::ShowAngleDistanceResult(double degrees, double distance)
{
    CAngleDistanceDlg dialog;
    dialog.m_angle = degrees;
    dialog.m_distance = distance;
    dialog.m_angleFormat = GetBearingOption2();
    dialog.m_anglePrecision = std::max(GetBearingOption3() + 1, 0);
    dialog.m_distanceFormat = GetBearingOption1();
    dialog.m_distancePrecision = GetBearingOption4() + 7;
    dialog.DoModal();
}

void CKrdApp::ShowLineAngleResult(double degrees)
{
    CLineAngleDlg dialog;
    dialog.m_angle = degrees;
    dialog.m_angleFormat = GetBearingOption2();
    dialog.m_anglePrecision = std::max(GetBearingOption3() + 1, 0);
    dialog.DoModal();
}
