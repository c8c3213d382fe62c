#include "views/wavelet/WaveletExport.h"

#include "analysis/WaveletCalculation.h"
#include "platform/StringTable.h"
#include "views/spectral/FftExport.h"

namespace {
constexpr int kHeader = 64040;
}

QString WaveletExportText(const WaveletResult& result) {
    if (!result.HasPicture()) return {};
    const auto rows = static_cast<std::size_t>(result.rows);
    const auto columns = static_cast<std::size_t>(result.columns);
    if (result.rowFrequencies.size() != rows) return {};
    QString text = Str(kHeader);
    for (std::size_t k = 0; k < columns; ++k) {
        text += u'\t';
        text += SpreadsheetNumber(result.ColumnTime(static_cast<int>(k)));
    }
    text += QLatin1String("\r\n");
    for (std::size_t r = 0; r < rows; ++r) {
        text += SpreadsheetNumber(result.rowFrequencies[r]);
        const float* values = result.values.data() + r * columns;
        for (std::size_t k = 0; k < columns; ++k) {
            text += u'\t';
            text += SpreadsheetNumber(values[k]);
        }
        text += QLatin1String("\r\n");
    }
    return text;
}
