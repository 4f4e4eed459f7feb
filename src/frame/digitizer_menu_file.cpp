// Digitizer menu files: the writer and the bounded reader.
#include "frame/digitizer_menu_file.h"

#include <QFile>
#include <QSaveFile>

#include <charconv>
#include <cstdio>
#include <string_view>

namespace {

// A line's reader: literal texts and integers in turn, nothing left over.
class LineReader {
public:
    explicit LineReader(std::string_view line)
        : m_rest(line)
    {
    }
    bool Expect(std::string_view text)
    {
        if (m_rest.substr(0, text.size()) != text)
            return false;
        m_rest.remove_prefix(text.size());
        return true;
    }
    bool Number(LONG* value)
    {
        int v = 0;
        const auto [end, error] = std::from_chars(m_rest.data(), m_rest.data() + m_rest.size(), v);
        if (error != std::errc())
            return false;
        m_rest.remove_prefix(std::size_t(end - m_rest.data()));
        *value = LONG(v);
        return true;
    }
    // One word up to the end of the line.
    bool Word(std::string* word)
    {
        const std::size_t end = m_rest.find_first_of(" \t");
        *word = std::string(m_rest.substr(0, end));
        m_rest.remove_prefix(word->size());
        return !word->empty();
    }
    bool AtEnd()
    {
        while (!m_rest.empty() && (m_rest.back() == ' ' || m_rest.back() == '\t'))
            m_rest.remove_suffix(1);
        return m_rest.empty();
    }

private:
    std::string_view m_rest;
};

std::vector<std::string_view> SplitLines(const std::string& text)
{
    std::vector<std::string_view> lines;
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    // Blank lines at the end are no part of the menu.
    while (!lines.empty() && LineReader(lines.back()).AtEnd())
        lines.pop_back();
    return lines;
}

BOOL Refuse(CString* why, const char* format, std::size_t line)
{
    if (why)
        why->Format(format, int(line));
    return FALSE;
}

} // namespace

std::string FormatDigitizerMenu(const DigitizerMenuLayout& menu)
{
    std::string text;
    char line[400];
    int used = 0;
    for (const DigitizerMenuItem& item : menu.items)
        used += item.used ? 1 : 0;
    std::snprintf(line, sizeof line, "In %d, %d, %d, %d\n", int(menu.inOrgX), int(menu.inOrgY),
        int(menu.inExtX), int(menu.inExtY));
    text += line;
    std::snprintf(line, sizeof line, "m_itemCount %d\n", used);
    text += line;
    std::snprintf(line, sizeof line, "m_refPoint x %d, y %d\n", int(menu.refX), int(menu.refY));
    text += line;
    for (const DigitizerMenuItem& item : menu.items) {
        if (!item.used)
            continue;
        std::snprintf(line, sizeof line,
            "m_itemList.m_bound top %d, left %d, bottom %d, right %d\n", int(item.top),
            int(item.left), int(item.bottom), int(item.right));
        text += line;
        text += "m_itemList.m_command " + item.command + "\n";
    }
    return text;
}

BOOL ParseDigitizerMenu(const std::string& text, DigitizerMenuLayout* menu, CString* why)
{
    const std::vector<std::string_view> lines = SplitLines(text);
    DigitizerMenuLayout read;
    LONG count = 0;
    if (lines.size() < 3)
        return Refuse(
            why, "the file ends at line %d before the menu's area and items", lines.size() + 1);
    {
        LineReader r(lines[0]);
        if (!(r.Expect("In ") && r.Number(&read.inOrgX) && r.Expect(", ") && r.Number(&read.inOrgY)
                && r.Expect(", ") && r.Number(&read.inExtX) && r.Expect(", ")
                && r.Number(&read.inExtY) && r.AtEnd()))
            return Refuse(why, "line %d is not the menu's area", 1);
        if (read.inExtX <= 0 || read.inExtY <= 0)
            return Refuse(why, "line %d gives the menu no area", 1);
    }
    {
        LineReader r(lines[1]);
        if (!(r.Expect("m_itemCount ") && r.Number(&count) && r.AtEnd()) || count < 0)
            return Refuse(why, "line %d is not the count of items", 2);
    }
    {
        LineReader r(lines[2]);
        if (!(r.Expect("m_refPoint x ") && r.Number(&read.refX) && r.Expect(", y ")
                && r.Number(&read.refY) && r.AtEnd()))
            return Refuse(why, "line %d is not the reference point", 3);
    }
    // Two lines an item: the count must be what the file holds.
    const std::size_t held = (lines.size() - 3) / 2;
    if (std::size_t(count) != held || (lines.size() - 3) % 2 != 0) {
        if (why)
            why->Format("the file announces %d items but holds %d", int(count), int(held));
        return FALSE;
    }
    read.items.reserve(held);
    for (std::size_t i = 0; i < held; ++i) {
        const std::size_t at = 3 + 2 * i;
        DigitizerMenuItem item;
        LineReader bound(lines[at]);
        if (!(bound.Expect("m_itemList.m_bound top ") && bound.Number(&item.top)
                && bound.Expect(", left ") && bound.Number(&item.left) && bound.Expect(", bottom ")
                && bound.Number(&item.bottom) && bound.Expect(", right ")
                && bound.Number(&item.right) && bound.AtEnd()))
            return Refuse(why, "line %d is not an item's area", at + 1);
        LineReader command(lines[at + 1]);
        if (!(command.Expect("m_itemList.m_command ") && command.Word(&item.command)
                && command.AtEnd()))
            return Refuse(why, "line %d is not an item's command name", at + 2);
        if (item.command.size() > kDigitizerCommandMost)
            return Refuse(why, "the command name on line %d is longer than 255 characters", at + 2);
        read.items.push_back(std::move(item));
    }
    *menu = std::move(read);
    return TRUE;
}

BOOL WriteDigitizerMenuFile(const CString& path, const DigitizerMenuLayout& menu, CString* why)
{
    QSaveFile file(QString::fromUtf8(path.GetString()));
    const std::string text = FormatDigitizerMenu(menu);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit()) {
        if (why)
            *why = file.errorString().toUtf8().constData();
        return FALSE;
    }
    return TRUE;
}

BOOL ReadDigitizerMenuFile(const CString& path, DigitizerMenuLayout* menu, CString* why)
{
    QFile file(QString::fromUtf8(path.GetString()));
    if (!file.open(QIODevice::ReadOnly)) {
        if (why)
            *why = file.errorString().toUtf8().constData();
        return FALSE;
    }
    const QByteArray bytes = file.read(qint64(kDigitizerFileMost) + 1);
    if (std::size_t(bytes.size()) > kDigitizerFileMost) {
        if (why)
            *why = "the file is too large for a digitizer menu";
        return FALSE;
    }
    return ParseDigitizerMenu(std::string(bytes.constData(), std::size_t(bytes.size())), menu, why);
}
