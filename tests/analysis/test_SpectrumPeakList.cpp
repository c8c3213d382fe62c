// The peak list of a spectrum: every harmonic of a low voice, placed between the bins, with
// its level in dB full scale, whatever size a picture of it would have.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/SpectrumPeakList.h"

namespace {

constexpr double kRate = 44100.0;
constexpr std::size_t kPoints = 8192;

// |X_k| / N of the samples by a direct transform in long double, independent of the program's FFT.
std::vector<double> DirectMagnitudes(const std::vector<double>& x) {
    const std::size_t n = x.size();
    std::vector<double> out(n / 2 + 1);
    const long double pi = 3.141592653589793238462643383279L;
    for (std::size_t k = 0; k <= n / 2; ++k) {
        long double re = 0, im = 0;
        for (std::size_t t = 0; t < n; ++t) {
            const long double phase = 2 * pi * static_cast<long double>((k * t) % n) / n;
            re += x[t] * std::cos(phase);
            im -= x[t] * std::sin(phase);
        }
        out[k] = static_cast<double>(std::sqrt(re * re + im * im) / n);
    }
    return out;
}

TEST(SpectrumPeakList, ALowVoiceListsEachHarmonicBetweenTheBins) {
    // 98 Hz and four overtones falling by 4 dB each, on 16-bit full scale 32768.
    const double f0 = 98.0;
    const double amplitudes[] = {16000, 10000, 6300, 4000, 2500};
    std::vector<double> x(kPoints);
    for (std::size_t t = 0; t < kPoints; ++t)
        for (int h = 0; h < 5; ++h)
            x[t] += amplitudes[h] * std::sin(2 * M_PI * f0 * (h + 1) * double(t) / kRate + h);
    const SpectrumPeakList list =
        ListSpectrumPeaks(DirectMagnitudes(x), kPoints, kRate, 16, PeakListSettings{});
    ASSERT_EQ(list.state, SpectrumPeakList::State::Done);
    ASSERT_EQ(list.peaks.size(), 5u);
    const double bin = kRate / kPoints;
    for (int h = 0; h < 5; ++h) {
        SCOPED_TRACE(h + 1);
        const SpectrumPeakRow& peak = list.peaks[static_cast<std::size_t>(h)];
        EXPECT_NEAR(peak.frequency, f0 * (h + 1), 0.15 * bin);
        // A tone between two bins reads up to 3.9 dB low on its bin without a window.
        EXPECT_NEAR(peak.levelDb, 20 * std::log10(amplitudes[h] / 32768.0), 4.0);
        EXPECT_LE(peak.levelDb, 20 * std::log10(amplitudes[h] / 32768.0) + 0.01);
    }
}

TEST(SpectrumPeakList, TheAxisBoundsAndTheFloorDecideWhatIsListed) {
    std::vector<double> x(kPoints);
    for (std::size_t t = 0; t < kPoints; ++t)
        x[t] = 8000 * std::sin(2 * M_PI * 440 * double(t) / kRate) +
               8000 * std::sin(2 * M_PI * 3000 * double(t) / kRate);
    const std::vector<double> spectrum = DirectMagnitudes(x);
    PeakListSettings below3k;
    below3k.highestHz = 2000;
    EXPECT_EQ(ListSpectrumPeaks(spectrum, kPoints, kRate, 16, below3k).peaks.size(), 1u);
    PeakListSettings above500;
    above500.lowestHz = 500;
    const SpectrumPeakList high = ListSpectrumPeaks(spectrum, kPoints, kRate, 16, above500);
    ASSERT_EQ(high.peaks.size(), 1u);
    EXPECT_NEAR(high.peaks[0].frequency, 3000, 1.0);
    // Silence has a spectrum without peaks; two values are no spectrum.
    EXPECT_EQ(ListSpectrumPeaks(std::vector<double>(kPoints / 2 + 1, 0.0), kPoints, kRate, 16, {}).state,
              SpectrumPeakList::State::NoPeaks);
    EXPECT_EQ(ListSpectrumPeaks({1.0, 2.0}, 2, kRate, 16, {}).state, SpectrumPeakList::State::NoSpectrum);
}

}  // namespace
