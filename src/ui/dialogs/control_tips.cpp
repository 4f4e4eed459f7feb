/*
 * Loads named pictures from the program's resources and shows tool tips for dialog controls
 * through one shared event filter. Install marks each control's widget with its template id, and a
 * later tool tip event reads that id back to ask the callback for the text. Install therefore
 * needs a dialog whose controls already exist.
 */
#include "ui/dialogs/control_tips.h"

#include "platform/dialog.h"
#include "platform/dialog_controls.h"
#include "platform/dialog_template.h"
#include "platform/gdi_objects.h"

#include <QEvent>
#include <QHelpEvent>
#include <QImage>
#include <QToolTip>
#include <QWidget>

#include <utility>

namespace {

constexpr const char* kIdProperty = "tessalyToolId";

} // namespace

BOOL LoadPicture(CBitmap& bitmap, const char* name)
{
    const QImage image(QStringLiteral(":/tessaly/bitmaps/%1.png").arg(QLatin1String(name)));
    if (image.isNull())
        return FALSE;
    return bitmap.CreateFromImage(image);
}

ControlTipFilter::ControlTipFilter(std::function<BOOL(int, CString&)> text)
    : m_text(std::move(text))
{
}

void ControlTipFilter::Install(CDialog& dialog)
{
    const DialogTemplate* dialogTemplate = dialog.GetTemplate();
    if (!dialogTemplate)
        return;
    for (const DialogControlTemplate& control : dialogTemplate->controls) {
        auto* window = dynamic_cast<CDialogControl*>(dialog.GetDlgItem(control.id));
        QWidget* widget = window ? window->GetControlWidget() : nullptr;
        if (!widget)
            continue;
        widget->setProperty(kIdProperty, control.id);
        widget->installEventFilter(this);
    }
}

CString ControlTipFilter::TipOf(QObject* watched) const
{
    const QVariant id = watched ? watched->property(kIdProperty) : QVariant();
    CString text;
    // A widget without the id property never reaches the callback, and text left by a refusing
    // callback is discarded.
    if (!id.isValid() || !m_text(id.toInt(), text))
        text.Empty();
    return text;
}

bool ControlTipFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    const CString text = TipOf(watched);
    if (widget && !text.IsEmpty())
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
            QString::fromUtf8(text.GetString()), widget);
    else
        QToolTip::hideText();
    // Tool tip events end here even when no tip is shown, so Qt doesn't go on to show the widget's
    // own.
    return true;
}
