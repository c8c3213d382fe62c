#include "analysis/AutoCorrelation.h"

#include <algorithm>
#include <cmath>

#include "analysis/RealFft.h"

AutoCorrelationResult IteratedAutoCorrelations(const std::vector<double>& samples, int points, int count) {
    AutoCorrelationResult result;
    if (points < 4) return result;
    const std::size_t n = static_cast<std::size_t>(points);
    RealFft fft(n);
    std::vector<double> in(n, 0.0), out(n);
    std::copy_n(samples.begin(), std::min(n, samples.size()), in.begin());
    // The power spectrum of a transformed array, transformed back, is its autocorrelation.
    const auto autocorrelation = [&](std::vector<double>& function) {
        for (double& v : out) v *= v;
        for (std::size_t i = 0; i < n / 2; ++i) out[i] += out[n / 2 + i];
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(n / 2), out.end(), 0.0);
        function.resize(n);
        fft.InverseTransform(out.data(), function.data());
        fft.Rescale(function.data());
    };
    fft.Transform(out.data(), in.data());
    fft.Rescale(out.data());
    autocorrelation(result.functions[0]);
    const int iterations = std::clamp(count, 0, static_cast<int>(AutoCorrelationResult::kCount) - 1);
    for (int k = 0; k < iterations; ++k) {
        fft.Transform(out.data(), result.functions[static_cast<std::size_t>(k)].data());
        fft.Rescale(out.data());
        result.spectrum.resize(n / 2 + 1);
        for (std::size_t j = 0; j <= n / 2; ++j) {
            const double re = out[j];
            const double im = (j > 0 && j < n / 2) ? out[n / 2 + j] : 0.0;
            result.spectrum[j] = std::sqrt(re * re + im * im);
        }
        autocorrelation(result.functions[static_cast<std::size_t>(k) + 1]);
    }
    result.firstMinimum = FirstAutoCorrelationMinimum(result.functions[0]);
    return result;
}

std::optional<int> FirstAutoCorrelationMinimum(const std::vector<double>& acf) {
    if (acf.empty() || !(acf[0] > 0.0)) return std::nullopt;
    std::size_t i = 0;
    while (i + 1 < acf.size() && acf[i + 1] > 0.0 && acf[i + 1] <= acf[i]) ++i;
    return static_cast<int>(i);
}
