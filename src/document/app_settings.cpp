// The installed application settings and the start-up values.
#include "document/app_settings.h"

#include <QCoreApplication>
#include <QDir>

#include "platform/cstring_qt.h"

namespace {

const CKrdAppSettings* g_installed = nullptr;

CKrdAppSettings MakeStartupSettings()
{
    CKrdAppSettings settings;
    settings.defaultsPath
        = FromQString(QDir(QCoreApplication::applicationDirPath()).filePath("ZTDEF.INI"));
    return settings;
}

} // namespace

void SetAppSettings(const CKrdAppSettings* settings)
{
    g_installed = settings;
}

const CKrdAppSettings& GetAppSettings()
{
    static const CKrdAppSettings startup = MakeStartupSettings();
    return g_installed ? *g_installed : startup;
}
