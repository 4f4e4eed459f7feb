// Dialog data exchange and validation.
#include "platform/ddx.h"

#include "platform/resources.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Never returns, because dx->Fail() ends in a throw. Callers rely on that: they write no return
// after a refusal, and the assignments that follow run only for accepted input. The message box
// comes first, so Fail() moves the focus after the user has dismissed it.
void refuse(CDataExchange* dx, UINT id, const char* fallback, const std::vector<CString>& args)
{
    const CString text = AfxFormatStrings(LoadStringOr(id, fallback), args);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    dx->Fail();
}

bool onlySpace(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return *p == '\0';
}

// A whole number with optional surrounding blanks and nothing else.
bool parseLong(const CString& text, long& out)
{
    const char* s = text.GetString();
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so a stale ERANGE from an earlier call
    // would refuse a good number.
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    // end == s means no digits were found, which covers an empty field. "12 " passes, "12abc"
    // fails on the leftover text, and out stays untouched on failure.
    if (end == s || errno == ERANGE || !onlySpace(end))
        return false;
    out = v;
    return true;
}

// A number with a decimal point whatever the user's locale (the fields are
// filled the same way), optional surrounding blanks and nothing else.
bool parseDouble(const CString& text, double& out)
{
    const char* s = text.GetString();
    const char* const end = s + text.GetLength();
    // from_chars, unlike strtol, does not skip leading blanks.
    while (s < end && (*s == ' ' || *s == '\t'))
        ++s;
    // from_chars takes a minus sign but no plus.
    if (s < end && *s == '+' && !(s + 1 < end && s[1] == '-'))
        ++s;
    double v = 0;
    const auto [next, error] = std::from_chars(s, end, v);
    // from_chars also accepts words such as "inf" and "nan", so the isfinite test is what keeps
    // them out of the caller's value.
    if (error != std::errc() || !std::isfinite(v) || !onlySpace(next))
        return false;
    out = v;
    return true;
}

// "%.*g" in the C locale.
CString formatReal(double v, int digits)
{
    char buffer[64];
    const auto [next, error]
        = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, digits);
    if (error != std::errc())
        return CString("0");
    // to_chars writes no terminating null, so the length has to be passed explicitly.
    return CString(buffer, int(next - buffer));
}

CString formatLong(long v)
{
    CString s;
    s.Format("%ld", v);
    return s;
}

// The text of an edit, or sets it.
CString editText(CDataExchange* dx, int id)
{
    CString text;
    if (CWnd* edit = dx->PrepareEditCtrl(id))
        edit->GetWindowText(text);
    return text;
}

void setEditText(CDataExchange* dx, int id, const CString& text)
{
    if (CWnd* edit = dx->PrepareEditCtrl(id)) {
        CString old;
        edit->GetWindowText(old);
        // Rewriting the same text would send a needless change notification.
        if (old != text)
            edit->SetWindowText(text);
    }
}

// Loads or saves a whole number, with lo and hi as the limits of the caller's real type. Text that
// does not parse and a number outside the limits get the same message. For an int field,
// 3000000000 is refused either way: by ERANGE where long has 32 bits, by hi where it has 64.
void exchangeLong(CDataExchange* dx, int id, long& value, long lo, long hi)
{
    if (!dx->m_bSaveAndValidate) {
        setEditText(dx, id, formatLong(value));
        return;
    }
    const CString text = editText(dx, id);
    long v = 0;
    if (!parseLong(text, v) || v < lo || v > hi)
        refuse(dx, AFX_IDP_PARSE_INT, "Please enter an integer.", {});
    // Reached only after every check has passed, so a refused entry leaves the caller's variable
    // as it was.
    value = v;
}

// digits matters only when loading, where it limits the significant digits shown; saving parses
// whatever the field holds. With 6 digits, 1.23456789 is displayed as 1.23457, and that shorter
// text is what a later save reads.
void exchangeReal(CDataExchange* dx, int id, double& value, int digits)
{
    if (!dx->m_bSaveAndValidate) {
        setEditText(dx, id, formatReal(value, digits));
        return;
    }
    double v = 0;
    if (!parseDouble(editText(dx, id), v))
        refuse(dx, AFX_IDP_PARSE_REAL, "Please enter a number.", {});
    value = v;
}

// Checks only when saving; both bounds are inclusive. real selects the number format and the
// message. With bounds 1 and 10, a value of 12 gives "Please enter an integer between 1 and 10."
// if the fallback text is used. The integer refusal at the end is not reached for reals, since the
// first refuse throws.
template <class T> void checkRange(CDataExchange* dx, T value, T lo, T hi, bool real, int digits)
{
    if (!dx->m_bSaveAndValidate || (value >= lo && value <= hi))
        return;
    const CString a = real ? formatReal(double(lo), digits) : formatLong(long(lo));
    const CString b = real ? formatReal(double(hi), digits) : formatLong(long(hi));
    if (real)
        refuse(dx, AFX_IDP_PARSE_REAL_RANGE, "Please enter a number between %1 and %2.", { a, b });
    refuse(dx, AFX_IDP_PARSE_INT_RANGE, "Please enter an integer between %1 and %2.", { a, b });
}

// UINT bounds do not fit a long on every platform's printf; print them alone.
void checkRangeUInt(CDataExchange* dx, UINT value, UINT lo, UINT hi)
{
    if (!dx->m_bSaveAndValidate || (value >= lo && value <= hi))
        return;
    CString a, b;
    a.Format("%u", lo);
    b.Format("%u", hi);
    refuse(dx, AFX_IDP_PARSE_INT_RANGE, "Please enter an integer between %1 and %2.", { a, b });
}

// A list or combo box's exchange of its selected text.
template <class Box>
void exchangeListString(CDataExchange* dx, int id, CString& value,
    int (Box::*find)(int, LPCTSTR) const, int (Box::*getText)(int, CString&) const)
{
    auto* box = dynamic_cast<Box*>(dx->PrepareCtrl(id));
    if (!box)
        return;
    if (dx->m_bSaveAndValidate) {
        const int sel = box->GetCurSel();
        if (sel < 0)
            value.Empty();
        else
            (box->*getText)(sel, value);
        return;
    }
    // An empty value clears the selection without searching. A search that finds nothing also
    // yields -1, so it clears the selection too.
    box->SetCurSel(value.IsEmpty() ? -1 : (box->*find)(-1, value));
}

} // namespace

// Replaces %1 to %9 with the matching argument in a single pass, so a % inside an inserted
// argument is not expanded again. Only one digit is read: "%12" becomes the first argument
// followed by "2". A placeholder with no argument is copied as it stands, and a null format gives
// an empty string.
CString AfxFormatStrings(const char* format, const std::vector<CString>& args)
{
    CString out;
    for (const char* p = format ? format : ""; *p; ++p) {
        if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
            const std::size_t n = std::size_t(p[1] - '1');
            if (n < args.size()) {
                out += args[n];
                // Steps over the digit; the loop's own increment then moves past it, so both
                // characters of the placeholder are consumed.
                ++p;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

CDataExchange::CDataExchange(CDialog* dialog, BOOL saveAndValidate)
    : CDataExchange(dialog, dialog ? dialog->GetTemplate() : nullptr, saveAndValidate)
{
}

CDataExchange::CDataExchange(CWnd* wnd, const DialogTemplate* dialogTemplate, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate)
    , m_pDlgWnd(wnd)
    , m_pTemplate(dialogTemplate)
{
}

CWnd* CDataExchange::PrepareCtrl(int id)
{
    // Recorded even if the control does not exist. Fail() and DDV_MaxChars find their control
    // through this id, so a DDV call must come right after the DDX call for the same field.
    m_idLastControl = id;
    m_bEditLastControl = FALSE;
    return m_pDlgWnd->GetDlgItem(id);
}

CWnd* CDataExchange::PrepareEditCtrl(int id)
{
    CWnd* control = PrepareCtrl(id);
    // Has to follow PrepareCtrl, which resets the flag.
    m_bEditLastControl = TRUE;
    return control;
}

// Throws in both directions, but moves the focus only when saving. For an edit prepared through
// PrepareEditCtrl it also selects the whole text, so that typing replaces the refused entry.
void CDataExchange::Fail()
{
    if (m_bSaveAndValidate) {
        if (CWnd* control = m_pDlgWnd->GetDlgItem(m_idLastControl)) {
            control->SetFocus();
            if (m_bEditLastControl)
                control->SendMessage(EM_SETSEL, 0, -1);
        }
    }
    throw DataExchangeFailure {};
}

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    if (dx->m_bSaveAndValidate)
        value = editText(dx, id);
    else
        setEditText(dx, id, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    long v = value;
    // exchangeLong throws on a refusal, so the narrowing below sees only values that fit an int.
    exchangeLong(dx, id, v, INT_MIN, INT_MAX);
    value = int(v);
}

void DDX_Text(CDataExchange* dx, int id, UINT& value)
{
    long v = long(value);
    exchangeLong(dx, id, v, 0, long(UINT_MAX));
    value = UINT(v);
}

void DDX_Text(CDataExchange* dx, int id, long& value)
{
    exchangeLong(dx, id, value, LONG_MIN, LONG_MAX);
}

void DDX_Text(CDataExchange* dx, int id, double& value)
{
    exchangeReal(dx, id, value, DBL_DIG);
}

void DDX_Text(CDataExchange* dx, int id, float& value)
{
    double v = value;
    exchangeReal(dx, id, v, FLT_DIG);
    // The text was parsed as a double, so "1e39" gets this far although FLT_MAX is about 3.4e38.
    // The test must precede the conversion to float, which is undefined for a value out of range.
    if (dx->m_bSaveAndValidate && std::fabs(v) > FLT_MAX)
        refuse(dx, AFX_IDP_PARSE_REAL, "Please enter a number.", {});
    value = float(v);
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    auto* button = dynamic_cast<CButton*>(dx->PrepareCtrl(id));
    if (!button)
        return;
    if (dx->m_bSaveAndValidate)
        value = button->GetCheck();
    else
        button->SetCheck(value);
}

// Maps a radio group to the zero-based position of its checked button, -1 meaning none. id must
// name the first button of the group. If that control or the template is absent, value is left
// alone.
void DDX_Radio(CDataExchange* dx, int id, int& value)
{
    if (!dx->PrepareCtrl(id))
        return;
    const DialogTemplate* t = dx->m_pTemplate;
    if (!t)
        return;
    // The group: this button and the radio buttons after it in the template
    // up to the next WS_GROUP.
    std::vector<CButton*> group;
    // The template supplies the order of the controls, which decides both who belongs to the group
    // and each button's index.
    auto start = std::find_if(t->controls.begin(), t->controls.end(),
        [&](const DialogControlTemplate& c) { return c.id == id; });
    for (auto it = start; it != t->controls.end(); ++it) {
        auto* b = dynamic_cast<CButton*>(dx->m_pDlgWnd->GetDlgItem(it->id));
        // The first button normally carries WS_GROUP itself, so the style ends the group only on
        // later controls. Anything that is not a radio button ends it too, including a label
        // placed between two of them.
        if (!b || (it != start && (b->GetStyle() & WS_GROUP)))
            break;
        const DWORD type = b->GetStyle() & BS_TYPEMASK;
        if (type != BS_RADIOBUTTON && type != BS_AUTORADIOBUTTON)
            break;
        group.push_back(b);
    }
    if (dx->m_bSaveAndValidate) {
        // Stays -1 if nothing is checked. With three buttons and the last one checked, value
        // becomes 2.
        value = -1;
        for (std::size_t i = 0; i < group.size(); ++i)
            if (group[i]->GetCheck() == BST_CHECKED)
                value = int(i);
        return;
    }
    for (std::size_t i = 0; i < group.size(); ++i)
        group[i]->SetCheck(int(i) == value ? BST_CHECKED : BST_UNCHECKED);
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index)
{
    auto* list = dynamic_cast<CListBox*>(dx->PrepareCtrl(id));
    if (!list)
        return;
    if (dx->m_bSaveAndValidate)
        index = list->GetCurSel();
    else
        list->SetCurSel(index);
}

void DDX_LBString(CDataExchange* dx, int id, CString& value)
{
    exchangeListString<CListBox>(dx, id, value, &CListBox::FindString, &CListBox::GetText);
}

void DDX_LBStringExact(CDataExchange* dx, int id, CString& value)
{
    exchangeListString<CListBox>(dx, id, value, &CListBox::FindStringExact, &CListBox::GetText);
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index)
{
    auto* combo = dynamic_cast<CComboBox*>(dx->PrepareCtrl(id));
    if (!combo)
        return;
    if (dx->m_bSaveAndValidate)
        index = combo->GetCurSel();
    else
        combo->SetCurSel(index);
}

namespace {

// Differs from the list box exchange in that a combo with an edit part may hold text that is not
// in its list. Such text is read from the window itself; a CBS_DROPDOWNLIST combo can only give
// its selected item.
void exchangeComboString(CDataExchange* dx, int id, CString& value, bool exact)
{
    auto* combo = dynamic_cast<CComboBox*>(dx->PrepareCtrl(id));
    if (!combo)
        return;
    const bool editable = (combo->GetStyle() & CBS_TYPEMASK) != CBS_DROPDOWNLIST;
    if (dx->m_bSaveAndValidate) {
        if (editable) {
            combo->GetWindowText(value);
        } else {
            const int sel = combo->GetCurSel();
            if (sel < 0)
                value.Empty();
            else
                combo->GetLBText(sel, value);
        }
        return;
    }
    // The prefix search can settle on a longer item: "Re" selects "Red", and the next save then
    // stores "Red".
    const int found = exact ? combo->FindStringExact(-1, value) : combo->FindString(-1, value);
    // Must come before SetWindowText, because clearing the selection with -1 also clears the edit
    // part.
    combo->SetCurSel(found);
    if (found < 0 && editable)
        combo->SetWindowText(value);
}

} // namespace

void DDX_CBString(CDataExchange* dx, int id, CString& value)
{
    exchangeComboString(dx, id, value, false);
}

void DDX_CBStringExact(CDataExchange* dx, int id, CString& value)
{
    exchangeComboString(dx, id, value, true);
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minVal, int maxVal)
{
    checkRange<long>(dx, value, minVal, maxVal, false, 0);
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minVal, UINT maxVal)
{
    checkRangeUInt(dx, value, minVal, maxVal);
}

void DDV_MinMaxLong(CDataExchange* dx, long value, long minVal, long maxVal)
{
    checkRange<long>(dx, value, minVal, maxVal, false, 0);
}

void DDV_MinMaxDouble(CDataExchange* dx, const double& value, double minVal, double maxVal)
{
    checkRange<double>(dx, value, minVal, maxVal, true, DBL_DIG);
}

void DDV_MinMaxFloat(CDataExchange* dx, const float& value, float minVal, float maxVal)
{
    // Value and bounds are widened to double alike, so a value equal to a bound still passes.
    // FLT_DIG keeps the message readable: 0.1f prints as 0.1, where DBL_DIG would give
    // 0.100000001490116.
    checkRange<double>(dx, value, minVal, maxVal, true, FLT_DIG);
}

// Works in both directions: loading limits what can be typed into the last prepared control, if it
// is a CEdit, and saving checks the length. Exactly count characters are accepted, so with count 5
// a sixth is refused.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int count)
{
    if (!dx->m_bSaveAndValidate) {
        if (auto* edit = dynamic_cast<CEdit*>(dx->m_pDlgWnd->GetDlgItem(dx->m_idLastControl)))
            edit->LimitText(count);
        return;
    }
    if (value.GetLength() > count) {
        CString n;
        n.Format("%d", count);
        refuse(dx, AFX_IDP_PARSE_STRING_SIZE, "Please enter no more than %1 characters.", { n });
    }
}
