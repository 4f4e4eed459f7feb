// The automation parameter object as a client sees it: each member's name,
// type, read and put (a put raises the member's set flag).
#pragma once

#include "commands/dispatch/auto_parameter.h"
#include "scripting/automation/auto_member.h"

#include <span>

struct ParameterMember {
    const char* name;
    AutoType type;
    QVariant (*get)(const CAutoParameter& parameter, AutoType type);
    void (*put)(CAutoParameter& parameter, const QVariant& value);
};

// The members in order; the first has dispatch id 6.
std::span<const ParameterMember> ParameterMembers();
const ParameterMember* FindParameterMember(const QString& name);
