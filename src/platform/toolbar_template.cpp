// Reading tool-bar scripts.
#include "platform/toolbar_template.h"

#include "platform/resources.h"
#include "platform/script_lexer.h"

#include <QFile>

namespace {

// Turns a line-based script into a ToolBarTemplate. LoadToolBarTemplate hands the resource folder,
// the suffix and ParseToolBarTemplate to the shared script loader; the parser takes one line at a
// time, header first, and reports a failure through a thrown script::Error that it catches itself.
// Image names are stored unchecked; ToolBarImagePath tests later whether the picture exists.
constexpr const char* kFolder = ":/tessaly/toolbars";
constexpr const char* kSuffix = ".bar";

} // namespace

std::optional<ToolBarTemplate> ParseToolBarTemplate(
    std::string_view text, const CString& source, CString& error)
{
    ToolBarTemplate bar;
    // Declared outside the try so that the handler can name the line reached. Blank lines count
    // too, as the increment comes before the empty test.
    int lineNo = 0;
    bool haveHeader = false;
    try {
        for (std::string_view line : script::Lines(text)) {
            ++lineNo;
            const auto tokens = script::Tokenize(line);
            if (tokens.empty())
                continue;
            if (tokens[0].quoted)
                throw script::Error { "a line must start with a keyword" };
            const std::string keyword = script::Upper(tokens[0].text);
            // The first line with tokens must be the header. A second TOOLBAR line matches no
            // later branch and ends as an unknown keyword.
            if (!haveHeader) {
                if (keyword != "TOOLBAR" || tokens.size() != 2 || tokens[1].quoted)
                    throw script::Error { "the script must start with TOOLBAR id-or-name" };
                bar.name = CString(tokens[1].text);
                haveHeader = true;
            } else if (keyword == "BUTTON") {
                if (tokens.size() != 3)
                    throw script::Error { "write BUTTON command-id image" };
                ToolBarButtonTemplate b;
                b.line = lineNo;
                // The range starts at 1 because id 0 marks a separator in the button list.
                b.id = UINT(script::Number(tokens[1], "the command id", 1, 0xFFFF));
                b.image = CString(tokens[2].text);
                if (b.image.IsEmpty())
                    throw script::Error { "the image name is empty" };
                bar.buttons.push_back(std::move(b));
            } else if (keyword == "SEPARATOR") {
                if (tokens.size() != 1)
                    throw script::Error { "SEPARATOR stands alone" };
                bar.buttons.push_back({ 0, CString(), lineNo });
            } else {
                throw script::Error { "unknown keyword \"" + tokens[0].text + "\"" };
            }
        }
        // Reached after the loop, so the message carries the number of the last line read.
        if (!haveHeader)
            throw script::Error { "no TOOLBAR line" };
    } catch (const script::Error& e) {
        error = script::Message("Tool bar", source, lineNo, e.message);
        return std::nullopt;
    }
    return bar;
}

std::optional<ToolBarTemplate> LoadToolBarTemplate(const char* name)
{
    return script::Load("Tool bar", kFolder, name, kSuffix, ParseToolBarTemplate);
}

std::vector<CString> ToolBarTemplateNames()
{
    return script::ResourceNames(kFolder, kSuffix);
}

CString ToolBarImagePath(const CString& image)
{
    CString path;
    path.Format("%s/images/%s.png", kFolder, image.GetString());
    return QFile::exists(QString::fromUtf8(path.GetString())) ? path : CString();
}
