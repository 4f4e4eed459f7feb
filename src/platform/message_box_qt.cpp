// Message boxes shown as QMessageBox, modal over the active window, and beeps
// through the desktop.
#include "platform/message_box_qt.h"

#include "platform/cstring_qt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include <algorithm>

namespace {

struct ButtonPair {
    int result;
    QMessageBox::StandardButton button;
};

// Read in both directions, by buttonFor and resultFor, so each result and each button may appear
// only once.
constexpr ButtonPair kButtons[] = {
    { IDOK, QMessageBox::Ok },
    { IDCANCEL, QMessageBox::Cancel },
    { IDABORT, QMessageBox::Abort },
    { IDRETRY, QMessageBox::Retry },
    { IDIGNORE, QMessageBox::Ignore },
    { IDYES, QMessageBox::Yes },
    { IDNO, QMessageBox::No },
};

QMessageBox::StandardButton buttonFor(int result)
{
    for (const ButtonPair& p : kButtons)
        if (p.result == result)
            return p.button;
    return QMessageBox::NoButton;
}

// Gives 0 for a button outside the table, which ShowMessage treats as no answer.
int resultFor(QMessageBox::StandardButton button)
{
    for (const ButtonPair& p : kButtons)
        if (p.button == button)
            return p.result;
    return 0;
}

// Masks out the other bits of `type` first, so the button set and default choice don't affect the
// icon.
QMessageBox::Icon iconFor(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

// Blocks until the box closes, then turns the clicked button back into its ID result.
int DesktopMessageHandler::ShowMessage(const CString& text, const CString& caption, UINT type)
{
    // Starts with no buttons, since the loop below adds them. With no active window the parent is
    // null and the box stands alone.
    QMessageBox box(iconFor(type), ToQString(caption), ToQString(text), QMessageBox::NoButton,
        QApplication::activeWindow());
    std::vector<int> results = MessageBoxButtons(type);
    for (int result : results)
        box.addButton(buttonFor(result));
    // Must follow the loop: QMessageBox can only make a button the default, or the escape button,
    // once it has been added.
    box.setDefaultButton(buttonFor(MessageBoxDefaultResult(type)));
    bool hasCancel = std::find(results.begin(), results.end(), IDCANCEL) != results.end();
    // Escape means Cancel, or OK when that is the only button.
    if (hasCancel || results.size() == 1)
        box.setEscapeButton(buttonFor(hasCancel ? IDCANCEL : results.front()));
    box.exec();
    int result = box.clickedButton() ? resultFor(box.standardButton(box.clickedButton())) : 0;
    // Without a recognised click the answer is Cancel if the box offers it, otherwise the default
    // button's result.
    if (result == 0)
        result = hasCancel ? IDCANCEL : MessageBoxDefaultResult(type);
    return result;
}

// The type is ignored, so every kind of beep sounds the same.
void DesktopMessageHandler::Beep(UINT)
{
    QApplication::beep();
}

void InstallQtMessageHandler()
{
    // Static because SetMessageHandler is given its address, which must stay valid after this
    // function returns.
    static DesktopMessageHandler handler;
    SetMessageHandler(&handler);
}
