// Mail: drawings handed to the user's mail program as the attachments of one
// new message. Each drawing is saved as it is now, without changing its own
// path or modified state, into a private temporary folder under the name it
// is sent by; the desktop's mail tool (xdg-email) gets the files as an
// argument list, no shell reads them, and the folder goes once the tool has
// ended, or when the program does.
#include "app/krd_app.h"

#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "platform/cstring_qt.h"
#include "platform/doc_template.h"
#include "platform/resources.h"
#include "platform/win_app.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr UINT kNoMailString = 64311;
constexpr UINT kSendFailedString = 64313;
// Messages are told with the main frame's modal flag set around them.
void Tell(const CString& text)
{
    CFrameContext& frame = GetFrameContext();
    const BOOL modal = frame.SetModalActive(TRUE);
    AfxMessageBox(text, MB_OK);
    frame.SetModalActive(modal);
}

// The name a drawing goes by: its file's name, or "Doc%d.tsy" numbered in
// the order the unsaved ones are met.
CString SentName(const CKrdDoc& drawing, int* unsaved)
{
    const QString path = ToQString(drawing.GetPathName());
    if (!path.isEmpty())
        return FromQString(QFileInfo(path).fileName());
    CString name;
    name.Format("Doc%d.tsy", ++*unsaved);
    return name;
}

} // namespace

QString CKrdApp::MailTool()
{
    return QStandardPaths::findExecutable("xdg-email");
}

BOOL CKrdApp::SendDrawingsByMail(const std::vector<CKrdDoc*>& drawings)
{
    const QString tool = MailTool();
    if (tool.isEmpty()) {
        Tell(LoadStringOr(
            kNoMailString, "The Send DLL cannot be loaded. Check your Mail installation"));
        return FALSE;
    }
    if (drawings.empty())
        return FALSE;
    // Readable by the user alone (QTemporaryDir makes it so).
    auto folder = std::make_shared<QTemporaryDir>(QDir::tempPath() + "/tessaly-mail-XXXXXX");
    if (!folder->isValid()) {
        Tell(LoadStringOr(
            66, "System resource low.\nPlease close other applications then try again."));
        return FALSE;
    }
    QStringList arguments { "--utf8" };
    int unsaved = 0;
    int number = 0;
    for (CKrdDoc* drawing : drawings) {
        // A folder of its own for each, so that two drawings of one name
        // both go under it.
        const QString place = folder->filePath(QString::number(++number));
        const QString path = place + "/" + ToQString(SentName(*drawing, &unsaved));
        // A drawing that cannot be saved has said why: nothing is sent,
        // and the folder goes with what it holds.
        if (!QDir().mkpath(place) || !drawing->SaveMailCopy(FromQString(path)))
            return FALSE;
        arguments << "--attach" << path;
    }
    auto* process = new QProcess;
    process->setProgram(tool);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The folder lives as long as the mail tool may read it.
    QObject::connect(process, &QProcess::finished, process,
        [process, folder](int code, QProcess::ExitStatus status) {
            process->deleteLater();
            folder->remove();
            if (status != QProcess::NormalExit || code != 0) {
                CString format;
                if (LoadString(kSendFailedString, format)) {
                    CString text;
                    text.Format(format, status == QProcess::NormalExit ? code : -1);
                    Tell(text);
                }
            }
        });
    QObject::connect(process, &QProcess::errorOccurred, process,
        [process, folder](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            process->deleteLater();
            folder->remove();
            Tell(LoadStringOr(
                kNoMailString, "The Send DLL cannot be loaded. Check your Mail installation"));
        });
    m_mailFolders.push_back(folder);
    process->start();
    return TRUE;
}

void CKrdApp::OnSendAllDocuments()
{
    CKrdDoc* current = GetCurrentDocument();
    if (!current || !current->GetDocTemplate())
        return;
    std::vector<CKrdDoc*> drawings;
    CDocTemplate* drawingTemplate = current->GetDocTemplate();
    POSITION pos = drawingTemplate->GetFirstDocPosition();
    while (pos)
        if (auto* drawing = dynamic_cast<CKrdDoc*>(drawingTemplate->GetNextDoc(pos)))
            drawings.push_back(drawing);
    SendDrawingsByMail(drawings);
}

void CKrdApp::OnUpdateSendMail(CCmdUI* ui)
{
    ui->Enable(GetCurrentDocument() != nullptr && !MailTool().isEmpty());
}
