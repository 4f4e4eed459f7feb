// Drag and drop. The drop side: a window registers a drop target that
// names the formats it takes (files, text, pictures, the program's
// registered formats); drags that carry none of them are refused before the
// target's handlers see them. The drag side: a data source holds the blocks
// it offers and drags them (DoDragDrop), or puts them on the clipboard.
#pragma once

#include "platform/clipboard.h"
#include "platform/types.h"

#include <map>
#include <memory>
#include <vector>

class CWnd;
class DropFilter;
class QMimeData;

using DROPEFFECT = DWORD;
constexpr DROPEFFECT DROPEFFECT_NONE = 0;
constexpr DROPEFFECT DROPEFFECT_COPY = 1;
constexpr DROPEFFECT DROPEFFECT_MOVE = 2;
constexpr DROPEFFECT DROPEFFECT_LINK = 4;
// Files dropped from the desktop.
constexpr UINT CF_HDROP = 15;

// What is being dragged over or dropped on a target.
class COleDataObject {
public:
    // With `fileTypes` (name endings such as ".tsy", any letter case) only
    // files of those types count as the drag's files.
    explicit COleDataObject(
        const QMimeData* data = nullptr, const std::vector<CString>* fileTypes = nullptr);

    BOOL IsDataAvailable(UINT format) const;
    // A new block with the data of `format` (the caller frees it), or null.
    // CF_TEXT is UTF-8 ending in a NUL; registered formats are their bytes.
    HGLOBAL GetGlobalData(UINT format) const;
    // The files of a CF_HDROP drag: the entries of its `text/uri-list` that
    // name existing local files (of the accepted types), in its order.
    std::vector<CString> GetFiles() const;

private:
    const QMimeData* m_data;
    const std::vector<CString>* m_fileTypes;
};

class COleDropTarget {
public:
    COleDropTarget();
    virtual ~COleDropTarget();
    COleDropTarget(const COleDropTarget&) = delete;
    COleDropTarget& operator=(const COleDropTarget&) = delete;

    // Takes drops on `wnd` (a created window) until revoked or destroyed.
    BOOL Register(CWnd* wnd);
    void Revoke();
    // A format this target takes; a target takes nothing until told.
    void AcceptFormat(UINT format);
    // A type of file (its name ending, such as ".tsy") that a CF_HDROP
    // target takes; one that names none takes every existing file.
    void AcceptFileType(const char* ending);

    // Points are the window's client coordinates; key state is MK_ flags.
    // The effect returned is the one the drag shows (DROPEFFECT_NONE refuses).
    virtual DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point);
    virtual void OnDragLeave(CWnd* wnd);
    // TRUE when the data was taken.
    virtual BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point);

private:
    friend class DropFilter;
    bool Takes(const COleDataObject& data) const;

    std::vector<UINT> m_formats;
    std::vector<CString> m_fileTypes;
    HWND m_hWnd = nullptr;
    std::unique_ptr<DropFilter> m_filter;
};

// What the program drags or copies: blocks by format (text, bitmaps,
// pictures, registered formats), offered together.
class COleDataSource {
public:
    COleDataSource();
    virtual ~COleDataSource();
    COleDataSource(const COleDataSource&) = delete;
    COleDataSource& operator=(const COleDataSource&) = delete;

    // Offers `block` as `format`; the source owns the block from now on
    // (also when it is refused: a format the program cannot carry, or a
    // bitmap or picture that does not read).
    void CacheGlobalData(UINT format, HGLOBAL block);
    // Drops every block.
    void Empty();
    BOOL IsCached(UINT format) const;

    // Drags the data from where the mouse button went down until it is let
    // go (Esc cancels): the effect the target took, among `okEffects`, or
    // DROPEFFECT_NONE when nothing was dropped. A move leaves removing the
    // dragged thing to the caller.
    DROPEFFECT DoDragDrop(DWORD okEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
    // Puts the data on the clipboard in place of what it held.
    void SetClipboard();

    // The data as Qt carries it (a new object for the caller).
    QMimeData* MakeMimeData() const;

private:
    std::map<UINT, GlobalBlock> m_data;
};
