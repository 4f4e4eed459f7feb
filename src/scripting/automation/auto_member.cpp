// The checks of the values a client writes to a member.
#include "scripting/automation/auto_member.h"

#include <QDBusObjectPath>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// Bool is left out on purpose: WholeOf relies on this list, so true is not taken for the number 1
// where a short or long is wanted.
bool IsWholeType(int id)
{
    switch (id) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool IsNumberType(int id)
{
    return IsWholeType(id) || id == QMetaType::Double || id == QMetaType::Float;
}

// The value as a client would read it in a message.
QString Shown(const QVariant& value)
{
    // Text is cut to its first 40 characters, so a long value cannot swell the refusal message. A
    // type without a branch of its own is described by its type name.
    const int id = value.typeId();
    if (id == QMetaType::QString)
        return QStringLiteral("the text \"%1\"").arg(value.toString().left(40));
    if (id == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (IsWholeType(id) || id == QMetaType::Double || id == QMetaType::Float)
        return value.toString();
    if (value.canConvert<QDBusObjectPath>() && id == qMetaTypeId<QDBusObjectPath>())
        return QStringLiteral("the path %1").arg(value.value<QDBusObjectPath>().path());
    return QStringLiteral("a value of type %1").arg(QLatin1String(value.typeName()));
}

QString What(AutoType type)
{
    switch (type) {
    case AutoType::Short:
        return QStringLiteral("a whole number from -32768 to 32767 (int16)");
    case AutoType::Long:
        return QStringLiteral("a whole number from -2147483648 to 2147483647 (int32)");
    case AutoType::Bool:
        return QStringLiteral("true or false (boolean)");
    case AutoType::Float:
    case AutoType::Double:
        return QStringLiteral("a finite number (double)");
    case AutoType::String:
        return QStringLiteral("text (string)");
    case AutoType::Object:
        return QStringLiteral("an object path");
    }
    return {};
}

// A whole number of the value if it has one: an integer type, or a double
// with no fraction.
bool WholeOf(const QVariant& value, long double* out)
{
    // The unsigned 64-bit types are read separately, because values above the signed 64-bit
    // maximum would not survive toLongLong.
    const int id = value.typeId();
    if (id == QMetaType::ULongLong || id == QMetaType::ULong) {
        *out = static_cast<long double>(value.toULongLong());
        return true;
    }
    if (IsWholeType(id)) {
        *out = static_cast<long double>(value.toLongLong());
        return true;
    }
    if (id == QMetaType::Double || id == QMetaType::Float) {
        const double d = value.toDouble();
        // 3.0 counts as whole; 3.5, NaN and the infinities do not.
        if (!std::isfinite(d) || std::trunc(d) != d)
            return false;
        *out = static_cast<long double>(d);
        return true;
    }
    return false;
}

} // namespace

// Decides from the variant before anything is narrowed, so FromBus can convert an accepted value
// without loss of range. An empty result means accepted.
QString BusValueRefusal(const QString& name, AutoType type, const QVariant& value)
{
    const int id = value.typeId();
    bool fits = false;
    switch (type) {
    case AutoType::Short:
    case AutoType::Long: {
        long double whole = 0;
        // The limits follow the target width: 40000 is refused for a short and accepted for a
        // long.
        const long double least = type == AutoType::Short ? -32768.0L : -2147483648.0L;
        const long double most = type == AutoType::Short ? 32767.0L : 2147483647.0L;
        fits = id != QMetaType::Bool && WholeOf(value, &whole) && whole >= least && whole <= most;
        break;
    }
    case AutoType::Bool: {
        // Starts at -1, a value that is neither 0 nor 1. A double of 1.0 is accepted as true, and
        // 2 is refused.
        long double whole = -1;
        fits = id == QMetaType::Bool || (WholeOf(value, &whole) && (whole == 0 || whole == 1));
        break;
    }
    case AutoType::Float:
    case AutoType::Double: {
        if (IsNumberType(id)) {
            const double d = value.toDouble();
            // 1e39 is finite but above FLT_MAX, so a Double member takes it and a Float member
            // refuses it.
            fits = std::isfinite(d) && (type == AutoType::Double || std::fabs(d) <= FLT_MAX);
        }
        break;
    }
    case AutoType::String:
        fits = id == QMetaType::QString;
        break;
    case AutoType::Object:
        // Plain text is accepted as a path too. Whether an object exists there is not checked
        // here.
        fits = id == qMetaTypeId<QDBusObjectPath>() || id == QMetaType::QString;
        break;
    }
    if (fits)
        return {};
    // The three texts are filled in together, so a "%1" inside a client's own text stays as it is.
    return QStringLiteral("%1 takes %2, not %3.").arg(name, What(type), Shown(value));
}

QString BusRangeRefusal(
    const QString& name, double number, double least, double most, bool leastOpen)
{
    // NaN and the infinities are outside whatever the limits are. With least 0 and leastOpen set,
    // 0 itself is refused.
    const bool inside
        = std::isfinite(number) && (leastOpen ? number > least : number >= least) && number <= most;
    if (inside)
        return {};
    // The limits are filled into this phrase first: 0 and 10 with leastOpen give "a number above 0
    // up to 10".
    const QString from = leastOpen ? QStringLiteral("a number above %1 up to %2")
                                   : QStringLiteral("a number from %1 to %2");
    return QStringLiteral("%1 takes %2, not %3.")
        .arg(name, from.arg(least, 0, 'g', 12).arg(most, 0, 'g', 12),
            QString::number(number, 'g', 12));
}
