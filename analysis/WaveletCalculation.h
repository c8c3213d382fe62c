#pragma once
// The wavelet module's calculation: the continuous wavelet transform of a stretch of samples
// with the parameters of the wavelet window, as a value the window draws, "Export Data" and
// the command line format, and tests check. It runs on any thread; the window runs it on a
// worker of the job runner, the command line on its own thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/CancelToken.h"
#include "analysis/CwtParameters.h"
#include "analysis/WaveletFunction.h"

struct WaveletResult {
    enum class State {
        Done,       // rows x columns display values
        NoSamples,  // nothing was selected
        Nothing,    // the transform is the same everywhere (silence, DC): nothing to show
        Unusable,   // these parameters give no picture (an infinite or huge support, no grid)
        Refused,    // the wavelet text was refused: refusal says why
        NoMemory,   // a buffer could not be had: bytesWanted says how large
        Cancelled,
    };
    State state = State::NoSamples;
    WaveletError refusal;
    std::uint64_t bytesWanted = 0;
    CwtParameters parameters;  // as the transform ran: the stretch in seconds, the sample rate
    int rows = 0;
    int columns = 0;
    // Display values 0..255, row by row, row 0 the bottom band of the picture.
    std::vector<float> values;
    // The frequency each row answers most (the wavelet's centre frequency over the row's scale),
    // bottom row first; empty when the wavelet has no usable centre frequency.
    std::vector<double> rowFrequencies;
    std::string diagnostics;  // the transform's lines about supports and buffers, for a debug log

    bool HasPicture() const { return state == State::Done && rows > 0 && columns > 0; }
    float Value(int row, int column) const {
        return values[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                      static_cast<std::size_t>(column)];
    }
    // The time of column k in seconds, from the start of the stretch.
    double ColumnTime(int column) const;
};

// How far a run has got, read from another thread: rows done of rows to do.
struct WaveletProgress {
    std::atomic<long> rowsDone{0};
    std::atomic<long> rowsTotal{0};
    int Percent() const;
};

// The frequency each row of a transform with these parameters answers most, bottom row first;
// empty when the wavelet text is refused or the wavelet has no usable centre frequency.
std::vector<double> WaveletRowFrequencies(const CwtParameters& parameters);

// The transform of samples[0 .. count - 1] (sampleRate per second) over the whole stretch.
WaveletResult CalculateWavelet(const CwtParameters& parameters, const double* samples, std::size_t count,
                               int sampleRate, const CancelToken& cancel = {},
                               WaveletProgress* progress = nullptr);
