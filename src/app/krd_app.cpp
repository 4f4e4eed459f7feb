// The application object's construction and its window-free start-up steps.
#include "app/krd_app.h"
#include "app/tutor_player.h"

#include "scripting/plexscript/script_run_window.h"

#include "context/view_port.h"
#include "document/material_table.h"
#include "exchange/import/symbol_records.h"

#include "platform/cstring_qt.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "shading/shade_service.h"
#include "ui/dialogs/spell_check.h"
#include "ui/framework/tip_page.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QProcess>
#include <QScreen>

#include <algorithm>

namespace {

// Configuration files by string id, with the names used when a string is
// missing, in the order the application keeps their paths.
constexpr struct {
    UINT id;
    const char* name;
} kConfigurationFiles[] = {
    { 115, "ZTDEF.INI" },
    { 114, "ZTCMD.INI" },
    { 116, "ZTKEY.INI" },
    { 117, "ZTKEY.SYS" },
    { 118, "ZTMENU.SYS" },
    { 119, "ZTHATCH.SYS" },
};

// The strings that switch the optional Options-sheet pages off ("1").
constexpr UINT kOptionPageStrings[] = { 170, 171, 172, 173, 174, 175, 176, 177, 178, 181 };

constexpr int kMessageCannotOpenFile = 64012;

} // namespace

ScreenMetrics ScreenMetrics::FromPrimaryScreen()
{
    ScreenMetrics metrics;
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        ? QGuiApplication::primaryScreen()
        : nullptr;
    if (!screen)
        return metrics;
    const QRect geometry = screen->geometry();
    metrics.width = geometry.width();
    metrics.height = geometry.height();
    const double millimetres = screen->physicalSize().width();
    if (millimetres > 0)
        metrics.widthMillimetres = int(millimetres + 0.5);
    metrics.colors = screen->depth() > 8 ? -1 : 1 << screen->depth();
    return metrics;
}

CommandLine CommandLine::Parse(const QStringList& arguments)
{
    CommandLine line;
    for (const QString& argument : arguments) {
        if (argument.size() > 1 && argument.startsWith('-')) {
            const QString name = argument.mid(1);
            if (name.compare("e", Qt::CaseInsensitive) == 0)
                line.noDrawing = true;
            else if (name.compare("Embedding", Qt::CaseInsensitive) == 0)
                line.embedding = true;
            else if (name.compare("Automation", Qt::CaseInsensitive) == 0)
                line.automation = true;
            continue;
        }
        if (line.fileToOpen.isEmpty())
            line.fileToOpen = argument;
    }
    return line;
}

CKrdApp::CKrdApp(const ScreenMetrics& screen)
    : m_screen(screen)
{
    // The line-type scale is the screen's pixels per inch divided by 3.
    if (m_screen.width > 0 && m_screen.widthMillimetres > 0) {
        screenPixelsPerInch = double(m_screen.width) / m_screen.widthMillimetres * 25.4;
        lineScale = float(screenPixelsPerInch / 3.0);
    }
    largeButtons = m_screen.width >= 800 ? 1 : 0;
    colorButtons = m_screen.colors >= 0 && m_screen.colors <= 2 ? 0 : 1;
    SetButtonMetrics();
    ClearTypeMask();
    // Shaded 3-D objects are lit by the program's materials and drawn by its
    // depth-buffer renderer.
    LoadMaterialTable();
    InstallShadingRenderer();
}

void CKrdApp::InitSettings(const QString& programDirectory)
{
    CString charset;
    charsetMode = 0;
    if (LoadString(108, charset))
        charsetMode = charset == "128" ? 2 : charset == "136" ? 1 : 0;
    // Spell checking is there when a dictionary opens: the locale's, else
    // American English.
    hasWordProcessor = OpenSpellDictionary(QLocale::system().name()) ? 1 : 0;
    SetConfigurationPaths(programDirectory);
    NumberOptionPages();
    LoadSettings();
    LoadSmartMouseList();
    LoadSmartLineStyles();
    LoadTipSettings();
}

void CKrdApp::SetConfigurationPaths(const QString& directory)
{
    const QDir program(directory);
    programDirectory = FromQString(QDir::cleanPath(program.absolutePath()));
#ifdef TESSALY_RESOURCE_DIR
    const QDir sources(QStringLiteral(TESSALY_RESOURCE_DIR));
#else
    const QDir sources(directory);
#endif
    for (size_t i = 0; i < std::size(kConfigurationFiles); ++i) {
        CString name;
        if (!LoadString(kConfigurationFiles[i].id, name) || name.IsEmpty())
            name = kConfigurationFiles[i].name;
        QString path = program.filePath(ToQString(name));
        if (!QFileInfo::exists(path) && QFileInfo::exists(sources.filePath(ToQString(name))))
            path = sources.filePath(ToQString(name));
        configPaths[i] = FromQString(path);
    }
    defaultsPath = configPaths[0];
}

void CKrdApp::NumberOptionPages()
{
    int number = 1;
    for (size_t page = 0; page < std::size(kOptionPageStrings); ++page) {
        CString text;
        const bool hidden = LoadString(kOptionPageStrings[page], text) && text == "1";
        optionPages[page] = hidden ? -1 : number++;
    }
}

std::vector<StartupProgram> CKrdApp::GetStartupPrograms(bool drawingCurrent) const
{
    std::vector<StartupProgram> programs;
    if (!drawingCurrent)
        return programs;
    // Each key names its own program, so with both set each runs once.
    const struct {
        const char* key;
        StartupProgram::Kind kind;
    } keys[] = { { "Executable", StartupProgram::kExecutable },
        { "Plexscript", StartupProgram::kPlexscript } };
    for (const auto& key : keys) {
        // The path as the profile gives it, however long.
        const CString path = GetPrivateProfileString("Startup Program", key.key, "", defaultsPath);
        if (!path.IsEmpty())
            programs.push_back({ key.kind, path });
    }
    return programs;
}

BOOL CKrdApp::RunExecutable(const CString& path, const QStringList& arguments)
{
    const QFileInfo file(ToQString(path));
    // A file the system will not start (a script whose interpreter is
    // missing, say) is reported as a missing one is, not passed over.
    if (!path.IsEmpty() && file.isFile() && file.isExecutable()
        && QProcess::startDetached(file.absoluteFilePath(), arguments))
        return TRUE;
    CString format;
    if (!LoadString(kMessageCannotOpenFile, format))
        format = "Error opening file %s.\nCheck the path and try it again.";
    CString message;
    message.Format(format, path.GetString());
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

int CKrdApp::ReadSymbolRecords(CDC* dc, CViewPort* view, std::intptr_t handle, const char* fileName,
    CPoint3D* points, int count, int mode)
{
    CKrdDoc* document = view && view->GetDocument() ? view->GetDocument() : GetCurrentDocument();
    if (!document)
        return 0;
    return ::ReadSymbolRecords(*document, dc, view, handle, fileName, points, count, mode);
}
