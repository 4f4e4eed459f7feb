// The automation types as a client sees them, and the conversions of member
// values to and from the variants the bus carries: short n, long i, BOOL b,
// float and double d (a float member stays single inside), string s, an
// object o.
#pragma once

#include "platform/cstring.h"

#include <QString>
#include <QVariant>

#include <type_traits>

enum class AutoType : char {
    Short = 'n',
    Long = 'i',
    Bool = 'b',
    Float = 'f',
    Double = 'd',
    String = 's',
    Object = 'o',
};

// The bus signature of a type.
inline char BusSignature(AutoType type)
{
    return type == AutoType::Float ? 'd' : char(type);
}

// A member value as the bus carries it.
template <class T> QVariant ToBus(AutoType type, const T& value)
{
    if constexpr (std::is_same_v<T, CString>) {
        return QVariant(QString::fromUtf8(value.GetString()));
    } else {
        switch (type) {
        case AutoType::Short:
            return QVariant::fromValue<qint16>(qint16(value));
        case AutoType::Long:
            return QVariant::fromValue<qint32>(qint32(value));
        case AutoType::Bool:
            return QVariant(value != 0);
        case AutoType::Float:
            return QVariant(double(float(value)));
        default:
            return QVariant(double(value));
        }
    }
}

// A variant as a member of type T: numbers narrowed as the member's width
// does, BOOL 0 or 1, text in UTF-8.
template <class T> T FromBus(const QVariant& value)
{
    if constexpr (std::is_same_v<T, CString>) {
        return CString(value.toString().toUtf8().constData());
    } else if constexpr (std::is_floating_point_v<T>) {
        return T(value.toDouble());
    } else {
        if (value.typeId() == QMetaType::Bool)
            return T(value.toBool() ? 1 : 0);
        return T(value.toLongLong());
    }
}

// Why a value the bus carries cannot be written to a member of `type` (empty
// when it can): a short or long takes a whole number that fits its width, a
// float or double a finite number (a float one that fits a float), BOOL true,
// false, 0 or 1, a string text, an object a path. `name` is the member's, for
// the message.
QString BusValueRefusal(const QString& name, AutoType type, const QVariant& value);
// Why a number is outside least .. most (empty when it is inside); with
// `leastOpen` the least itself is outside too.
QString BusRangeRefusal(
    const QString& name, double number, double least, double most, bool leastOpen = false);
