#pragma once
// The time series module's calculation: for the mode of the window, the iterated
// autocorrelations of the selection or its mutual information over the delay, with the state
// that says why there is no curve (too few samples, a constant series). The series mode shows
// the samples themselves and needs nothing computed.

#include <cstddef>
#include <optional>
#include <vector>

#include "analysis/AutoCorrelation.h"

enum class TimeSeriesMode : int { Series = 0, AutoCorrelation = 1, MutualInformation = 2 };

struct TimeSeriesSettings {
    TimeSeriesMode mode = TimeSeriesMode::Series;
    int correlationCount = 3;  // iterations of the autocorrelation (1 .. 10)
    int boxes = 16;            // boxes of the mutual information's histogram
    int maxTau = 100;          // largest delay of the mutual information
    int fftPoints = 8192;      // the autocorrelation's N
};

struct TimeSeriesResult {
    // The fewest samples each calculation takes.
    static constexpr std::size_t kFewestAutoCorrelationSamples = 11, kFewestInformationSamples = 101;
    enum class State {
        Done,
        TooShort,  // fewer samples than the mode's calculation takes
        Constant,  // the series is constant: it has no mutual information
    };
    TimeSeriesMode mode = TimeSeriesMode::Series;
    State state = State::Done;
    AutoCorrelationResult autoCorrelations;  // the autocorrelation mode's
    std::vector<double> information;         // I(0) .. I(maxTau), the mutual information mode's
    int maxTau = 0;                         // the largest delay computed (below the setting for short series)
    std::optional<int> informationMinimum;  // the first minimum of the information

    bool HasCurve() const { return state == State::Done; }
};

// Throws std::bad_alloc.
TimeSeriesResult CalculateTimeSeries(const std::vector<double>& samples, const TimeSeriesSettings& settings);
