// The common dialogs over Qt's own dialogs: file names, folders, colours.
#include "platform/file_dialog.h"

#include "platform/cstring_qt.h"
#include "platform/resources.h"
#include "platform/wnd_widget.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QRegularExpression>

#include <cstring>

namespace {

// The window a dialog is opened over: `parent` wins, and `owner` is looked up only without one. A
// control is traded for its top-level window; null leaves the dialog without an owner.
QWidget* OwnerWidget(CWnd* parent, HWND owner)
{
    CWnd* wnd = parent ? parent : CWnd::FromHandle(owner);
    return wnd && wnd->GetWidget() ? wnd->GetWidget()->window() : nullptr;
}

// "Drawings (*.tsy)|*.tsy|All Files (*.*)|*.*||" to Qt's "Drawings (*.tsy)"
// and "All Files (*)" forms; the patterns in the description's own
// parentheses are replaced by the filter's.
QStringList NameFilters(const CString& filter)
{
    // The sample above splits into six parts, the last two empty, so the pair at i = 4 has an
    // empty description and ends the list. A description with no pattern part after it is dropped.
    QStringList parts = ToQString(filter).split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        if (description.isEmpty())
            break;
        // Strips one group at the very end: "Drawings (*.tsy)" becomes "Drawings".
        description.remove(QRegularExpression(R"(\s*\([^()]*\)$)"));
        QStringList patterns;
        // "*.a;*.b" becomes "*.a *.b". "*.*" has to become "*", since as a plain wildcard it would
        // miss names without a dot.
        for (const QString& p : parts[i + 1].split(u';', Qt::SkipEmptyParts))
            patterns << (p.trimmed() == "*.*" ? QStringLiteral("*") : p.trimmed());
        filters << description + " (" + patterns.join(u' ') + ")";
    }
    return filters;
}

// The NUL-separated filter of an OPENFILENAME in the '|' form.
CString BarFilter(LPCTSTR filter)
{
    CString bars;
    if (!filter)
        return bars;
    // Each step jumps over one string and its NUL, and an empty string ends the walk, so the list
    // must close with two NULs. "A", NUL, "*.a", NUL, NUL gives "A|*.a|".
    for (const char* p = filter; *p; p += std::strlen(p) + 1) {
        bars += p;
        bars += "|";
    }
    return bars;
}

} // namespace

// Lets the program look at the choice before the dialog takes it.
class HostedFileDialog : public QFileDialog {
public:
    HostedFileDialog(QWidget* parent, std::function<bool(const QStringList&)> check)
        : QFileDialog(parent)
        , m_check(std::move(check))
    {
    }

    // Returning without calling the base class is what keeps the dialog open.
    void accept() override
    {
        // A folder typed into the name field is entered, whatever the
        // default extension would make of the name; nothing is checked.
        if (auto* edit = findChild<QLineEdit*>("fileNameEdit")) {
            const QString typed = edit->text().trimmed();
            // A leading quote is how the name field shows several names at once, so it is not
            // tried as a folder.
            if (!typed.isEmpty() && !typed.startsWith(u'"')) {
                // filePath resolves a relative name against the folder on show and leaves an
                // absolute one as it is.
                const QFileInfo named(QDir(directory()).filePath(typed));
                if (named.isDir()) {
                    setDirectory(named.absoluteFilePath());
                    edit->clear();
                    return;
                }
            }
        }
        // The check runs before Qt's own accept, which may still refuse the names afterwards. An
        // empty `m_check` lets everything through to it.
        if (m_check && !m_check(selectedFiles()))
            return;
        QFileDialog::accept();
    }

private:
    std::function<bool(const QStringList&)> m_check;
};

CFileDialog::CFileDialog(BOOL openFileDialog, LPCTSTR defExt, LPCTSTR fileName, DWORD flags,
    LPCTSTR filter, CWnd* parent)
    : CDialog(UINT(0), parent)
    , m_open(openFileDialog)
    , m_defExt(defExt ? defExt : "")
    , m_filter(filter ? filter : "")
    , m_fileName(fileName ? fileName : "")
{
    // `m_ofn` is public and read only when DoModal runs, so a caller can fill it in after
    // construction. A filter, default extension or non-empty file name set there takes precedence
    // over the one given here.
    m_ofn.Flags = flags | OFN_EXPLORER;
    m_ofn.hwndOwner = parent ? parent->GetSafeHwnd() : nullptr;
}

CFileDialog::~CFileDialog() = default;

void CFileDialog::OnInitDone()
{
}
void CFileDialog::OnFileNameChange()
{
}
void CFileDialog::OnFolderChange()
{
}
void CFileDialog::OnTypeChange()
{
}
BOOL CFileDialog::OnFileNameOK()
{
    return FALSE;
}

// Prepares a Qt dialog on the stack, adds the template's controls, runs it, and hands an accepted
// choice to Finish. `m_fileDialog` points at that local dialog only while it is in use, and the
// accessors use it to tell the current selection from the final choice.
int CFileDialog::DoModal()
{
    // A second call from a hook, while the dialog is already up, is turned away.
    if (m_fileDialog)
        return -1;
    // A copy, so changing `m_ofn.Flags` while the dialog is open has no effect on its checks.
    const DWORD flags = m_ofn.Flags;
    HostedFileDialog dialog(
        OwnerWidget(m_pParentWnd, m_ofn.hwndOwner), [this, flags](const QStringList& files) {
            // The program's message boxes ask, not Qt's.
            for (const QString& f : files) {
                const CString name = FromQString(QDir::toNativeSeparators(f));
                if (m_open && (flags & OFN_FILEMUSTEXIST) && !QFileInfo::exists(f)) {
                    AfxMessageBox(name + "\nFile not found.\nCheck the file name and try again.",
                        MB_OK | MB_ICONEXCLAMATION);
                    return false;
                }
                // Any answer but Yes keeps the dialog open, and No is the default button.
                if (!m_open && (flags & OFN_OVERWRITEPROMPT) && QFileInfo::exists(f)
                    && AfxMessageBox(name + " already exists.\nDo you want to replace it?",
                           MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2)
                        != IDYES)
                    return false;
            }
            // Set before the controls are read and OnFileNameOK runs, so that GetPathName, called
            // from there, gives the name about to be taken. Of several files it is the first.
            m_current = files.isEmpty() ? CString() : FromQString(files[0]);
            // The extra controls are read first; a refused value keeps the
            // dialog open, as does the program's own check.
            if (m_hWnd && !UpdateData(TRUE))
                return false;
            // The senses are opposite: OnFileNameOK returns TRUE to refuse, this check returns
            // true to accept.
            return !OnFileNameOK();
        });
    // The "fileNameEdit" field and the grid layout used for the extra controls exist only in Qt's
    // own dialog, not in a native one.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(m_open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(!m_open               ? QFileDialog::AnyFile
            : (flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                                             : QFileDialog::ExistingFile);
    // The check above already asks about replacing a file; without this Qt would ask as well.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setWindowTitle(m_ofn.lpstrTitle ? ToQString(m_ofn.lpstrTitle)
            : m_open                       ? QStringLiteral("Open")
                                           : QStringLiteral("Save As"));

    const QStringList filters
        = NameFilters(m_ofn.lpstrFilter ? BarFilter(m_ofn.lpstrFilter) : m_filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // Made signed before the subtraction so that 0 gives -1 rather than wrapping. With two
        // filters, 0 selects the first and 5 the second.
        const qsizetype index
            = std::clamp<qsizetype>(qsizetype(m_ofn.nFilterIndex) - 1, 0, filters.size() - 1);
        dialog.selectNameFilter(filters[index]);
    }
    // "*.jpg" and ".jpg" name the extension "jpg".
    QString suffix = ToQString(m_ofn.lpstrDefExt ? CString(m_ofn.lpstrDefExt) : m_defExt);
    // Takes off one leading "." or "*.". "*.*" is left as "*", which the next test rejects, so no
    // extension is added to typed names.
    suffix.remove(QRegularExpression(R"(^\*?\.)"));
    if (!suffix.isEmpty() && !suffix.contains(u'*'))
        dialog.setDefaultSuffix(suffix);

    const QString start
        = ToQString(m_ofn.lpstrFile && *m_ofn.lpstrFile ? CString(m_ofn.lpstrFile) : m_fileName);
    if (m_ofn.lpstrInitialDir && *m_ofn.lpstrInitialDir)
        dialog.setDirectory(ToQString(m_ofn.lpstrInitialDir));
    if (!start.isEmpty()) {
        const QFileInfo info(start);
        // Comes after the initial folder and so overrides it: "/d/a.tsy" opens "/d" and proposes
        // "a.tsy". A relative path is resolved against the working directory, not against
        // `lpstrInitialDir`.
        if (start.contains(u'/'))
            dialog.setDirectory(info.absolutePath());
        // A pattern such as "*.*" is no name to propose.
        if (!info.fileName().contains(u'*'))
            dialog.selectFile(info.fileName());
    }

    // The extra controls sit under the dialog's own, across its width.
    if ((flags & OFN_ENABLETEMPLATE) && (m_extra || m_ofn.lpTemplateName)) {
        // A template from SetTemplate comes first. Otherwise a pointer value below 0x10000 is a
        // resource number and must not be read as a string; anything else is a name.
        std::optional<DialogTemplate> t = m_extra ? m_extra
            : IS_INTRESOURCE(m_ofn.lpTemplateName)
            ? LoadDialogTemplate(UINT(reinterpret_cast<std::uintptr_t>(m_ofn.lpTemplateName)))
            : LoadDialogTemplate(m_ofn.lpTemplateName);
        if (!t)
            return -1;
        // Keeps the low 16 bits, which hold the dialog-specific styles, and replaces the general
        // window styles with WS_POPUP. A caption or frame would be out of place inside another
        // dialog.
        t->style = (t->style & 0xFFFF) | WS_POPUP;
        t->caption.Empty();
        if (!CreateIndirect(*t, nullptr))
            return -1;
        QWidget* extra = GetWidget();
        // Turns the separate window into a child of the Qt dialog. Changing the parent hides a
        // widget, hence the show() below.
        extra->setParent(&dialog, Qt::Widget);
        // Holds the template's size, which the layout could otherwise stretch or squeeze.
        extra->setFixedSize(extra->size());
        // rowCount() is the first row past those in use, so nothing already there is moved.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(extra, grid->rowCount(), 0, 1, grid->columnCount(), Qt::AlignLeft);
        extra->show();
    }

    // Must precede OnInitDone, which may call GetFileDialog. Clearing the old choice here means
    // that a cancelled dialog leaves GetPathName empty.
    m_fileDialog = &dialog;
    m_chosen.clear();
    m_current.Empty();
    {
        HandlerScope scope;
        OnInitDone();
    }
    // The hooks are connected only now, so the preparation above cannot trigger them and
    // OnInitDone comes first.
    QObject::connect(&dialog, &QFileDialog::currentChanged, [this](const QString& path) {
        HandlerScope scope;
        m_current = FromQString(path);
        OnFileNameChange();
    });
    QObject::connect(&dialog, &QFileDialog::directoryEntered, [this](const QString&) {
        HandlerScope scope;
        OnFolderChange();
    });
    QObject::connect(&dialog, &QFileDialog::filterSelected, [this](const QString&) {
        HandlerScope scope;
        OnTypeChange();
    });

    const int shown = dialog.exec();
    int result = IDCANCEL;
    if (shown == QDialog::Accepted) {
        std::vector<CString> chosen;
        for (const QString& f : dialog.selectedFiles())
            chosen.push_back(FromQString(QDir::toNativeSeparators(f)));
        // Back to the 1-based form: the second filter has index 1 and is stored as 2. A filter not
        // found gives -1, which is raised to 0 and stored as 1.
        m_ofn.nFilterIndex
            = DWORD(std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter())) + 1);
        Finish(chosen);
        // Finish leaves `m_chosen` empty when the choice does not fit the caller's buffer, and
        // that becomes -1.
        result = m_chosen.empty() ? -1 : IDOK;
    }
    // From here the accessors answer from `m_chosen` instead of `m_current`.
    m_fileDialog = nullptr;
    // The extra controls are now children of the local `dialog`, so their window is taken down
    // before that goes out of scope.
    if (m_hWnd)
        DestroyWindow();
    return result;
}

// Keeps the choice and writes it into the caller's buffer when there is one.
void CFileDialog::Finish(const std::vector<CString>& chosen)
{
    m_chosen.clear();
    if (chosen.empty())
        return;
    if (m_ofn.lpstrFile && m_ofn.nMaxFile > 0) {
        std::string out;
        if (chosen.size() == 1) {
            out = chosen[0].GetString();
            out.push_back('\0');
        } else {
            // "/d/a.tsy" and "/d/b.tsy" become "/d", "a.tsy" and "b.tsy", each with its NUL, and a
            // closing NUL: 16 bytes in all. A single file is stored as its full path and one NUL.
            out = FromQString(QFileInfo(ToQString(chosen[0])).absolutePath()).GetString();
            out.push_back('\0');
            for (const CString& c : chosen) {
                out += FromQString(QFileInfo(ToQString(c)).fileName()).GetString();
                out.push_back('\0');
            }
            out.push_back('\0');
        }
        // `out` already counts its NULs, so an exact fit is accepted. A choice that is too long
        // leaves the buffer untouched, never cut short.
        if (out.size() > m_ofn.nMaxFile)
            return;
        std::memcpy(m_ofn.lpstrFile, out.data(), out.size());
    }
    m_chosen = chosen;
}

CString CFileDialog::GetPathName() const
{
    if (m_fileDialog)
        return m_current;
    return m_chosen.empty() ? CString() : m_chosen[0];
}

CString CFileDialog::GetFileName() const
{
    return FromQString(QFileInfo(ToQString(GetPathName())).fileName());
}

CString CFileDialog::GetFileExt() const
{
    const QString name = ToQString(GetFileName());
    // Only the last dot counts: "a.tar.gz" has the extension "gz" and, in GetFileTitle, the title
    // "a.tar". A name without a dot has an empty extension and is its own title.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? CString() : FromQString(name.mid(dot + 1));
}

CString CFileDialog::GetFileTitle() const
{
    const QString name = ToQString(GetFileName());
    const qsizetype dot = name.lastIndexOf(u'.');
    return FromQString(dot < 0 ? name : name.left(dot));
}

CString CFileDialog::GetFolderPath() const
{
    if (m_fileDialog)
        return FromQString(m_fileDialog->directory().absolutePath());
    return FromQString(QFileInfo(ToQString(GetPathName())).absolutePath());
}

POSITION CFileDialog::GetStartPosition() const
{
    // A POSITION here is an index plus one, not a pointer, so that null can mean the end.
    return m_chosen.empty() ? nullptr : reinterpret_cast<POSITION>(std::uintptr_t(1));
}

CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    const std::size_t i = reinterpret_cast<std::uintptr_t>(pos);
    // Null or a position beyond the list gives an empty name and ends the walk.
    if (i == 0 || i > m_chosen.size()) {
        pos = nullptr;
        return {};
    }
    // With three files `pos` goes 1, 2, 3 and then null, the null being set as the third name is
    // returned.
    pos = i < m_chosen.size() ? reinterpret_cast<POSITION>(std::uintptr_t(i + 1)) : nullptr;
    return m_chosen[i - 1];
}

// ---------------------------------------------------------------------------

CFolderDialog::CFolderDialog(LPCTSTR title, LPCTSTR startFolder, CWnd* parent)
    : m_title(title ? title : "")
    , m_folder(startFolder ? startFolder : "")
    , m_parent(parent)
{
}

// `m_folder` is both the starting folder and the answer. Cancelling leaves it alone, so
// GetFolderPath then still gives the starting folder, and a later call opens at the last one
// chosen.
int CFolderDialog::DoModal()
{
    QFileDialog dialog(OwnerWidget(m_parent, nullptr));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setWindowTitle(
        m_title.IsEmpty() ? QStringLiteral("Choose a Folder") : ToQString(m_title));
    if (!m_folder.IsEmpty())
        dialog.setDirectory(ToQString(m_folder));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return IDCANCEL;
    m_folder = FromQString(QDir::toNativeSeparators(dialog.selectedFiles()[0]));
    return IDOK;
}

// ---------------------------------------------------------------------------

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent)
    : m_parent(parent)
{
    m_cc.rgbResult = initial;
    m_cc.Flags = flags;
}

int CColorDialog::DoModal()
{
    QColorDialog dialog(OwnerWidget(m_parent, m_cc.hwndOwner));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // Qt keeps one set of custom colours for the whole program, so the caller's are loaded into it
    // first. The loop stops at 16, the size of the caller's array, or sooner if Qt has fewer
    // places.
    if (m_cc.lpCustColors)
        for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i) {
            const COLORREF c = m_cc.lpCustColors[i];
            QColorDialog::setCustomColor(i, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    // Without CC_RGBINIT the initial colour is ignored and the dialog starts at black.
    const COLORREF start = (m_cc.Flags & CC_RGBINIT) ? m_cc.rgbResult : 0;
    dialog.setCurrentColor(QColor(GetRValue(start), GetGValue(start), GetBValue(start)));
    const bool ok = dialog.exec() == QDialog::Accepted;
    // Done before the result is looked at, so custom colours edited in a cancelled dialog are kept
    // too; `rgbResult` changes only on OK.
    if (m_cc.lpCustColors)
        for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i) {
            const QColor c = QColorDialog::customColor(i);
            m_cc.lpCustColors[i] = RGB(c.red(), c.green(), c.blue());
        }
    if (!ok)
        return IDCANCEL;
    const QColor c = dialog.selectedColor();
    m_cc.rgbResult = RGB(c.red(), c.green(), c.blue());
    return IDOK;
}
