// The automation parameter object's members as a client sees them, in
// member order (dispatch ids 6 to 81).
#include "scripting/automation/parameter_members.h"

#include <array>

namespace {

// Describes the fields of the automation parameter object as a table, so that a client can reach
// them by name or by position. Each row is built by one template from a pointer to the field,
// which yields a reader and a writer for exactly that field. Reading converts the field's value to
// the bus type; writing converts the bus value to the field's C++ type and passes it to the
// field's Put. The table itself holds no parameter values: the object to work on is handed to each
// call.
constexpr AutoType S = AutoType::Short;
constexpr AutoType L = AutoType::Long;
constexpr AutoType B = AutoType::Bool;
constexpr AutoType F = AutoType::Float;
constexpr AutoType D = AutoType::Double;
// The one-letter name S already stands for Short, so the string tag has a longer one.
constexpr AutoType Str = AutoType::String;

// The member's value as the bus carries it, and a put that raises its flag.
template <auto M> ParameterMember Member(const char* name, AutoType type)
{
    // M is fixed at compile time, so every field gets its own pair of lambdas without captures,
    // and these convert to the plain function pointers of the row. For the same reason the reader
    // cannot remember `type` and takes it as an argument; the caller passes the row's own type.
    // The writer takes its target type from the field, so the bus type plays no part in a put.
    // Assigning to `value` directly would bypass Put and leave the set flag as it was.
    return { name, type, [](const CAutoParameter& p, AutoType t) { return ToBus(t, (p.*M).value); },
        [](CAutoParameter& p, const QVariant& v) {
            using Value = decltype((p.*M).value);
            (p.*M).Put(FromBus<Value>(v));
        } };
}

// The dispatch id is the row's index plus 6: moveCursorOnly at index 0 has id 6 and rulerDivision
// at index 75 has id 81. A new row therefore belongs at the end, and the array size must grow with
// it; a size larger than the list would leave rows with a null name and null functions. The text
// and the field pointer in a row are independent of each other, so a renamed field keeps its old
// name for clients until the text is changed too.
const std::array<ParameterMember, 76> kMembers = { {
    Member<&CAutoParameter::moveCursorOnly>("moveCursorOnly", B),
    Member<&CAutoParameter::relativeToOrigin>("relativeToOrigin", B),
    Member<&CAutoParameter::angle>("angle", F),
    Member<&CAutoParameter::stepAngle>("stepAngle", F),
    Member<&CAutoParameter::makeCopy>("makeCopy", B),
    Member<&CAutoParameter::mirrorType>("mirrorType", S),
    Member<&CAutoParameter::textLocation>("textLocation", S),
    Member<&CAutoParameter::nCopy>("nCopy", S),
    Member<&CAutoParameter::balloonSize>("balloonSize", F),
    Member<&CAutoParameter::yScale>("yScale", F),
    Member<&CAutoParameter::xScale>("xScale", F),
    Member<&CAutoParameter::regularBox>("regularBox", B),
    Member<&CAutoParameter::nSegment>("nSegment", S),
    Member<&CAutoParameter::radius2>("radius2", F),
    Member<&CAutoParameter::radius1>("radius1", F),
    Member<&CAutoParameter::depth>("depth", F),
    Member<&CAutoParameter::distance>("distance", F),
    Member<&CAutoParameter::nBreak>("nBreak", S),
    Member<&CAutoParameter::selectOnly>("selectOnly", B),
    Member<&CAutoParameter::endpointOnly>("endpointOnly", B),
    Member<&CAutoParameter::arrowType>("arrowType", S),
    Member<&CAutoParameter::arrowSize>("arrowSize", F),
    Member<&CAutoParameter::nRepCopy2>("nRepCopy2", S),
    Member<&CAutoParameter::nRepCopy1>("nRepCopy1", S),
    Member<&CAutoParameter::zoomStatic>("zoomStatic", B),
    Member<&CAutoParameter::zoomFactor>("zoomFactor", F),
    Member<&CAutoParameter::offset>("offset", F),
    Member<&CAutoParameter::overSize>("overSize", F),
    Member<&CAutoParameter::gapSize>("gapSize", F),
    Member<&CAutoParameter::dimFormat>("dimFormat", S),
    Member<&CAutoParameter::precision>("precision", S),
    Member<&CAutoParameter::textContent>("textContent", Str),
    Member<&CAutoParameter::textSize>("textSize", F),
    Member<&CAutoParameter::textScale>("textScale", F),
    Member<&CAutoParameter::thickness>("thickness", F),
    Member<&CAutoParameter::orientation>("orientation", B),
    Member<&CAutoParameter::nSide>("nSide", S),
    Member<&CAutoParameter::trimShortEnd>("trimShortEnd", B),
    Member<&CAutoParameter::width>("width", F),
    Member<&CAutoParameter::height>("height", F),
    Member<&CAutoParameter::radius>("radius", F),
    Member<&CAutoParameter::createAs>("createAs", S),
    Member<&CAutoParameter::length>("length", F),
    Member<&CAutoParameter::pointType>("pointType", S),
    Member<&CAutoParameter::pointSize>("pointSize", F),
    Member<&CAutoParameter::saveDouble>("saveDouble", B),
    Member<&CAutoParameter::saveSelect>("saveSelect", B),
    Member<&CAutoParameter::saveHidden>("saveHidden", B),
    Member<&CAutoParameter::saveAs2D>("saveAs2D", B),
    Member<&CAutoParameter::fixedScale>("fixedScale", B),
    Member<&CAutoParameter::selectLoad>("selectLoad", B),
    Member<&CAutoParameter::fileName>("fileName", Str),
    Member<&CAutoParameter::arcLength>("arcLength", F),
    Member<&CAutoParameter::textStyle>("textStyle", S),
    Member<&CAutoParameter::textJust>("textJust", S),
    Member<&CAutoParameter::showCmdLine>("showCmdLine", B),
    Member<&CAutoParameter::incomplete>("incomplete", B),
    Member<&CAutoParameter::font>("font", Str),
    Member<&CAutoParameter::scale>("scale", F),
    Member<&CAutoParameter::patternType>("patternType", S),
    Member<&CAutoParameter::direction>("direction", S),
    Member<&CAutoParameter::list>("list", Str),
    Member<&CAutoParameter::textnCtrllines>("textnCtrllines", S),
    Member<&CAutoParameter::texteraseCtrlLine>("texteraseCtrlLine", B),
    Member<&CAutoParameter::textfitToLine>("textfitToLine", B),
    Member<&CAutoParameter::textOutLine>("textOutLine", B),
    Member<&CAutoParameter::textInLine>("textInLine", B),
    Member<&CAutoParameter::spaceRatio>("spaceRatio", D),
    Member<&CAutoParameter::textHorRatio>("textHorRatio", D),
    Member<&CAutoParameter::ColorStart>("ColorStart", L),
    Member<&CAutoParameter::ColorEnd>("ColorEnd", L),
    Member<&CAutoParameter::fillAngle>("fillAngle", D),
    Member<&CAutoParameter::fillScale>("fillScale", D),
    Member<&CAutoParameter::persPective>("persPective", B),
    Member<&CAutoParameter::fill3DAngle>("fill3DAngle", D),
    Member<&CAutoParameter::rulerDivision>("rulerDivision", L),
} };

} // namespace

std::span<const ParameterMember> ParameterMembers()
{
    // The rows live as long as the program, so the span and pointers to its rows stay valid.
    return kMembers;
}

const ParameterMember* FindParameterMember(const QString& name)
{
    // A plain search from the first row, which ends at the first match. Case counts, and the names
    // do not follow one style: "ColorStart" begins with a capital and "textSize" does not.
    for (const ParameterMember& member : kMembers) {
        if (name == QLatin1String(member.name))
            return &member;
    }
    return nullptr;
}
