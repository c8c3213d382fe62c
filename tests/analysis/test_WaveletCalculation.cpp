// The wavelet module's calculation: a result value with the picture's rows, columns and row
// frequencies, or the state that says why there is no picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/WaveletCalculation.h"

namespace {

constexpr int kRate = 8000;

std::vector<double> Tone(double hz, std::size_t count) {
    std::vector<double> s(count);
    for (std::size_t i = 0; i < count; ++i) s[i] = 10000.0 * std::sin(2 * M_PI * hz * double(i) / kRate);
    return s;
}

CwtParameters Morlet() {
    CwtParameters p;
    p.wavelet = "morlet,2";
    p.scale_first = 0.05f;   // 20 Hz
    p.scale_last = 0.0005f;  // 2 kHz
    p.scale_count = 60;
    p.time_count = 16;
    p.division_type = 2;
    return p;
}

TEST(WaveletCalculation, ATonesStrongestRowIsTheRowOfItsFrequency) {
    const std::vector<double> tone = Tone(440.0, 4000);
    WaveletProgress progress;
    const WaveletResult r = CalculateWavelet(Morlet(), tone.data(), tone.size(), kRate, {}, &progress);
    ASSERT_EQ(r.state, WaveletResult::State::Done);
    ASSERT_EQ(r.rows, 60);
    ASSERT_EQ(r.columns, 16);
    ASSERT_EQ(r.values.size(), 60u * 16u);
    ASSERT_EQ(r.rowFrequencies.size(), 60u);
    EXPECT_FLOAT_EQ(r.parameters.end_time, 0.5f);  // the whole stretch, in seconds
    EXPECT_DOUBLE_EQ(r.ColumnTime(8), 0.25);
    EXPECT_EQ(progress.Percent(), 100);
    // The middle column, away from the edges: the loudest row answers 440 Hz within a row's spacing.
    int loudest = 0;
    for (int row = 0; row < r.rows; ++row)
        if (r.Value(row, 8) > r.Value(loudest, 8)) loudest = row;
    const double spacing = std::pow(100.0, 1.0 / 60.0);
    const double hz = r.rowFrequencies[static_cast<std::size_t>(loudest)];
    EXPECT_LT(std::max(hz / 440.0, 440.0 / hz), spacing) << hz;
    EXPECT_EQ(*std::max_element(r.values.begin(), r.values.end()), 255.0f);
    EXPECT_GE(*std::min_element(r.values.begin(), r.values.end()), 0.0f);
}

TEST(WaveletCalculation, EachReasonForNoPictureHasItsOwnState) {
    using State = WaveletResult::State;
    const std::vector<double> tone = Tone(440.0, 4000), silence(4000, 0.0);
    CwtParameters refused = Morlet();
    refused.wavelet = "morlet,2,3";
    CwtParameters unusable = Morlet();
    unusable.wavelet = "morlet,1e30";
    CancelToken cancelled;
    cancelled.Cancel();
    struct Case {
        const char* what;
        WaveletResult result;
        State state;
    };
    const Case cases[] = {
        {"no samples", CalculateWavelet(Morlet(), tone.data(), 0, kRate), State::NoSamples},
        {"silence", CalculateWavelet(Morlet(), silence.data(), silence.size(), kRate), State::Nothing},
        {"refused arguments", CalculateWavelet(refused, tone.data(), tone.size(), kRate), State::Refused},
        {"a support too wide", CalculateWavelet(unusable, tone.data(), tone.size(), kRate), State::Unusable},
        {"cancelled", CalculateWavelet(Morlet(), tone.data(), tone.size(), kRate, cancelled),
         State::Cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.result.state, c.state);
        EXPECT_FALSE(c.result.HasPicture());
        EXPECT_TRUE(c.result.values.empty());
    }
    EXPECT_EQ(cases[2].result.refusal.code, WaveletError::morlet_arguments);
}

}  // namespace
