// Conversions between CString and QString, used only where text crosses into
// Qt (widgets, painting, file names).
#pragma once

#include "platform/cstring.h"

#include <QString>

inline QString ToQString(const CString& s)
{
    return QString::fromUtf8(s.GetString(), s.GetLength());
}

inline CString FromQString(const QString& s)
{
    return CString(s.toStdString());
}
