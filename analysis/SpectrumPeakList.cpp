#include "analysis/SpectrumPeakList.h"

#include <cmath>

#include "analysis/SpectrumPeaks.h"
#include "analysis/SpectrumScale.h"

SpectrumPeakList ListSpectrumPeaks(const std::vector<double>& spectrum, std::size_t signalLength,
                                   double sampleRate, int bitsPerSample, const PeakListSettings& settings) {
    SpectrumPeakList list;
    const std::size_t n = spectrum.size();
    if (n < 3 || !(sampleRate > 0.0)) return list;
    const int points = static_cast<int>(2 * (n - 1));
    const int bits = bitsPerSample > 0 ? bitsPerSample : 16;
    const auto frequencyOf = [&](double bin) { return SpectrumScale::BinFrequency(bin, sampleRate, points); };
    // The search starts at the last bin at or below the lowest frequency (bins are compared by
    // their whole hertz, as the axis places them).
    std::size_t start = 0;
    for (std::size_t i = 1; i + 1 < n && std::trunc(frequencyOf(double(i))) <= settings.lowestHz; ++i)
        ++start;
    std::vector<SpectrumPeak> found;
    FindSpectrumPeaks(spectrum, start, settings.neighbourDistance,
                      kSpectrumPeakFloor * SpectrumScale::Magnitude(0.0, bits), found);
    list.state = SpectrumPeakList::State::NoPeaks;
    for (const SpectrumPeak& peak : found) {
        const double binFrequency = frequencyOf(double(peak.index));
        if (std::trunc(binFrequency) > settings.highestHz) continue;
        SpectrumPeakRow row;
        row.bin = peak.index;
        row.magnitude = peak.value;
        row.binFrequency = binFrequency;
        row.frequency = frequencyOf(PeakBin(spectrum, peak.index, signalLength));
        row.levelDb = SpectrumScale::LevelDb(peak.value, bits);
        list.peaks.push_back(row);
    }
    if (!list.peaks.empty()) list.state = SpectrumPeakList::State::Done;
    return list;
}
