// The Insert Hyperlink dialog's addresses.
#include "text/hyperlink_address.h"

#include "entities/entity.h"
#include "platform/cstring_qt.h"
#include "platform/profile.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <algorithm>

// Keeps a list of used addresses in the profile and turns a typed or file-held address into the
// form the caller stores. Loading and saving build the same section name and key names, so what
// one writes the other finds. Loading appends to the caller's list, while saving replaces the
// whole section. Promoting puts an address in front, so the entries cut at the limit are those
// promoted longest ago.
CString HyperlinkHistorySection()
{
    CString section;
    section.Format("%s:%d", "DlgCtrlID", int(kHyperlinkTemplate));
    return section;
}

std::vector<CString>& HyperlinkHistory()
{
    static std::vector<CString> history;
    return history;
}

void LoadHyperlinkHistory(std::vector<CString>& history)
{
    const CString section = HyperlinkHistorySection();
    for (int i = 1; i <= kMostHyperlinkAddresses; ++i) {
        CString key;
        key.Format("String%d", i);
        const CString value = GetProfileString(section, key, "");
        if (!value.IsEmpty())
            history.push_back(value);
    }
}

void SaveHyperlinkHistory(const std::vector<CString>& history)
{
    const CString section = HyperlinkHistorySection();
    // A null key removes the whole section, so keys from a longer, earlier list do not survive.
    WriteProfileString(section, nullptr, nullptr);
    const int count = std::min(int(history.size()), kMostHyperlinkAddresses);
    for (int i = 1; i <= count; ++i) {
        // Skipping leaves a gap: A, empty, C is stored as String1 and String3, and loading closes
        // the gap.
        if (history[std::size_t(i - 1)].IsEmpty())
            continue;
        CString key;
        key.Format("String%d", i);
        WriteProfileString(section, key, history[std::size_t(i - 1)]);
    }
}

void PromoteAddress(std::vector<CString>& list, const CString& address)
{
    // Copied before the erase, so `address` may refer to an element of `list`.
    CString wanted = address;
    wanted.Trim();
    list.erase(std::remove_if(list.begin(), list.end(),
                   [&wanted](CString entry) { return entry.Trim() == wanted; }),
        list.end());
    list.insert(list.begin(), wanted);
}

int NormalizeAddress(CString& address)
{
    QString text = ToQString(address).trimmed();
    // mid(1) keeps the slash, so the result is an absolute path and goes on into the next test.
    if (text.startsWith("~/"))
        text = QDir::homePath() + text.mid(1);
    if (text.startsWith('/')) {
        address = FromQString(QUrl::fromLocalFile(QDir::cleanPath(text)).toString());
        return 1;
    }
    return NormalizeHyperlink(address);
}

CString ReadShortcutAddress(const char* path)
{
    QFile file(QString::fromUtf8(path ? path : ""));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // True from the start, so a URL key ahead of any section header counts too.
    bool inShortcut = true;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith('[')) {
            inShortcut = line.compare("[InternetShortcut]", Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inShortcut || equals < 0)
            continue;
        // Only the first equals sign splits the line: "URL=a?b=c" gives "a?b=c". The first match
        // wins.
        if (line.left(equals).trimmed().compare("URL", Qt::CaseInsensitive) == 0)
            return FromQString(line.mid(equals + 1).trimmed());
    }
    return {};
}
