// A text field used as a person uses it: a click into it, a drag over its
// text to take all of it, and typing over what is taken. The input goes to
// the field's top-level window (user_input.h).
#pragma once

#include "user_input.h"

#include <QAbstractScrollArea>
#include <QString>

namespace test_support {

// A click into the middle of the field: it takes the keyboard focus as a
// click gives it (and the caret goes where the click is).
inline void UserClickInto(QWidget* field)
{
    ASSERT_TRUE(field && field->isVisible());
    UserClick(field, field->rect().center());
}

// A drag from the field's bottom right corner back to its top left one
// (over the text area of a field of several lines): all of its text is
// taken, and what is typed next replaces it.
inline void UserDragOverText(QWidget* field)
{
    ASSERT_TRUE(field && field->isVisible());
    QWidget* area = field;
    if (auto* scrolled = qobject_cast<QAbstractScrollArea*>(field))
        area = scrolled->viewport();
    UserDrag(area, QPoint(area->width() - 3, area->height() - 3), QPoint(2, 2));
}

// The field's text replaced by `text`, typed: a drag over what it holds,
// then the keys.
inline void UserTypeOver(QWidget* field, const QString& text)
{
    UserDragOverText(field);
    UserType(field, text);
}

} // namespace test_support
