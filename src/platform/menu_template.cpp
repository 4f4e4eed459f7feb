// Reading menu scripts.
#include "platform/menu_template.h"

#include "platform/resources.h"
#include "platform/script_lexer.h"

#include <string>

namespace {

constexpr const char* kFolder = ":/tessaly/menus";
constexpr const char* kSuffix = ".menu";
constexpr long kMaxId = 0xFFFF;

// Expects `word` already upper-cased, as the comparisons are exact. A pop-up takes only GRAYED and
// INACTIVE; for it CHECKED, RADIO and the break words fall through to the throw, like a misspelt
// option.
UINT itemFlag(const std::string& word, bool popup)
{
    if (word == "GRAYED")
        return MF_GRAYED;
    if (word == "INACTIVE")
        return MF_DISABLED;
    if (!popup) {
        if (word == "CHECKED")
            return MF_CHECKED;
        if (word == "MENUBREAK")
            return MF_MENUBREAK;
        if (word == "MENUBARBREAK")
            return MF_MENUBARBREAK;
        if (word == "RADIO")
            return MFT_RADIOCHECK;
    }
    throw script::Error { "unknown item option \"" + word + "\"" };
}

// Combines the option words from index `from` to the end of the line. They are ORed, so order and
// repeats make no difference: CHECKED GRAYED gives 0x8 | 0x1 = 0x9, and no options gives 0, which
// is MF_STRING.
UINT flags(const std::vector<script::Token>& tokens, std::size_t from, bool popup)
{
    UINT f = 0;
    for (std::size_t i = from; i < tokens.size(); ++i) {
        if (tokens[i].quoted)
            throw script::Error { "an item has one text" };
        f |= itemFlag(script::Upper(tokens[i].text), popup);
    }
    return f;
}

} // namespace

// Builds the tree in one pass, adding each item to the list on top of the `open` stack. Every
// syntax error is thrown as script::Error without a position; the handler at the end adds the line
// from `lineNo`.
std::optional<MenuTemplate> ParseMenuTemplate(
    std::string_view text, const CString& source, CString& error)
{
    MenuTemplate menu;
    int lineNo = 0;
    // The open pop-ups, innermost last; the menu itself is the first.
    std::vector<std::vector<MenuItemTemplate>*> open;
    // Runs parallel to `open`: both are pushed and popped together, so the top entry is the line
    // where the innermost open list began.
    std::vector<int> openedAt;
    bool haveMenu = false;
    try {
        for (std::string_view line : script::Lines(text)) {
            // Counted before blank lines are skipped, so messages give the line's true place in
            // the script, starting at 1.
            ++lineNo;
            const auto tokens = script::Tokenize(line);
            if (tokens.empty())
                continue;
            if (tokens[0].quoted)
                throw script::Error { "a line must start with a keyword" };
            const std::string keyword = script::Upper(tokens[0].text);
            if (!haveMenu) {
                if (keyword != "MENU")
                    throw script::Error { "the script must start with MENU id-or-name" };
                if (tokens.size() != 2 || tokens[1].quoted || tokens[1].text.empty())
                    throw script::Error { "write MENU id-or-name" };
                menu.name = CString(tokens[1].text);
                haveMenu = true;
                open.push_back(&menu.items);
                openedAt.push_back(lineNo);
                continue;
            }
            if (open.empty())
                throw script::Error { "text after the END of the menu" };
            if (keyword == "MENUITEM") {
                MenuItemTemplate item;
                item.line = lineNo;
                // Only the bare word makes a separator; in quotes it is an ordinary item text and
                // needs an id.
                if (tokens.size() == 2 && !tokens[1].quoted
                    && script::Upper(tokens[1].text) == "SEPARATOR") {
                    item.flags = MF_SEPARATOR;
                } else {
                    if (tokens.size() < 3 || !tokens[1].quoted)
                        throw script::Error { "write MENUITEM \"text\" id [options]" };
                    item.text = CString(tokens[1].text);
                    // The range starts at 1, so 0 stays the id of separators and pop-ups, which
                    // never set one.
                    item.id = UINT(script::Number(tokens[2], "the item id", 1, kMaxId));
                    item.flags = flags(tokens, 3, false);
                }
                open.back()->push_back(std::move(item));
            } else if (keyword == "POPUP") {
                if (tokens.size() < 2 || !tokens[1].quoted)
                    throw script::Error { "write POPUP \"text\" [options]" };
                MenuItemTemplate item;
                item.line = lineNo;
                item.text = CString(tokens[1].text);
                // A pop-up has no id, so its options start at token 2, not 3 as for MENUITEM.
                item.flags = MF_POPUP | flags(tokens, 2, true);
                open.back()->push_back(std::move(item));
                // The pointer stays good because items are added only to the innermost list. The
                // parent list cannot grow, and so move this pop-up, until END has taken the
                // pointer off the stack.
                open.push_back(&open.back()->back().items);
                openedAt.push_back(lineNo);
            } else if (keyword == "END") {
                if (tokens.size() != 1)
                    throw script::Error { "END stands alone" };
                // The bottom entry is the menu's own list, which no END closes, so it must stay on
                // the stack.
                if (open.size() == 1)
                    throw script::Error { "END without a POPUP" };
                open.pop_back();
                openedAt.pop_back();
            } else {
                throw script::Error { "unknown keyword \"" + tokens[0].text + "\"" };
            }
        }
        if (!haveMenu)
            throw script::Error { "no MENU line" };
        if (open.size() > 1) {
            lineNo = openedAt.back();
            throw script::Error { "this POPUP has no END" };
        }
    } catch (const script::Error& e) {
        // The partly built menu is dropped here; `error` is written only on this path.
        error = script::Message("Menu", source, lineNo, e.message);
        return std::nullopt;
    }
    return menu;
}

std::optional<MenuTemplate> LoadMenuTemplate(const char* name)
{
    return script::Load("Menu", kFolder, name, kSuffix, ParseMenuTemplate);
}

std::optional<MenuTemplate> LoadMenuTemplate(UINT id)
{
    // Numbered menus are found by their decimal name, so id 4369 loads the menu named "4369".
    return LoadMenuTemplate(std::to_string(id).c_str());
}

std::vector<CString> MenuTemplateNames()
{
    return script::ResourceNames(kFolder, kSuffix);
}
