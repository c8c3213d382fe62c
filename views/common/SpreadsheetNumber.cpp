#include "views/common/SpreadsheetNumber.h"

#include <charconv>

QString SpreadsheetNumber(double value) {
    char buffer[64];
    // to_chars is "%.10g" without the locale; the comma is put in afterwards.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 10);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    text.replace(u'.', u',');
    return text;
}
