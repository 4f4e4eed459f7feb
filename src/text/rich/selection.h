// A piece of formatted text as it travels on the clipboard and in drag and
// drop: paragraphs and where the selection starts and ends in them.
#pragma once

#include "platform/object.h"
#include "platform/types.h"

#include <string>
#include <vector>

class CArchive;
class COleDataObject;
class COleDataSource;
class CTFrame;
class CTNode;
class CTParagraph;

class CTSelction : public CObject {
    DECLARE_SERIAL(CTSelction)

public:
    // Objects made by loading own their paragraphs; the process-wide copy
    // object only borrows a frame's.
    explicit CTSelction(int ownsParagraphs = 1);
    ~CTSelction() override;
    CTSelction(const CTSelction&) = delete;
    CTSelction& operator=(const CTSelction&) = delete;

    // The fragment root's node part in place, then start and end. Loading
    // refuses a fragment without paragraphs or with ends outside its text.
    void Serialize(CArchive& ar) override;
    // Borrows the frame's selected paragraphs; false without a selection.
    BOOL CopyFrom(const CTFrame& frame);
    int GetTextLength() const;
    // Each paragraph's selected characters followed by CR LF.
    std::string GetPlainText() const;
    void GetRange(int& first, int& end, int& startOffset, int& endOffset) const;
    // Cuts the fragment down to the selection (owned fragments only).
    void TrimToRange();

    int ParagraphCount() const;
    CTParagraph* Paragraph(int i) const;

    CTNode* m_pFragment;
    int m_bOwnsParagraphs;
    int m_nStart = 0;
    int m_nEnd = 0;
};

// The process-wide fragment copy and drag serialize a frame's selection with.
CTSelction& SharedSelection();

// The private format of formatted text on the clipboard and in drags.
constexpr const char* kRichTextFormatName = "Tessaly Rich Text Format";

// Each registers the format name first and reports failure (0) when that
// fails. Reading fails on a bad archive, nothing half made is returned.
BOOL PutFragmentsOnClipboard(const std::vector<CObject*>& objects, const char* format);
BOOL CacheFragments(
    const std::vector<CObject*>& objects, COleDataSource& source, const char* format);
BOOL IsFragmentOnClipboard(const char* format);
BOOL IsFragmentInDataObject(const COleDataObject& data, const char* format);
BOOL GetFragmentsFromClipboard(std::vector<CObject*>& objects, const char* format);
BOOL GetFragmentsFromDataObject(
    std::vector<CObject*>& objects, const COleDataObject& data, const char* format);

// The archive bytes of `objects` (a count, then the object references), and
// back. ReadFragments deletes what it read when the bytes are bad.
std::vector<BYTE> WriteFragments(const std::vector<CObject*>& objects);
BOOL ReadFragments(const BYTE* data, std::size_t size, std::vector<CObject*>& objects);
