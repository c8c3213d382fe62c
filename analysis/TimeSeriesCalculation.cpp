#include "analysis/TimeSeriesCalculation.h"

#include "analysis/MutualInformation.h"

TimeSeriesResult CalculateTimeSeries(const std::vector<double>& samples, const TimeSeriesSettings& settings) {
    TimeSeriesResult result;
    result.mode = settings.mode;
    switch (settings.mode) {
        case TimeSeriesMode::Series:
            break;
        case TimeSeriesMode::AutoCorrelation:
            if (samples.size() < TimeSeriesResult::kFewestAutoCorrelationSamples || settings.fftPoints < 4) {
                result.state = TimeSeriesResult::State::TooShort;
                break;
            }
            result.autoCorrelations =
                IteratedAutoCorrelations(samples, settings.fftPoints, settings.correlationCount);
            break;
        case TimeSeriesMode::MutualInformation: {
            if (samples.size() < TimeSeriesResult::kFewestInformationSamples) {
                result.state = TimeSeriesResult::State::TooShort;
                break;
            }
            int tau = settings.maxTau;
            result.information = MutualInformation(samples, settings.boxes, tau);
            if (result.information.empty()) {
                result.state = TimeSeriesResult::State::Constant;
                break;
            }
            result.maxTau = tau;
            result.informationMinimum = FirstMinimum(result.information);
            break;
        }
    }
    return result;
}
