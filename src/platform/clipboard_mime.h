// What the clipboard and drag and drop share: the program's formats as Qt's
// MIME data. Not for code above the platform layer.
#pragma once

#include "platform/types.h"

#include <QByteArray>

#include <optional>

class QMimeData;

// The MIME type pictures (CF_METAFILEPICT, CF_ENHMETAFILE) travel under:
// their blocks hold a PDF document.
inline constexpr const char* kPictureMimeType = "application/pdf";

// Whether the program can carry `format` (text, bitmaps, pictures and
// registered formats).
bool IsCarriedFormat(UINT format);
// Whether `bytes` read as data of `format` (a bitmap or a picture that does
// not read is refused when set, not when pasted).
bool IsReadableFormatData(UINT format, const QByteArray& bytes);
// Adds the data of `format` to `data` as the desktop expects it.
void PutFormatData(QMimeData* data, UINT format, const QByteArray& bytes);
// Whether `data` offers `format`, and its bytes as the program reads them
// (CF_TEXT UTF-8 ending in a NUL, CF_DIB a packed bitmap).
bool HasFormatData(const QMimeData* data, UINT format);
std::optional<QByteArray> FormatDataOf(const QMimeData* data, UINT format);
