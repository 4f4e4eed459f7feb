// The string table and the one gate through which every message box and beep
// passes. The gate's handler is replaceable: the program installs one that
// shows real message boxes, tests install one that records what was asked.
#pragma once

#include "platform/cstring.h"

#include <deque>
#include <vector>

// Looks up string `id` of the string table (resources/strings.txt). FALSE and
// an empty `out` when there is no such string.
BOOL LoadString(UINT id, CString& out);
// String `id`, or `fallback` when the table has no text for it (a trimmed
// table still shows the built-in wording).
CString LoadStringOr(UINT id, const char* fallback);
// Adds the strings of `text`, written like resources/strings.txt, to the
// table; they replace strings with the same id. Malformed lines are skipped.
void AddStringTableText(const char* text);

constexpr UINT AFX_IDS_APP_TITLE = 0xE000;

// Message box types: buttons, icon and default button, or-ed together.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_TYPEMASK = 0xF;

constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0xF0;

constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFMASK = 0xF00;

// What a message box returns: the button chosen.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The buttons of a box type, as results in the order shown; an unknown type
// gets the OK button.
std::vector<int> MessageBoxButtons(UINT type);
// The button chosen by the type's MB_DEFBUTTONn, or the first one when the
// box has fewer buttons.
int MessageBoxDefaultResult(UINT type);

class MessageHandler {
public:
    virtual ~MessageHandler() = default;
    // Returns the result of the button chosen (IDOK...).
    virtual int ShowMessage(const CString& text, const CString& caption, UINT type) = 0;
    virtual void Beep(UINT type) = 0;
};

// Installs `handler` (null: the built-in one, which writes to stderr and
// answers with the default button) and returns the one it replaces.
MessageHandler* SetMessageHandler(MessageHandler* handler);

// The caption is the program name. No help is offered, so the help ids are
// accepted and ignored.
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);
// The text is string `stringId` of the string table.
int AfxMessageBox(UINT stringId, UINT type = MB_OK, UINT helpId = UINT(-1));
// A null caption shows as "Error".
int MessageBox(const char* text, const char* caption, UINT type);
BOOL MessageBeep(UINT type);

// For tests: keeps every request and answers from a queue of scripted
// answers, then with the box's default button once the queue is empty.
class RecordingMessageHandler : public MessageHandler {
public:
    struct Request {
        CString text;
        CString caption;
        UINT type = 0;
    };

    int ShowMessage(const CString& text, const CString& caption, UINT type) override;
    void Beep(UINT type) override;

    void QueueAnswer(int result) { m_answers.push_back(result); }
    const std::vector<Request>& requests() const { return m_requests; }
    const std::vector<UINT>& beeps() const { return m_beeps; }

private:
    std::deque<int> m_answers;
    std::vector<Request> m_requests;
    std::vector<UINT> m_beeps;
};
