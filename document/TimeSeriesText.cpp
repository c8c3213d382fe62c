#include "document/TimeSeriesText.h"

#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

std::optional<double> TimeSeriesText::ParseNumber(std::string_view token) {
    std::string text(token);
    // German spreadsheets write one decimal comma where C writes a point.
    if (const std::size_t comma = text.find(','); comma != std::string::npos) {
        if (text.find(',', comma + 1) != std::string::npos || text.find('.') != std::string::npos)
            return std::nullopt;
        text[comma] = '.';
    }
    const char* p = text.data();
    const char* const end = p + text.size();
    if (p < end && *p == '+') ++p;
    double value = 0.0;
    const auto result = std::from_chars(p, end, value, std::chars_format::general);
    if (result.ptr != end || result.ptr == p) return std::nullopt;
    if (result.ec == std::errc::result_out_of_range) {
        // Too small for a double is 0; too large is no number this program can scale.
        const std::size_t e = text.find_first_of("eE");
        if (e != std::string::npos && e + 1 < text.size() && text[e + 1] == '-') return 0.0;
        return std::nullopt;
    }
    if (result.ec != std::errc() || !std::isfinite(value)) return std::nullopt;  // "nan", "inf"
    return value;
}

std::vector<double> TimeSeriesText::Parse(const QByteArray& text, std::size_t* notNumbers) {
    std::vector<double> values;
    std::size_t skipped = 0;
    const char* p = text.constData();
    const char* const end = p + text.size();
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (p < end) {
        while (p < end && space(*p)) ++p;
        const char* start = p;
        while (p < end && !space(*p)) ++p;
        if (start == p || *start == '#') continue;
        if (const std::optional<double> v =
                ParseNumber(std::string_view(start, static_cast<std::size_t>(p - start))))
            values.push_back(*v);
        else
            ++skipped;  // a word, a header or a broken number is no sample
    }
    if (notNumbers) *notNumbers = skipped;
    return values;
}

std::vector<double> TimeSeriesText::Scale(const std::vector<double>& values, double* unitsPerStep) {
    double largest = 0.0;
    bool negative = false;
    for (double v : values) {
        largest = std::max(largest, std::fabs(v));
        negative = negative || v < 0.0;
    }
    std::vector<double> samples(values.size(), 0.0);
    if (largest == 0.0) return samples;  // all zeros: silence
    const double range = negative ? 32768.0 : 65536.0;
    const double scale = range / largest;
    if (unitsPerStep) *unitsPerStep = largest / range;
    // A tiny largest value (below about 1e-304) makes the scale infinite; dividing first keeps
    // every value in range, where multiplying would give infinities and NaN for zeros.
    const bool divide = !std::isfinite(scale);
    for (std::size_t i = 0; i < values.size(); ++i) {
        double v = std::trunc(divide ? values[i] / largest * range : values[i] * scale);
        if (!negative) v -= 32768.0;
        samples[i] = std::clamp(v, -32768.0, 32767.0);  // the largest value would wrap at +32768
    }
    return samples;
}

bool TimeSeriesText::IsSeriesFileName(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("txt") || suffix == QLatin1String("dat") || suffix == QLatin1String("prn");
}
