// Arithmetic in numeric fields and typed command parameters: the bracketed
// parts of an entry ("10+[2*3]") are replaced by their values, then the
// whole entry by its value, before the caller reads it as a number. The
// arithmetic is the Plexscript evaluator's, on numbers only: its operators
// and precedences, and the 21 mathematical functions; no names, no keyword
// operators, no strings.
#pragma once

#include <string>

class CKrdDoc;

class CDataConvert {
public:
    CDataConvert() = default;
    explicit CDataConvert(CKrdDoc* document)
        : m_document(document)
    {
    }

    // The longest entry the callers hand over.
    static constexpr std::size_t kMostText = 80;

    // Replaces the bracketed parts of `text` by their values ("%.15e") and
    // then, when it held a bracket, the whole text by its value. A bracket
    // that does not evaluate, or whose value would make the text longer
    // than 80 characters, leaves the text empty, so that the caller's
    // reading refuses it. `mode` is accepted and not used.
    void ConvertExpressions(std::string& text, int mode = 0);
    // Evaluates one expression: status 0 with `number` when it is exactly
    // one finite number; any other status is a failure.
    void Evaluate(const std::string& expression, double& number, int mode, int& status);
    // The last error recorded (2, 58, 59, 102, 103 or 104), 0 for none.
    int GetLastError() const { return m_lastError; }
    CKrdDoc* GetDocument() const { return m_document; }

private:
    CKrdDoc* m_document = nullptr;
    int m_lastError = 0;
};
