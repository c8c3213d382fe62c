#pragma once
// The peaks of a selection's spectrum as numbers: the FFT window's peak markers and the
// "fftpeaks" table both come from here. A peak is a bin that FindSpectrumPeaks finds between
// the lowest and highest frequency of the window's axis (its settings, in Hz), above a floor of
// -68 dB full scale; its frequency lies between the bins where the steady tone behind it is
// (PeakBin), its level is in dB full scale. Nothing here depends on a picture's size.

#include <cstddef>
#include <vector>

struct PeakListSettings {
    double lowestHz = 20.0;      // bins at or below this are not searched
    double highestHz = 10000.0;  // peaks above this are not listed
    int neighbourDistance = 4;   // bins to each side a peak must stand out from
};

struct SpectrumPeakRow {
    std::size_t bin = 0;        // the bin the peak was found on
    double magnitude = 0.0;     // its value |X_k|/N
    double binFrequency = 0.0;  // the bin's own frequency, Hz
    double frequency = 0.0;     // where between the bins the tone lies, Hz
    double levelDb = 0.0;       // dB full scale
};

struct SpectrumPeakList {
    enum class State {
        Done,        // peaks holds at least one peak
        NoSpectrum,  // too few values for a spectrum
        NoPeaks,     // a spectrum without a peak above the floor (silence, noise below -68 dB)
    };
    State state = State::NoSpectrum;
    std::vector<SpectrumPeakRow> peaks;  // in frequency order
};

// A peak quieter than this, relative to a full-scale sine (-68 dB), is no peak.
inline constexpr double kSpectrumPeakFloor = 4e-4;

// The peaks of spectrum (bins 0 .. N/2 of an N-point transform of signalLength samples, padded
// to N with zeros when shorter) of a sound of sampleRate and bitsPerSample.
SpectrumPeakList ListSpectrumPeaks(const std::vector<double>& spectrum, std::size_t signalLength,
                                   double sampleRate, int bitsPerSample, const PeakListSettings& settings);
