#pragma once
// The wavelet transform as tab-separated text for a spreadsheet: a header line with the time
// of every column in seconds, then one line per row of the picture, bottom row first: the
// row's frequency in Hz and its display values (decimal comma, "\r\n" line ends).

#include <QString>

struct WaveletResult;

// The text of a result; empty when it has no picture or no row frequencies.
QString WaveletExportText(const WaveletResult& result);
