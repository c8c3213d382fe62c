#pragma once
// A time series as text: one number per token, as spreadsheets and measuring programs write
// them, and how its numbers become the 16-bit samples the program analyses. Reading a file and
// telling the user what went wrong is the document's part; this is only the text and the numbers.

#include <QByteArray>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

class QString;

class TimeSeriesText {
public:
    // Whether a file is opened as a time series: by its name, .txt, .dat or .prn.
    static bool IsSeriesFileName(const QString& path);
    // Tokens separated by white space; "#..." tokens skipped; tokens that are no finite number
    // are skipped too and counted in notNumbers. A lone decimal comma reads as a decimal point.
    static std::vector<double> Parse(const QByteArray& text, std::size_t* notNumbers = nullptr);
    static std::optional<double> ParseNumber(std::string_view token);
    // The numbers scaled to 16-bit samples; unitsPerStep (if given) receives how much of the
    // numbers' own unit one sample step stands for.
    static std::vector<double> Scale(const std::vector<double>& values, double* unitsPerStep = nullptr);
};
