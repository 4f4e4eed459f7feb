// The run's stores: symbols, the numeric store in blocks of 1,000 elements,
// string slots and the string handles behind them.
#include "scripting/plexscript/script_run_dlg.h"

#include "platform/sys_colors.h"
#include "scripting/plexscript/script_output_dlg.h"

#include <algorithm>

namespace plexscript {

namespace {

// The constructor makes one entry more than this, since handle 0 means no string.
constexpr int kFirstStringHandles = 100;
constexpr int kMostStringHandles = 64000;
constexpr int kStringHandleGrowth = 10;

bool IsLabelName(const std::string& name)
{
    // Labels share the symbol table with variables; the colon in the name is the only thing that
    // tells them apart.
    return name.find(':') != std::string::npos;
}

} // namespace

// Both tables get their size before ResetRunState walks them. The extra symbol entry is index 0,
// which stays unused so that 0 can mean no symbol.
CScriptRunDlg::CScriptRunDlg(CKrdDoc* document)
{
    SetDocument(document);
    m_symbols.resize(kMostSymbols + 1);
    m_handles.resize(kFirstStringHandles + 1);
    m_textColor = GetSysColor(COLOR_WINDOWTEXT);
    m_backColor = GetSysColor(COLOR_WINDOW);
    ResetRunState();
}

// Defined where CScriptOutputDlg is a complete type, which the unique_ptr to the output window
// needs to delete it.
CScriptRunDlg::~CScriptRunDlg()
{
    SetDocument(nullptr);
    CloseAllFiles();
    CloseOutputWindow();
}

// "AB" against "ABC" gives -1. The casts matter where char is signed: without them a byte such as
// 0xE4 would sort before the letters.
int CScriptRunDlg::CompareCountedStrings(const std::string& a, const std::string& b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

void CScriptRunDlg::AppendCountedString(std::string& to, const std::string& text)
{
    // The test also guards the unsigned subtraction below. With 250 bytes present and 10 to add, 5
    // are taken.
    if (to.size() >= std::size_t(kLineLimit))
        return;
    to.append(text, 0, std::size_t(kLineLimit) - to.size());
}

// The classes are bit sets: 0x20 marks every printable byte, 1, 2 and 4 mark small letters,
// capitals and digits, 0x10 marks the four signs '$', '_', '#' and '.', and 0x08 only the first
// two. Control bytes and those above 0x7F have no class.
int CScriptRunDlg::GetCharClass(unsigned char byte)
{
    if (byte >= 'a' && byte <= 'z')
        return 0x21;
    if (byte >= 'A' && byte <= 'Z')
        return 0x22;
    if (byte >= '0' && byte <= '9')
        return 0x24;
    if (byte == '$' || byte == '_')
        return 0x38;
    if (byte == '#' || byte == '.')
        return 0x30;
    if (byte >= 0x20 && byte <= 0x7F)
        return 0x20;
    return 0;
}

std::string CScriptRunDlg::GetSymbolName(int symbol) const
{
    if (symbol < 1 || symbol > m_symbolCount)
        return {};
    return m_symbols[std::size_t(symbol)].name;
}

// Only looks: unlike FindSymbol it neither creates the symbol nor changes m_lastSymbol.
int CScriptRunDlg::LookupSymbol(const std::string& name) const
{
    const std::string key = name.substr(0, 8);
    for (int i = 1; i <= m_symbolCount; ++i)
        if (m_symbols[std::size_t(i)].name == key)
            return i;
    return -1;
}

// Finds a symbol or creates it at its first use. Only 8 bytes of a name count, so COUNTER12 and
// COUNTER1 are the same variable. The symbol found last is tried first, which spares the walk when
// a name repeats.
int CScriptRunDlg::FindSymbol(const std::string& fullName, int kind)
{
    const std::string name = fullName.substr(0, 8);
    if (m_lastSymbol > 0 && m_lastSymbol <= m_symbolCount
        && m_symbols[std::size_t(m_lastSymbol)].name == name)
        return m_lastSymbol;
    for (int i = 1; i <= m_symbolCount; ++i) {
        if (m_symbols[std::size_t(i)].name == name) {
            m_lastSymbol = i;
            return i;
        }
    }
    if (m_symbolCount >= kMostSymbols) {
        m_resultKind = kInvalid;
        RaiseError(37);
        return 0;
    }
    const int index = ++m_symbolCount;
    Symbol& symbol = m_symbols[std::size_t(index)];
    symbol.name = name;
    // Every symbol takes a numeric element, string variables too. The bases therefore rise with
    // the symbol numbers, and ElementOf uses the next symbol's base as the end of an array.
    symbol.numericBase = m_nextNumeric++;
    symbol.stringBase = -1;
    m_lastSymbol = index;
    if (kind == 2) {
        symbol.stringBase = m_nextStringSlot++;
        // A slot number past the last is still stored; StringSlot raises error 69 when the
        // variable is used.
        if (symbol.stringBase <= kMostStringSlots) {
            FreeString(m_slots[std::size_t(symbol.stringBase)]);
            m_slots[std::size_t(symbol.stringBase)] = 0;
        }
    }
    // Kind 0 is left unset because ClearVariables stores the label's saved value right after.
    if (kind != 0 && kind != 2)
        SetNumericVar(index, 0, 0.0);
    return index;
}

// Turns symbol and subscript into an index of the numeric store. An array at base 3 with count 10
// owns elements 3 to 13, so subscript 10 passes and 11 reaches 14, the next base, and raises error
// 26. The result 0 means failure, as elements start at 1.
int CScriptRunDlg::ElementOf(int symbol, int subscript)
{
    if (symbol < 1 || symbol > m_symbolCount) {
        RaiseError(26);
        return 0;
    }
    const int base = m_symbols[std::size_t(symbol)].numericBase;
    if (subscript == 0)
        return base;
    const int next
        = symbol < m_symbolCount ? m_symbols[std::size_t(symbol + 1)].numericBase : m_nextNumeric;
    // In a wider type: a subscript near the end of the integers overflows
    // nothing.
    if (subscript < 0 || static_cast<long long>(base) + subscript >= next) {
        RaiseError(26);
        return 0;
    }
    return base + subscript;
}

// Grows in steps of 1,000 until the element fits: element 1500 in an empty store takes the
// capacity to 1000, then 2000. The last step is cut to 32760, which still covers the highest
// element allowed.
bool CScriptRunDlg::EnsureCapacity(int element)
{
    if (element > kMostNumericElements) {
        RaiseError(48);
        return false;
    }
    while (element >= m_numericCapacity) {
        // A clear keeps the blocks it had: the capacity counts them again.
        const int blocks = m_numericCapacity / kNumericBlockElements;
        // Numeric blocks share their limit of 100 with the fixed blocks and the blocks of program
        // text, so a long program leaves less room for arrays.
        if (m_numericCapacity >= kNumericCapacityLimit || blocks >= kNumericBlocks
            || kFixedBlocks + m_textBlocks + blocks >= kBlockHandles) {
            RaiseError(48);
            return false;
        }
        const int from = m_numericCapacity;
        m_numericCapacity
            = std::min(m_numericCapacity + kNumericBlockElements, kNumericCapacityLimit);
        // After a clear the vector may be longer than the capacity, so it is enlarged only if
        // needed, but the reclaimed range is zeroed in either case.
        if (m_numeric.size() < std::size_t(m_numericCapacity))
            m_numeric.resize(std::size_t(m_numericCapacity), 0.0);
        std::fill(m_numeric.begin() + from, m_numeric.begin() + m_numericCapacity, 0.0);
    }
    return true;
}

void CScriptRunDlg::SetNumericVar(int symbol, int subscript, double value)
{
    const int element = ElementOf(symbol, subscript);
    // The helper that failed has raised the error already; the value is just dropped.
    if (element <= 0 || !EnsureCapacity(element))
        return;
    m_numeric[std::size_t(element)] = value;
}

double CScriptRunDlg::GetNumericVar(int symbol, int subscript)
{
    const int element = ElementOf(symbol, subscript);
    if (element <= 0)
        return 0.0;
    // An element of an empty store, or beyond what was stored, reads as 0:
    // a clear keeps the blocks, so their old values must not show through.
    if (element >= m_numericCapacity)
        return 0.0;
    return m_numeric[std::size_t(element)];
}

// Subscripts 0 and 1 name the same slot: with base 5 they both give 5, and subscript 2 gives 6.
// Numeric arrays differ, there 0 and 1 are separate elements.
int CScriptRunDlg::StringSlot(int symbol, int subscript)
{
    if (symbol < 1 || symbol > m_symbolCount || subscript < 0) {
        RaiseError(26);
        return 0;
    }
    const int base = m_symbols[std::size_t(symbol)].stringBase;
    // A symbol created as numeric has -1 here and cannot be used as a string.
    if (base < 1) {
        RaiseError(26);
        return 0;
    }
    const long long slot = subscript <= 1 ? base : static_cast<long long>(base) + subscript - 1;
    if (slot > kMostStringSlots) {
        RaiseError(69);
        return 0;
    }
    return int(slot);
}

// Takes the lowest free handle and never the last entry. With 101 entries and 1 to 99 taken, the
// store grows to 111, the text gets handle 101, and the next search finds 100. A result of 0 means
// the store is full.
int CScriptRunDlg::NewString(const std::string& text)
{
    std::size_t handle = 1;
    while (handle < m_handles.size() - 1 && m_handles[handle])
        ++handle;
    if (handle >= m_handles.size() - 1) {
        if (m_handles.size() > std::size_t(kMostStringHandles))
            return 0;
        handle = m_handles.size();
        m_handles.resize(m_handles.size() + kStringHandleGrowth);
    }
    m_handles[handle] = std::make_unique<std::string>(text.substr(0, kLineLimit));
    return int(handle);
}

void CScriptRunDlg::FreeString(int handle)
{
    if (handle > 0 && std::size_t(handle) < m_handles.size())
        m_handles[std::size_t(handle)].reset();
}

void CScriptRunDlg::SetStringVar(int symbol, int subscript, const std::string& value)
{
    const int slot = StringSlot(symbol, subscript);
    if (slot <= 0)
        return;
    // The old text is freed first, so its handle can serve the new one. If NewString returns 0,
    // the variable reads as empty.
    FreeString(m_slots[std::size_t(slot)]);
    m_slots[std::size_t(slot)] = NewString(value);
}

std::string CScriptRunDlg::GetStringVar(int symbol, int subscript)
{
    const int slot = StringSlot(symbol, subscript);
    if (slot <= 0)
        return {};
    const int handle = m_slots[std::size_t(slot)];
    if (handle <= 0 || std::size_t(handle) >= m_handles.size() || !m_handles[std::size_t(handle)])
        return {};
    // Returns a copy, so the caller's text outlives a later change of the variable.
    return *m_handles[std::size_t(handle)];
}

void CScriptRunDlg::DimVariable(int symbol, int count, int kind)
{
    // A negative count would move the next free element back over the
    // variables already there.
    if (count < 0) {
        RaiseError(26);
        return;
    }
    if (kind == 2) {
        // The whole array must fit the slots before any is taken; the sum
        // in a wider type overflows nothing.
        const int first = m_symbols[std::size_t(symbol)].stringBase;
        if (first >= 1 && static_cast<long long>(first) + count - 1 > kMostStringSlots) {
            RaiseError(69);
            return;
        }
        // The symbol got its first slot when it was created, so only count - 1 more are reserved:
        // 5 strings from slot 2 take 2 to 6 and the next free slot is 7.
        if (count > 1)
            m_nextStringSlot += count - 1;
        for (int i = 0; i <= count && !m_stop; ++i) {
            const int base = m_symbols[std::size_t(symbol)].stringBase;
            const int slot = i <= 1 ? base : base + i - 1;
            if (slot < 1)
                break;
            if (slot > kMostStringSlots) {
                RaiseError(69);
                break;
            }
            FreeString(m_slots[std::size_t(slot)]);
            m_slots[std::size_t(slot)] = 0;
        }
        return;
    }
    const int base = m_symbols[std::size_t(symbol)].numericBase;
    if (static_cast<long long>(base) + count > kMostNumericElements) {
        RaiseError(48);
        return;
    }
    // Numeric arrays take count elements besides the one the symbol has, so subscripts run from 0
    // to count; hence the count + 1 elements zeroed below.
    m_nextNumeric += count;
    if (!EnsureCapacity(base + count))
        return;
    std::fill(m_numeric.begin() + base, m_numeric.begin() + base + count + 1, 0.0);
}

void CScriptRunDlg::ResetRunState()
{
    for (int& slot : m_slots)
        slot = 0;
    for (auto& handle : m_handles)
        handle.reset();
    for (auto& symbol : m_symbols)
        symbol.stringBase = -1;
    m_symbolCount = 0;
    m_nextNumeric = 1;
    m_nextStringSlot = 1;
    m_onErrorLine = 0;
    m_resumeLine = 0;
    m_lastError = 0;
    m_inHandler = 0;
    m_stop = 0;
    // Capacity 0 makes old values unreadable without giving the memory back; EnsureCapacity zeroes
    // each block when it is counted again.
    m_numericCapacity = 0;
    m_precision = 3;
    m_lastSymbol = 0;
    DropParsedForms();
}

// Forgets variables, strings and the error state but, unlike ResetRunState, leaves the precision
// as it is. On request the labels survive with their values, though their symbol numbers may
// change.
void CScriptRunDlg::ClearVariables(bool keepLabels)
{
    std::vector<std::pair<std::string, double>> labels;
    // Saved before the count and the capacity drop to 0, after which GetNumericVar could no longer
    // reach them.
    if (keepLabels) {
        for (int i = 1; i <= m_symbolCount; ++i)
            if (IsLabelName(m_symbols[std::size_t(i)].name))
                labels.emplace_back(m_symbols[std::size_t(i)].name, GetNumericVar(i, 0));
    }
    for (auto& handle : m_handles)
        handle.reset();
    for (int& slot : m_slots)
        slot = 0;
    m_inHandler = 0;
    m_stop = 0;
    m_lastError = 0;
    m_resumeLine = 0;
    m_onErrorLine = 0;
    m_numericCapacity = 0;
    m_symbolCount = 0;
    m_nextNumeric = 1;
    m_nextStringSlot = 1;
    m_lastSymbol = 0;
    // Must come after the symbols are gone and before labels are created again: a kept token could
    // otherwise name a symbol number that now belongs to a label.
    DropParsedForms();
    for (const auto& [name, value] : labels) {
        const int index = FindSymbol(name, 0);
        if (index > 0)
            SetNumericVar(index, 0, value);
    }
}

// Line forms hold pointers into the token cache, which dangle once it is cleared. The new
// generation number marks every form stored earlier as stale.
void CScriptRunDlg::DropParsedForms()
{
    m_tokenCache.clear();
    ++m_formGeneration;
}

// Keeps the labels but gives them -1, which is no index of a program line.
void CScriptRunDlg::ResetLabels()
{
    for (int i = 1; i <= m_symbolCount; ++i)
        if (IsLabelName(m_symbols[std::size_t(i)].name))
            SetNumericVar(i, 0, -1.0);
}

} // namespace plexscript
