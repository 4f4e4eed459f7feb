// The view's drop target for symbols.
#include "view/symbol_drop.h"

#include "document/krd_doc.h"
#include "platform/cstring_qt.h"
#include "platform/drop_target.h"
#include "platform/global_memory.h"
#include "view/drawing_drop.h"
#include "view/file_drop.h"
#include "view/krd_view.h"

#include <QFileInfo>
#include <QObject>
#include <QWidget>

#include <memory>

namespace {

// The formats are tried in a fixed order: drawing data, then files, then plain text. A source that
// offers several at once is served by the first that matches, both while dragging and on the drop.
class SymbolDropTarget : public COleDropTarget {
public:
    explicit SymbolDropTarget(CKrdView* view)
        : m_view(view)
    {
        AcceptFormat(CF_TEXT);
        AcceptFormat(DroppedDrawingFormat());
        AcceptFormat(CF_HDROP);
    }
    DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD, CPoint) override
    {
        if (HasDroppedDrawing(data) || HasDroppedFiles(data))
            return DROPEFFECT_COPY;
        return Path(data).IsEmpty() ? DROPEFFECT_NONE : DROPEFFECT_COPY;
    }
    DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keys, CPoint point) override
    {
        // The answer depends only on the data, not on the position or the keys, so each move
        // repeats the test made on entry.
        return OnDragEnter(wnd, data, keys, point);
    }
    BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT, CPoint point) override
    {
        if (HasDroppedDrawing(data))
            return DropDrawing(m_view, data, point);
        if (HasDroppedFiles(data))
            return DropFilesOnView(m_view, data->GetFiles(), point);
        const CString path = Path(data);
        CKrdDoc* document = m_view->GetDocument();
        if (path.IsEmpty() || !document)
            return FALSE;
        // The document is given only a point, not the view it belongs to, so the view must be made
        // active first.
        document->SetActiveView(m_view);
        return document->DropSymbolAtPoint(path, point) ? TRUE : FALSE;
    }

private:
    static CString Path(COleDataObject* data)
    {
        if (!data)
            return CString();
        // The block and its lock stay as named locals because `text` points into them until the
        // string has been built.
        const GlobalBlock block = GlobalBlock::Adopt(data->GetGlobalData(CF_TEXT));
        const GlobalBlock::Guard locked = block.Lock();
        const auto* text = static_cast<const char*>(locked.data());
        if (!text)
            return CString();
        // The length is bounded by the block's size, so a text without a terminating zero is not
        // read past its end.
        return DroppedSymbolPath(CString(text, int(strnlen(text, locked.size()))));
    }
    CKrdView* m_view;
};

// Holds the target for the life of the view's window.
class TargetHolder : public QObject {
public:
    TargetHolder(QWidget* widget, std::unique_ptr<COleDropTarget> target)
        : QObject(widget)
        , m_target(std::move(target))
    {
    }

private:
    std::unique_ptr<COleDropTarget> m_target;
};

} // namespace

CString DroppedSymbolPath(const CString& text)
{
    CString path = text;
    path.Trim();
    // Five characters are the least that leave a name before the extension; ".tsy" alone has four.
    if (path.GetLength() < 5 || path.Right(4).CompareNoCase(".tsy") != 0)
        return CString();
    if (!QFileInfo(ToQString(path)).isFile())
        return CString();
    return path;
}

void RegisterSymbolDrops(CKrdView* view)
{
    if (!view || !view->GetWidget())
        return;
    auto target = std::make_unique<SymbolDropTarget>(view);
    if (!target->Register(view))
        return;
    // The widget owns the holder as its QObject parent and deletes it, and with it the target.
    // When registration fails, the unique_ptr frees the target instead.
    new TargetHolder(view->GetWidget(), std::move(target));
}
