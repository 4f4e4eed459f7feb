// The "Date and Time" dialog: the current date and time in each format the
// user's locale offers, one line per distinct text; OK returns the line
// chosen.
#pragma once

#include "platform/ddx.h"
#include "platform/dialog.h"

#include <cstdint>
#include <vector>

class CDateTimeDlg : public CDialog {
public:
    static constexpr UINT IDD = 189;
    static constexpr int IDC_FORMAT_LIST = 1018;

    explicit CDateTimeDlg(CWnd* parent = nullptr);

    CListBox* m_formatList = nullptr; // control 1018
    CString m_chosenText; // the selected line, after OK

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
};

// Date and time formats in the order the dialog lists their results.
struct DateTimeFormats {
    std::vector<CString> shortDates;
    std::vector<CString> longDates;
    std::vector<CString> times;
};

// The formats of the user's locale (Qt's format letters).
DateTimeFormats LocaleDateTimeFormats();
// `when` (milliseconds since the epoch, shown in local time) in each format,
// short dates first, then long dates, then times, each text once.
std::vector<CString> FormatDateTimeLines(const DateTimeFormats& formats, std::int64_t when);
