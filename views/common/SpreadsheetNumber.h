#pragma once
// How the exported tables write a number for a spreadsheet.

#include <QString>

// A number with up to 10 significant digits and a decimal comma.
QString SpreadsheetNumber(double value);
