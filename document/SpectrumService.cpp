#include "document/SpectrumService.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "analysis/RealFft.h"

SpectrumService::SpectrumService() = default;
SpectrumService::~SpectrumService() = default;

RealFft& SpectrumService::FftOfSize(int points) {
    // One transform object per size, kept: building the tables costs more than a transform.
    if (!m_fft || static_cast<int>(m_fft->Size()) != points)
        m_fft = std::make_unique<RealFft>(static_cast<std::size_t>(points));
    return *m_fft;
}

void SpectrumService::Magnitudes(const double* values, int points, std::vector<double>& out) {
    RealFft& fft = FftOfSize(points);
    const std::size_t n = static_cast<std::size_t>(points);
    m_out.resize(n);
    fft.Transform(m_out.data(), values);
    fft.Rescale(m_out.data());
    out.resize(n / 2 + 1);
    for (std::size_t k = 0; k <= n / 2; ++k) {
        const double re = m_out[k];
        const double im = (k > 0 && k < n / 2) ? m_out[n / 2 + k] : 0.0;  // bins 0 and N/2 are real
        out[k] = std::sqrt(re * re + im * im);
    }
}

void SpectrumService::SpectrumOfStart(const std::vector<double>& samples, int points,
                                      std::vector<double>& out) {
    const std::size_t n = static_cast<std::size_t>(points);
    m_in.assign(n, 0.0);
    std::copy_n(samples.begin(), std::min(n, samples.size()), m_in.begin());
    Magnitudes(m_in.data(), points, out);
}

bool SpectrumService::SpectrumOf(const std::vector<double>& values, std::size_t start, int points,
                                 std::vector<double>& out) {
    if (points < 1 || values.size() < static_cast<std::size_t>(points) || start + points > values.size())
        return false;
    Magnitudes(values.data() + start, points, out);
    return true;
}
