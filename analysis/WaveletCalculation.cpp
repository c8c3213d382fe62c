#include "analysis/WaveletCalculation.h"

#include <cmath>
#include <memory>
#include <new>

#include "analysis/CwtTransform.h"
#include "analysis/DivisionRange.h"

double WaveletResult::ColumnTime(int column) const {
    const double seconds = double(parameters.end_time) - double(parameters.start_time);
    return columns > 0 ? double(parameters.start_time) + seconds * double(column) / double(columns) : 0.0;
}

int WaveletProgress::Percent() const {
    const long total = rowsTotal.load(std::memory_order_relaxed);
    if (total <= 0) return 0;
    const long done = std::min(rowsDone.load(std::memory_order_relaxed), total);
    return static_cast<int>(100 * done / total);
}

std::vector<double> WaveletRowFrequencies(const CwtParameters& p) {
    std::string_view args;
    const std::unique_ptr<WaveletFunction> wavelet = create_wavelet(p.wavelet, &args);
    const std::unique_ptr<DivisionRange> division =
        make_division(p.division_type, p.scale_first, p.scale_last, p.scale_count);
    if (!wavelet || !division || p.scale_count < 1) return {};
    const bool accepted = wavelet->parse_args(args);
    const double centre = accepted ? wavelet->centre_frequency() : 0.0;
    const bool complex = wavelet->is_complex();
    wavelet->release();
    if (!(centre > 0.0) || !std::isfinite(centre)) return {};
    std::vector<double> frequencies(static_cast<std::size_t>(p.scale_count));
    for (int r = 0; r < p.scale_count; ++r) {
        // The row of scale a seconds shows a tone of centre / a Hz strongest.
        const float scale = division->value(complex ? r + 1 : p.scale_count - r);
        frequencies[static_cast<std::size_t>(r)] = centre / static_cast<double>(scale);
    }
    return frequencies;
}

WaveletResult CalculateWavelet(const CwtParameters& parameters, const double* samples, std::size_t count,
                               int sampleRate, const CancelToken& cancel, WaveletProgress* progress) {
    WaveletResult result;
    result.parameters = parameters;
    CwtParameters& p = result.parameters;
    p.start_time = 0.0f;
    p.end_time = sampleRate > 0 ? static_cast<float>(static_cast<double>(count) / sampleRate) : 0.0f;
    p.sample_rate = static_cast<float>(sampleRate);
    if (count == 0 || sampleRate <= 0) return result;  // NoSamples

    // A complex wavelet runs two passes (real and imaginary part) over the rows.
    std::string_view args;
    if (const std::unique_ptr<WaveletFunction> wavelet = create_wavelet(p.wavelet, &args); wavelet) {
        if (progress)
            progress->rowsTotal =
                static_cast<long>(std::max(p.scale_count, 0)) * (wavelet->is_complex() ? 2 : 1);
        wavelet->release();
    }
    std::vector<float> out;
    CwtControl control{&cancel, progress ? &progress->rowsDone : nullptr};
    const CwtOutcome outcome = RunTransform(p, samples, static_cast<std::int64_t>(count), out, control);
    result.diagnostics = outcome.diagnostics;
    switch (outcome.status) {
        case CwtStatus::ok:
            break;
        case CwtStatus::no_wavelet:
        case CwtStatus::bad_arguments:
            result.state = WaveletResult::State::Refused;
            result.refusal = outcome.error;
            return result;
        case CwtStatus::constant:
            result.state = WaveletResult::State::Nothing;
            return result;
        case CwtStatus::cancelled:
            result.state = WaveletResult::State::Cancelled;
            return result;
        case CwtStatus::no_memory:
            result.state = WaveletResult::State::NoMemory;
            result.bytesWanted = static_cast<std::uint64_t>(std::max(p.scale_count, 0)) *
                                 static_cast<std::uint64_t>(std::max(p.time_count, 0)) * 2 * sizeof(float);
            return result;
        case CwtStatus::unusable:
            result.state = WaveletResult::State::Unusable;
            result.refusal = outcome.error;
            return result;
    }
    if (cancel.Cancelled()) {
        result.state = WaveletResult::State::Cancelled;
        return result;
    }
    const auto rows = out.size() > 2 ? static_cast<std::size_t>(out[0]) : 0;
    const auto columns = out.size() > 2 ? static_cast<std::size_t>(out[1]) : 0;
    if (rows == 0 || columns == 0 || out.size() < 2 + rows * columns) {
        result.state = WaveletResult::State::Unusable;
        return result;
    }
    try {
        result.values.assign(out.begin() + 2, out.begin() + 2 + static_cast<std::ptrdiff_t>(rows * columns));
        result.rowFrequencies = WaveletRowFrequencies(p);
    } catch (const std::bad_alloc&) {
        result.values.clear();
        result.state = WaveletResult::State::NoMemory;
        result.bytesWanted = rows * columns * sizeof(float);
        return result;
    }
    result.rows = static_cast<int>(rows);
    result.columns = static_cast<int>(columns);
    result.state = WaveletResult::State::Done;
    return result;
}
