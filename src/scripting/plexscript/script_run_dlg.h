// The Plexscript run: one object holds a loaded program, its variables,
// labels and strings, the block bookkeeping of IF, FOR, DO and GOSUB, and the
// run control that posts program commands to the main frame and goes on
// when they have ended. At most one exists; the application keeps it.
//
// Strings of the language are at most 255 bytes (the counted strings of the
// original file formats); std::string carries them here, cut at 255.
#pragma once

#include "document/program_points.h"
#include "platform/types.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CKrdDoc;
struct CPoint3D;

namespace plexscript {

// The prompt line's notice of a program or executable a program on the bus
// had started: "Running <name> for another program".
std::string RunningForAnotherProgram(const std::string& name);

class CScriptOutputDlg;

// Result codes of a line.
enum LineResult : int {
    kGoOn = 1,
    kCommandPosted = 2,
    kProgramEnds = 3,
    kErrorRaised = 4,
    kPauseUntilActive = 5,
    kPauseUntilResumed = 6,
    kRunGoesOn = 7,
};

// Result kinds of an evaluation.
enum ResultKind : int {
    kNumber = 0,
    kString = 1,
    kJoined = 3,
    kInvalid = 27,
};

// Evaluation modes.
enum EvalMode : int {
    kSingleValue = 0,
    kReferenceList = 1,
    kValueList = 2,
    kDimensionList = 3,
};

constexpr int kMostLines = 4096;
constexpr int kMostSymbols = 300;
constexpr int kMostTokens = 40;
constexpr int kMostTexts = 12;
constexpr int kMostStringSlots = 300;
constexpr int kMostNumericElements = 32700;
constexpr int kNumericCapacityLimit = 32760;
constexpr int kNumericBlockElements = 1000;
constexpr int kBlockHandles = 100;
constexpr int kFixedBlocks = 3;
constexpr int kNumericBlocks = 50;
constexpr int kTextBlockBytes = 4096;
constexpr int kMostNesting = 8;
constexpr int kLineLimit = 255;
constexpr int kErrorMessageBase = 50000;
constexpr int kFileSlots = 4;
constexpr int kMostInputTargets = 29;
constexpr int kMostProgramPoints = ProgramPointList::kMostPoints;
constexpr int kInputAnswerLimit = 80;

// One item of an argument list: a variable (kind 1 numeric, 2 string, with
// its symbol and subscript), a number (8), a file number (14), a text (9).
struct ListItem {
    int kind = 0;
    double value = 0.0;
    int subscript = 0;
    std::string text;
};

// One token of a scanned expression.
struct Token {
    int kind = 0;
    double number = 0.0;
    std::string text;
    char op = 0;
    // The symbol a name stands for, found at its first use; the cache that
    // holds the token goes when the symbols do (clear, RUN, CHAIN, load).
    int symbol = 0;
};

// One step of a compiled numeric expression: a number, a variable (the
// token that names it), or an operator applied to the values on the stack.
struct NumericStep {
    char op = 0; // 'n' number, 'v' variable, else the operator's code
    int token = 0;
    double number = 0.0;
};

// An expression's tokens, and the program they compile to when the
// expression is plain arithmetic (numbers, plain numeric variables,
// operators and brackets): worked out at the list's first evaluation, so
// that a loop's line is not walked token by token at every pass.
struct TokenList : std::vector<Token> {
    using std::vector<Token>::vector;
    int compiled = 0; // 0 not tried, 1 compiled, -1 not plain arithmetic
    int stackDepth = 0; // the deepest the value stack goes
    std::vector<NumericStep> steps;
    std::vector<int> variables; // the tokens that name variables
};

class CScriptRunDlg {
public:
    explicit CScriptRunDlg(CKrdDoc* document = nullptr);
    virtual ~CScriptRunDlg();
    CScriptRunDlg(const CScriptRunDlg&) = delete;
    CScriptRunDlg& operator=(const CScriptRunDlg&) = delete;

    // --- strings -----------------------------------------------------------
    // Byte-wise unsigned comparison; a prefix sorts first: -1, 0 or 1.
    static int CompareCountedStrings(const std::string& a, const std::string& b);
    // Appends, dropping what passes 255 bytes.
    static void AppendCountedString(std::string& to, const std::string& text);
    static int GetCharClass(unsigned char byte);

    // --- symbols and variables ---------------------------------------------
    // Kind 0 label re-created by a clear, 1 numeric variable or label, 2
    // string variable. 0 when the table is full (error 37 raised).
    int FindSymbol(const std::string& name, int kind);
    void SetNumericVar(int symbol, int subscript, double value);
    double GetNumericVar(int symbol, int subscript);
    // The store element of the plain variable `symbol` when it is in the
    // store already, so that reading and writing it can raise nothing; else
    // 0. A loop's every pass reads and writes its variables through this.
    int StoredElement(int symbol) const
    {
        if (symbol < 1 || symbol > m_symbolCount)
            return 0;
        const int base = m_symbols[std::size_t(symbol)].numericBase;
        return base > 0 && base < m_numericCapacity && base <= kMostNumericElements
                && std::size_t(base) < m_numeric.size()
            ? base
            : 0;
    }
    void SetStringVar(int symbol, int subscript, const std::string& value);
    std::string GetStringVar(int symbol, int subscript);
    void DimVariable(int symbol, int count, int kind);
    void ResetRunState();
    void ClearVariables(bool keepLabels);
    void ResetLabels();
    int GetSymbolCount() const { return m_symbolCount; }
    std::string GetSymbolName(int symbol) const;
    // The value of a label or numeric variable by name; for tests and the
    // run's callers. -1 when there is no such symbol.
    int LookupSymbol(const std::string& name) const;

    // --- the expression evaluator --------------------------------------------
    // Sets the result kind; returns it.
    int EvaluateExpression(const std::string& text, double& number, std::string& string, int mode);
    int Tokenize(const std::string& text, TokenList& tokens);
    int ExtractParenthesized(const std::string& text, int start, int& next, int& value);
    // Reads a variable reference at the start of `text` and removes it;
    // kind flag 0 numeric, 1 string, 27 no variable.
    void ParseVariableRef(std::string& text, int& symbol, int& subscript, int& kindFlag);
    int GetResultKind() const { return m_resultKind; }
    // The argument list a list evaluation leaves (items 1 and up).
    const std::vector<int>& ArgKinds() const { return m_kinds; }
    const std::vector<double>& ArgValues() const { return m_values; }
    const std::vector<std::string>& ArgStrings() const { return m_strings; }
    // The argument list as items.
    std::vector<ListItem> ListItems() const;

    // --- loading -------------------------------------------------------------
    // 1 when the file was read and stored whole.
    int LoadProgram(const std::string& path);
    // Loads from bytes already read (the loader's core; the fuzz target and
    // CHAIN share it).
    int LoadProgramBytes(const std::string& bytes);
    static void TrimLine(std::string& text);
    static int NormalizeLine(std::string& text);
    int GetLineCount() const { return int(m_lines.size()); }
    const std::string& GetLine(int index) const { return m_lines[std::size_t(index)]; }
    // The scheme of compiled programs: the first key byte and how it moves
    // on. Without one a compiled file does not load.
    void SetCompiledScheme(std::uint8_t key, std::uint8_t step)
    {
        m_hasScheme = true;
        m_schemeKey = key;
        m_schemeStep = step;
    }
    bool IsCompiled() const { return m_compiled; }

    // --- statements ----------------------------------------------------------
    int ExecuteLine(const std::string& line);
    static void LookupStatement(const std::string& line, int& code, int& length);

    // --- input, output and files ----------------------------------------------
    // Closes every open file slot.
    void CloseAllFiles();
    // The end flag of slot n (1..4); 0 for any other number.
    int GetFileEndFlag(int slot) const;
    int GetInputCancelled() const { return m_inputCancelled; }
    // The output window of WINDOW (null when none is open), its cursor
    // (column, row from 1) and colours.
    CScriptOutputDlg* GetOutputWindow() const { return m_output.get(); }
    int GetOutputColumn() const { return m_outColumn; }
    int GetOutputRow() const { return m_outRow; }
    COLORREF GetOutputTextColor() const { return m_textColor; }
    COLORREF GetOutputBackColor() const { return m_backColor; }
    void CloseOutputWindow();

    // --- the drawing and the settings ------------------------------------------
    double GetSystemValue(int number);
    void SetSystemValue(int number, double value);
    std::string GetSystemString(int number);
    void SetSystemString(int number, const std::string& text);
    // AREA and LENGTH of the object with this id (drawing units); 0 for an
    // id outside the drawing.
    double GetEntityArea(int id);
    double GetEntityLength(int id);
    int GetPointCount() const { return m_pointList.count; }
    const CPoint3D& GetPoint(int index) const { return m_pointList.points[std::size_t(index)]; }

    // --- run control ---------------------------------------------------------
    // Runs lines while the run mode is 2.
    void RunProgram();
    void RaiseError(int number);
    // Errors are only recorded: no message, no beep (an evaluation outside
    // any program).
    void SetQuietErrors(bool quiet) { m_quietErrors = quiet; }
    void ShowError(int number);
    void EndRun();
    // The posted command started (10369) and ended (10361); timer 1 fired.
    void OnCommandDone();
    void OnStopOrResume();
    void OnTimer();
    // Posts a program command: a ">" line's macro name, or an id.
    int RunProgramCommand(const std::string& macroName, WORD command);
    int SetCommandParameter(const std::string& line);
    void ExpandBracketValues(std::string& value);
    // Esc while a program's command ran: the run pauses and asks.
    void CancelProgramCommand() { m_runMode = 0; }
    // Esc while lines run.
    void RequestEscape() { m_escape = true; }
    // A harness's limit on the lines one run may execute (0: none); past it
    // the run ends as on Esc.
    void SetLineBudget(long long lines) { m_lineBudget = lines; }
    // The wait mode after RUN started another program; 0 none.

    int GetWaitMode() const { return m_waitMode; }
    // The wait ends for good (a client resumed the program): 0.
    void ClearWaitMode() { SetWaitMode(0); }
    int GetRunMode() const { return m_runMode; }
    void SetRunMode(int mode) { m_runMode = mode; }
    bool HasEnded() const { return m_runEnded; }
    bool IsWaitingForCommand() const { return m_waiting; }
    // A command the program posted has not ended yet.
    bool IsProgramCommandRunning() const { return m_commandRunning; }
    // Lines are running (the event loop may have a turn inside them).
    bool IsRunningLines() const { return m_runningLines; }
    int GetStopFlag() const { return m_stop; }
    int GetNextLine() const { return m_nextLine; }
    int GetPrecision() const { return m_precision; }
    int GetLastRaisedError() const { return m_lastRaised; }
    const std::string& GetCommandDescription() const { return m_commandDescription; }
    CKrdDoc* GetDocument() const { return m_document; }
    // The drawing the run works on; it holds the run's point list.
    void SetDocument(CKrdDoc* document);
    // The folder of the program being run (CHAIN and RUN look beside it).
    void SetProgramFolder(const std::string& folder) { m_programFolder = folder; }
    // A run a program on the bus started: each program or executable its
    // CHAIN or RUN starts is named on the prompt line.
    void SetForAnotherProgram(bool forAnother)
    {
        m_forAnotherProgram = forAnother;
        m_announced = false;
    }
    bool IsForAnotherProgram() const { return m_forAnotherProgram; }

protected:
    // What reaches outside; the window answers them, a test may too.
    virtual void PostProgramCommand(WORD command);
    virtual void StartCommandTimer();
    virtual void KillCommandTimer();
    virtual void PostStop();
    virtual void PumpEvents();
    virtual bool StartExecutable(const std::string& path);
    virtual void EnsureDrawing();
    // The application's parameter store: a value for the command posted
    // next (a point value for the point ids), and its emptying.
    virtual void AddParameter(WORD id, const std::string& value, bool point);
    virtual void FreeParameters();
    // Shows a text on the prompt line (PRINT without an output window).
    virtual void ShowPromptText(const std::string& text);
    // The pause after RUN started another program (5, 6), or 7.
    virtual void SetWaitMode(int mode) { m_waitMode = mode; }
    // Posts 10361 to itself: the run goes on once the caller returned.
    virtual void PostResume();
    // INPUT's question: 1 with the answer on OK, 0 on Cancel or Esc.
    virtual int AskInput(const std::string& prompt, std::string& answer);
    // ANYKEY's wait: the key's virtual-key code, 0 for a mouse button, 32
    // when the frame's interrupt command came.
    virtual int WaitForAnyKey();
    // The clipboard's text and its replacement (SYS$(40)).
    virtual std::string ReadClipboardText();
    virtual void WriteClipboardText(const std::string& text);

private:
    struct Symbol {
        std::string name;
        int numericBase = 0;
        int stringBase = -1;
    };
    struct IfLevel {
        int ifLine = 0, endifLine = 0, elseLine = 0, part = 1, condition = 0;
    };
    struct ForLevel {
        int symbol = 0, subscript = 0, bodyLine = 0;
        double step = 1.0, limit = 0.0;
    };

    // Evaluator internals.
    bool ApplyOperator();
    // The value of `lv code r` for two numbers, raising the error a
    // division by zero or a negative base asks for.
    double NumericResult(char code, double lv, double r);
    // Compiles a plain arithmetic expression; false for any other.
    static bool CompileNumeric(TokenList& tokens);
    // Runs a compiled expression; false when it cannot run here (a variable
    // not found yet, the program not running) and the tokens must be walked.
    bool RunCompiled(TokenList& tokens, double& number);
    void CloseParenthesis(int mode, int depth, bool& failed);
    void CallFunction(int code, std::vector<double>& numbers, std::vector<std::string>& strings,
        double& number, std::string& string, bool& isString);
    TokenList* CachedTokens(const std::string& text, int& status);
    int EvaluateTokens(TokenList& tokens, double& number, std::string& string, int mode);
    // The parsed forms hold symbols: they go when the symbols do.
    void DropParsedForms();
    int ElementOf(int symbol, int subscript);
    bool EnsureCapacity(int element);
    int StringSlot(int symbol, int subscript);
    int NewString(const std::string& text);
    void FreeString(int handle);

    // Statements.
    int ExecuteStatement(int code, int length, const std::string& line);
    int DoIf(const std::string& rest);
    int DoAssignment(const std::string& line);
    int DoFor(const std::string& rest);
    int DoNext();
    int DoDo(const std::string& rest);
    int DoLoop();
    int DoExit(const std::string& rest);
    int DoGoto(const std::string& rest, bool gosub);
    int DoReturn();
    int DoOnError(const std::string& rest);
    int DoResume(const std::string& rest);
    int DoPrint(std::string rest);
    // Where the first comma outside strings and brackets is (npos: none).
    static std::size_t TopLevelComma(const std::string& text);
    int DoChainOrRun(const std::string& rest, bool run);
    int DoInput(const std::string& rest);
    int DoWindowStatement(int code, const std::string& rest);
    int DoAnyKey(const std::string& rest);
    // PRINT #: the file number's expression, then the expression printed.
    int DoFilePrint(const std::string& slotText, const std::string& text, bool lineEnd);
    int DoOpen(const std::string& rest);
    int DoClose(const std::string& rest);
    int DoGetPut(const std::string& rest, bool put);
    void GiveInputText(const std::string& text, const std::vector<std::pair<int, int>>& targets,
        const std::vector<int>& kinds);
    int DoSysStatement(const std::string& rest, bool text);
    int DoLayerStatement(const std::string& rest);
    int DoEntity(const std::string& rest);
    int DoGetAttr(const std::string& rest);
    int DoPutAttr(const std::string& rest);
    int DoGetSelect(const std::string& rest);
    int DoGetXY(const std::string& rest);
    int DoPointVal(const std::string& rest);
    int DoSetPoint(const std::string& rest);
    int ReadObjectNumber(const std::string& rest);
    bool ReadNumericTarget(std::string& text, int& symbol, int& subscript);
    double MeasureEntity(int id, bool area);
    int LabelValue(const std::string& rest);
    void LeaveIfLevels(int oldPosition);
    bool IsBlockIfLine(int index) const;
    int ScanForward(int from, int openCode, int closeCode);
    int StoreProgramLine(const std::string& text);
    bool EscapePending();

    CKrdDoc* m_document = nullptr;
    // Loading.
    std::vector<std::string> m_lines;
    std::vector<int> m_lineCodes;
    std::vector<int> m_lineLengths;
    std::vector<int> m_sourceLines;
    int m_textBlocks = 0;
    int m_textBlockUsed = kTextBlockBytes;
    bool m_compiled = false;
    bool m_hasScheme = false;
    std::uint8_t m_schemeKey = 0;
    std::uint8_t m_schemeStep = 0;
    bool m_storageReady = false;
    std::string m_programFolder;
    bool m_forAnotherProgram = false;
    bool m_announced = false;
    // The file name of the program loaded last.
    std::string m_programName;
    // Flags.
    int m_stop = 0;
    bool m_runEnded = false;
    int m_nextLine = 0;
    int m_inHandler = 0;
    int m_runMode = 0;
    int m_resultKind = 0;
    bool m_waiting = false;
    bool m_commandRunning = false;
    bool m_escape = false;
    int m_cacheIndex = -1;
    int m_linesSincePump = 0;
    long long m_lineBudget = 0;
    long long m_linesRun = 0;
    std::chrono::steady_clock::time_point m_lastPump;
    bool m_runningLines = false;
    int m_waitMode = 0;
    int m_lastRaised = 0;
    bool m_quietErrors = false;
    // Symbols and stores.
    std::vector<Symbol> m_symbols; // index 0 unused
    int m_symbolCount = 0;
    int m_lastSymbol = 0;
    std::vector<double> m_numeric;
    int m_numericCapacity = 0;
    int m_nextNumeric = 1;
    int m_nextStringSlot = 1;
    std::array<int, kMostStringSlots + 1> m_slots {};
    std::vector<std::unique_ptr<std::string>> m_handles;
    // Blocks.
    std::array<IfLevel, kMostNesting + 1> m_if {};
    std::array<ForLevel, kMostNesting + 1> m_for {};
    std::array<int, kMostNesting + 1> m_do {};
    std::array<int, kMostNesting + 1> m_gosub {};
    int m_ifDepth = 0, m_forDepth = 0, m_doDepth = 0, m_gosubDepth = 0;
    // Errors.
    int m_onErrorLine = 0;
    int m_resumeLine = 0;
    int m_lastError = 0;
    int m_precision = 3;
    std::string m_commandDescription;
    // File slots 1..4 (0 unused).
    struct FileSlot {
        std::FILE* stream = nullptr;
        int mode = 0;
        bool atEnd = false;
        int recordLength = 0;
    };
    std::array<FileSlot, kFileSlots + 1> m_files {};
    int m_inputCancelled = 0;
    std::unique_ptr<CScriptOutputDlg> m_output;
    int m_outColumn = 1;
    int m_outRow = 1;
    COLORREF m_textColor = 0;
    COLORREF m_backColor = 0;
    // The point list of SETPOINT, ENTITY and POINTVAL.
    ProgramPointList m_pointList;
    // Program values of the system numbers that only programs use.
    int m_sys7 = 0, m_sys103 = 0, m_sys150 = 0, m_sys151 = 0, m_sys460 = 0;
    double m_sys462 = 0.0;
    // Evaluation stacks (1-based: entry 0 is unused).
    std::vector<int> m_kinds;
    std::vector<double> m_values;
    std::vector<std::string> m_strings;
    std::vector<char> m_ops;
    std::unordered_map<std::string, TokenList> m_tokenCache;
    // An assignment to a plain variable, as parsed at its first run.
    struct LineForm {
        int generation = -1;
        int symbol = 0;
        int kind = 0;
        TokenList* value = nullptr;
    };
    std::vector<LineForm> m_forms;
    int m_formGeneration = 0;
    int m_currentForm = -1;
};

} // namespace plexscript
