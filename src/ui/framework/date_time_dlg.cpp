// The "Date and Time" dialog.
#include "ui/framework/date_time_dlg.h"

#include "platform/cstring_qt.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

CDateTimeDlg::CDateTimeDlg(CWnd* parent)
    : CDialog(IDD, parent)
{
    // A double click on a line is the same as OK.
    OnNotification(IDC_FORMAT_LIST, LBN_DBLCLK, [this] { OnOK(); });
}

void CDateTimeDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_FORMAT_LIST, m_formatList);
    DDX_LBString(dx, IDC_FORMAT_LIST, m_chosenText);
}

BOOL CDateTimeDlg::OnInitDialog()
{
    // The base call must come first: m_formatList starts null and is set only by the exchange in
    // DoDataExchange.
    CDialog::OnInitDialog();
    if (!m_formatList)
        return TRUE;
    // The clock is read once, so every line shows the same instant.
    const auto now = QDateTime::currentMSecsSinceEpoch();
    for (const CString& line : FormatDateTimeLines(LocaleDateTimeFormats(), now))
        m_formatList->AddString(line);
    // The first line starts selected, so OK without a click still yields a text.
    m_formatList->SetCurSel(0);
    return TRUE;
}

namespace {

// The locale's short date with the century written out, as a second short
// form ("M/d/yy" gives "M/d/yyyy").
QString withFullYear(QString format)
{
    // "yyyy" is tested first because it also contains "yy": "dd.MM.yyyy" would otherwise grow to
    // eight letters.
    if (format.contains(QLatin1String("yyyy")) || !format.contains(QLatin1String("yy")))
        return format;
    return format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
}

} // namespace

DateTimeFormats LocaleDateTimeFormats()
{
    const QLocale locale;
    DateTimeFormats f;
    // Entries may coincide, for instance when the short format already has a four-digit year;
    // FormatDateTimeLines drops the repeats. The last format is fixed, whatever the locale.
    for (const QString& s : { locale.dateFormat(QLocale::ShortFormat),
             withFullYear(locale.dateFormat(QLocale::ShortFormat)),
             locale.dateFormat(QLocale::NarrowFormat), QStringLiteral("yyyy-MM-dd") })
        f.shortDates.push_back(FromQString(s));
    f.longDates.push_back(FromQString(locale.dateFormat(QLocale::LongFormat)));
    for (const QString& s :
        { locale.timeFormat(QLocale::LongFormat), locale.timeFormat(QLocale::ShortFormat) })
        f.times.push_back(FromQString(s));
    return f;
}

std::vector<CString> FormatDateTimeLines(const DateTimeFormats& formats, std::int64_t when)
{
    const QLocale locale;
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(when);
    std::vector<CString> lines;
    auto add = [&](const std::vector<CString>& list) {
        for (const CString& format : list) {
            CString text = FromQString(locale.toString(time, ToQString(format)));
            // Duplicates are judged by the finished text, not the format: on 12 November 2025
            // "M/d/yyyy" and "MM/dd/yyyy" both give 11/12/2025 and make one line, while on 3 May
            // 2025 they make two. The number of lines can therefore change with the date.
            if (std::find(lines.begin(), lines.end(), text) == lines.end())
                lines.push_back(std::move(text));
        }
    };
    add(formats.shortDates);
    add(formats.longDates);
    add(formats.times);
    return lines;
}
