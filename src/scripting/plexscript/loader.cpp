// Reading a program file into the line store: lines are trimmed and
// normalised, comments dropped, labels recorded with the index of the line
// that follows them, and the sections of program commands checked.
#include "scripting/plexscript/script_run_dlg.h"

#include "context/app_context.h"
#include "platform/cstring.h"

#include <cctype>
#include <filesystem>
#include <fstream>

namespace plexscript {

namespace {

// Has two roles: as the first byte it marks a compiled program, and anywhere else in the text
// readLine drops it.
constexpr unsigned char kCompiledMark = 26;
// More than the line store can hold even at its shortest lines.
constexpr std::size_t kMostProgramBytes = std::size_t(64) << 20;
constexpr UINT kMissingSection = 64003;
constexpr UINT kMissingOpenBrace = 64004;
constexpr UINT kParameterOutside = 64005;
constexpr UINT kBraceMisplaced = 64006;
constexpr UINT kMissingCloseBrace = 64359;

// A UTF-8 sequence is kept whole: its bytes never end a line nor count as
// blanks or quotes, and upper-casing leaves them alone.
int SequenceLength(unsigned char lead)
{
    // Bytes that cannot start a sequence, such as 0x80 to 0xC1 or 0xF5 and above, count as single
    // characters, so a scan always moves on by at least one byte.
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2)
        return 2;
    return 1;
}

// Works in place on the part from "from" up to "to". Outside quotes it upper-cases, turns tabs
// into blanks and cuts the text at an apostrophe. The quote state and the first colon are passed
// by reference, so they carry over when a line is handled in several parts.
void Normalize(std::string& text, std::size_t from, std::size_t to, bool& inString,
    std::size_t& firstColon, bool& hasColon)
{
    for (std::size_t i = from; i < to && i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int length = SequenceLength(c);
        if (length > 1) {
            i += std::size_t(length);
            continue;
        }
        if (c == '"') {
            inString = !inString;
        } else if (!inString) {
            if (c == '\t') {
                text[i] = ' ';
            } else if (c == '\'') {
                text.erase(i);
                return;
            } else if (c == ':') {
                // Only the first colon outside quotes is noted, since that is the one that can end
                // a label.
                if (!hasColon) {
                    hasColon = true;
                    firstColon = i;
                }
            } else {
                text[i] = char(std::toupper(c));
            }
        }
        ++i;
    }
}

} // namespace

void CScriptRunDlg::TrimLine(std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(0, first);
    // If only line end characters are left, the search finds nothing and npos + 1 wraps to 0, so
    // the whole text is erased as intended.
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
}

// Gives the position of the first colon outside quotes, or 0 for none. A colon at position 0 looks
// the same as none, which does no harm because a label needs a position of at least 2.
int CScriptRunDlg::NormalizeLine(std::string& text)
{
    bool inString = false;
    std::size_t colon = 0;
    bool hasColon = false;
    Normalize(text, 0, text.size(), inString, colon, hasColon);
    return hasColon ? int(colon) : 0;
}

// Keeps count of text blocks without allocating any: each line costs its length plus one, and a
// line that does not fit opens a new block. Text blocks and the blocks of numeric variables share
// the limit kBlockHandles, so many variables leave less room for lines. Returns 0 when either
// limit is reached.
int CScriptRunDlg::StoreProgramLine(const std::string& text)
{
    if (int(m_lines.size()) >= kMostLines)
        return 0;
    const int length = int(text.size()) + 1;
    if (m_textBlockUsed + length >= kTextBlockBytes - 1) {
        const int blocks = m_numericCapacity / kNumericBlockElements;
        if (kFixedBlocks + m_textBlocks + blocks >= kBlockHandles)
            return 0;
        ++m_textBlocks;
        m_textBlockUsed = 0;
    }
    m_textBlockUsed += length;
    // These four lists run in parallel by line index and must grow together. The caller adds the
    // matching entry to m_sourceLines once this succeeds.
    m_lines.push_back(text);
    m_lineCodes.push_back(-1);
    m_lineLengths.push_back(0);
    m_forms.emplace_back();
    return 1;
}

int CScriptRunDlg::LoadProgram(const std::string& path)
{
    // A program is a file: a device or a pipe named by a program's CHAIN
    // would never end.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return 0;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return 0;
    std::string bytes;
    char buffer[65536];
    // The last read usually falls short and fails, yet still delivers bytes; without the test of
    // gcount the tail of the file would be lost.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        bytes.append(buffer, std::size_t(file.gcount()));
        if (bytes.size() > kMostProgramBytes)
            break;
    }
    // Folder and name are set only after a successful load. A failed one keeps the earlier folder
    // and name, although the earlier lines may already be cleared.
    if (!LoadProgramBytes(bytes))
        return 0;
    // The program's folder (SYS$(36), "*" in names, relative CHAIN and RUN)
    // is known whoever loaded it.
    m_programFolder = std::filesystem::absolute(std::filesystem::path(path), error)
                          .parent_path()
                          .lexically_normal()
                          .string();
    m_programName = std::filesystem::path(path).filename().string();
    return 1;
}

int CScriptRunDlg::LoadProgramBytes(const std::string& fileBytes)
{
    // In run mode 2 the run state is kept, so symbols from before can still exist while the new
    // program loads.
    if (m_runMode != 2) {
        ResetRunState();
        m_textBlocks = 0;
    }
    m_gosubDepth = m_doDepth = m_ifDepth = m_forDepth = 0;
    m_lines.clear();
    m_lineCodes.clear();
    m_lineLengths.clear();
    m_forms.clear();
    m_sourceLines.clear();
    m_textBlocks = 0;
    // Marks the current block as full, so the first stored line opens a block and is counted.
    m_textBlockUsed = kTextBlockBytes;
    DropParsedForms();
    // Symbols numbered above this were created during this load, which is how a repeated label is
    // told from a symbol that existed before.
    const int symbolsBefore = m_symbolCount;

    std::string bytes = fileBytes;
    m_compiled = !bytes.empty() && static_cast<unsigned char>(bytes[0]) == kCompiledMark;
    if (m_compiled) {
        // Only the tool that wrote a compiled program knows its key.
        if (!m_hasScheme)
            return 0;
        // The key moves on by m_schemeStep for each byte and wraps at 256: with key 250 and step
        // 10 the bytes are combined with 250, 4, 14 and so on. The mark itself is not encoded, so
        // decoding starts at index 1.
        std::uint8_t key = m_schemeKey;
        for (std::size_t i = 1; i < bytes.size(); ++i) {
            bytes[i] = char(static_cast<std::uint8_t>(bytes[i]) ^ key);
            key = std::uint8_t(key + m_schemeStep);
        }
        bytes.erase(0, 1);
    }
    // Text in the code page of other systems comes in as UTF-8, whose
    // sequences stay whole below.
    if (!IsValidUtf8(bytes))
        bytes = DecodeFileText(bytes).GetString();

    // 0 is outside a section, 1 follows ">" and 2 follows "{". The accepted order is ">", "{", any
    // number of "<" lines, then "}", which leads back to 0.
    int section = 0;
    std::string line;
    std::size_t i = 0;
    int fileLine = 0;
    // Returns one line per call and keeps its place in i. CR, LF and CR LF each end one line.
    // Characters beyond kLineLimit are read but dropped, so an overlong line does not spill into
    // the next one.
    auto readLine = [&](std::string& out) {
        out.clear();
        while (i < bytes.size()) {
            const auto c = static_cast<unsigned char>(bytes[i++]);
            const int length = SequenceLength(c);
            if (length > 1) {
                // The index already stands behind the lead byte, hence the i - 1. The bounds test
                // covers a sequence cut off by the end of the text.
                for (int k = 0; k < length && i - 1 + std::size_t(k) < bytes.size(); ++k)
                    if (out.size() < std::size_t(kLineLimit))
                        out += bytes[i - 1 + std::size_t(k)];
                i += std::size_t(length - 1);
                continue;
            }
            if (c == '\r' || c == '\n') {
                if (c == '\r' && i < bytes.size() && bytes[i] == '\n')
                    ++i;
                return true;
            }
            if (c == kCompiledMark)
                continue;
            if (out.size() < std::size_t(kLineLimit))
                out += char(c);
        }
        // A last line without its line end is not part of the program.
        return false;
    };

    while (readLine(line)) {
        // Counted before blank and comment lines are skipped, so m_sourceLines holds line numbers
        // of the file, not of the store.
        ++fileLine;
        if (EscapePending())
            return 0;
        TrimLine(line);
        if (line.empty() || line[0] == '\'')
            continue;
        const char first = line[0];
        if (first == '>' || first == '<' || first == '{' || first == '}') {
            UINT failure = 0;
            if (first == '>') {
                if (section != 0)
                    failure = kMissingSection;
                section = 1;
            } else if (first == '{') {
                if (section != 1)
                    failure = kBraceMisplaced;
                section = 2;
            } else if (first == '<') {
                if (section != 2)
                    failure = kParameterOutside;
            } else {
                if (section != 2)
                    failure = kMissingOpenBrace;
                section = 0;
            }
            if (failure) {
                GetAppContext().SetCommandErrorId(failure);
                return 0;
            }
            bool inString = false;
            std::size_t colon = 0;
            bool hasColon = false;
            // In section lines only the text inside brackets is normalised: "move [x1] to [y1]"
            // becomes "move [X1] to [Y1]". A bracket that is not closed reaches to the end of the
            // line.
            for (std::size_t open = line.find('['); open != std::string::npos;
                 open = line.find('[', open + 1)) {
                const std::size_t close = line.find(']', open);
                Normalize(line, open + 1, close == std::string::npos ? line.size() : close,
                    inString, colon, hasColon);
                if (close == std::string::npos)
                    break;
            }
        } else {
            const int colon = NormalizeLine(line);
            // The colon's position equals the length of the name, so a label has at least two
            // characters. "X:" is not one and stays an ordinary line.
            bool isLabel = colon >= 2;
            for (int k = 1; isLabel && k < colon; ++k)
                if (!(GetCharClass(static_cast<unsigned char>(line[std::size_t(k)])) & 0x0F))
                    isLabel = false;
            if (isLabel) {
                if (colon > 7) {
                    // Shown as the load ends, not only as a beep: the
                    // program then stops before its first line.
                    RaiseError(-55);
                    continue;
                }
                // The colon stays part of the name, so the label LOOP: is looked up under another
                // name than a variable LOOP.
                const std::string name = line.substr(0, std::size_t(colon) + 1);
                const int known = LookupSymbol(name);
                if (known > symbolsBefore) {
                    RaiseError(-54);
                    return 0;
                }
                const int symbol = FindSymbol(name, 1);
                if (symbol <= 0)
                    return 0;
                // The label's value is the index the next stored line will get: after two stored
                // lines it is 2. A statement behind the label on the same line is stored at just
                // that index; otherwise the next line that is kept takes it.
                SetNumericVar(symbol, 0, double(m_lines.size()));
                line.erase(0, std::size_t(colon) + 1);
                TrimLine(line);
                if (line.empty() || line[0] == '\'')
                    continue;
            }
        }
        if (!StoreProgramLine(line)) {
            RaiseError(-49);
            return 0;
        }
        m_sourceLines.push_back(fileLine);
    }
    if (section == 1) {
        GetAppContext().SetCommandErrorId(kMissingSection);
        return 0;
    }
    if (section == 2) {
        GetAppContext().SetCommandErrorId(kMissingCloseBrace);
        return 0;
    }
    m_nextLine = 0;
    // A kInvalid that is already set is left in place, so a successful end of the load does not
    // wipe it out.
    if (m_resultKind != kInvalid)
        m_resultKind = 0;
    return 1;
}

} // namespace plexscript
