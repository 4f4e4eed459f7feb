// The drawing's automation properties: 60 stored members, each read back as
// stored and written with its action on the settings, and the computed
// Visible. The object-valued members (Application, AutoPoint, AutoValue,
// AutoParameter, AutoEntity) are the bus's, which owns the objects.
#pragma once

#include "scripting/automation/auto_member.h"

#include <QVariant>

#include <span>

class CKrdDoc;

struct DocProperty {
    const char* name;
    AutoType type;
    // Null for the object-valued members.
    QVariant (*get)(CKrdDoc& document);
    void (*put)(CKrdDoc& document, const QVariant& value);
};

// The properties in member order (dispatch ids 1 to 64).
std::span<const DocProperty> DocProperties();
const DocProperty* FindDocProperty(const QString& name);
// Why a value of the right type is outside what the member takes (empty when
// it is inside): a layer 0 to 255, the polygon's sides 3 to 36 as its ribbon,
// a size, grid spacing, step or drawing unit above 0, a thickness or arrow
// size 0 or more, up to 10^10.
QString DocPropertyRangeRefusal(const DocProperty& property, const QVariant& value);
