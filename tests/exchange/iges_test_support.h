// Helpers of the IGES tests: a file cut into its 80-column lines by section,
// and IGES files written by hand, line by line, with the columns filled in.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace iges_test {

struct Line {
    std::string data; // columns 1-72
    char section = ' ';
    int sequence = 0;
    std::string text; // all 80 columns
};

// The lines of a file written with CR LF; `ok` false when a line is not 80
// columns or does not end in CR LF.
inline std::vector<Line> SplitLines(const std::string& bytes, bool* ok)
{
    std::vector<Line> lines;
    *ok = !bytes.empty();
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            *ok = false;
            break;
        }
        Line line;
        line.text = bytes.substr(at, end - at);
        if (line.text.size() != 80 || line.text.find('\n') != std::string::npos)
            *ok = false;
        if (line.text.size() >= 80) {
            line.data = line.text.substr(0, 72);
            line.section = line.text[72];
            line.sequence = std::stoi(line.text.substr(73, 7));
        }
        lines.push_back(line);
        at = end + 2;
    }
    return lines;
}

inline std::vector<Line> Section(const std::vector<Line>& lines, char section)
{
    std::vector<Line> out;
    for (const auto& line : lines)
        if (line.section == section)
            out.push_back(line);
    return out;
}

// The data of a parameter record's lines (columns 1-64, blanks at the end
// taken off), in order.
inline std::string Trimmed(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// Builds an IGES file: directory entries and their parameter records in
// the fixed columns, the Terminate line counting them.
class FileBuilder {
public:
    // One entity; returns its DE pointer. `parameters` is cut into lines of
    // 64 columns at the given breaks ('\n' in the text starts a new line).
    int Add(int type, const std::string& parameters, int form = 0, int level = 0, int matrix = 0,
        int color = 0)
    {
        const int de = int(m_directory.size()) + 1;
        std::vector<std::string> lines;
        std::string current;
        for (const char c : parameters) {
            if (c == '\n' || current.size() == 64) {
                lines.push_back(current);
                current.clear();
                if (c == '\n')
                    continue;
            }
            current += c;
        }
        if (!current.empty())
            lines.push_back(current);
        const int pointer = m_parameterCount + 1;
        char buffer[200];
        std::snprintf(buffer, sizeof buffer, "%8d%8d%8d%8d%8d%8d%8d%8d%8sD%7d", type, pointer, 0, 1,
            level, 0, matrix, 0, "00000000", de);
        m_directory.push_back(buffer);
        std::snprintf(buffer, sizeof buffer, "%8d%8d%8d%8d%8d%8s%8s%8s%8dD%7d", type, 0, color,
            int(lines.size()), form, "", "", "", 0, de + 1);
        m_directory.push_back(buffer);
        for (const auto& line : lines) {
            ++m_parameterCount;
            std::snprintf(
                buffer, sizeof buffer, "%-64s%8dP%7d", line.c_str(), de, m_parameterCount);
            m_parameters.push_back(buffer);
        }
        return de;
    }
    // The whole file with the line end given.
    std::string Text(const char* end = "\r\n") const
    {
        std::string out;
        char buffer[200];
        std::snprintf(buffer, sizeof buffer, "%-72sS%7d", "TEST", 1);
        out += std::string(buffer) + end;
        std::snprintf(buffer, sizeof buffer, "%-72sG%7d", "1H,,1H;;", 1);
        out += std::string(buffer) + end;
        for (const auto& line : m_directory)
            out += line + end;
        for (const auto& line : m_parameters)
            out += line + end;
        std::snprintf(buffer, sizeof buffer, "S%7dG%7dD%7dP%7d", 1, 1, int(m_directory.size()),
            m_parameterCount);
        char terminate[300];
        std::snprintf(terminate, sizeof terminate, "%-72sT%7d", buffer, 1);
        out += std::string(terminate) + end;
        return out;
    }

private:
    std::vector<std::string> m_directory;
    std::vector<std::string> m_parameters;
    int m_parameterCount = 0;
};

} // namespace iges_test
