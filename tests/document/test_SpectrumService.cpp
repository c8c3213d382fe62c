#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "document/SpectrumService.h"

TEST(SpectrumService, ACosineOnABinShowsHalfItsAmplitudeThereAndNothingElsewhere) {
    struct Case {
        int points;
        std::size_t bin;
        double amplitude, phase, expected;
    };
    // Inside the spectrum a real sinusoid splits into two bins (half each); DC and N/2 do not.
    const Case cases[] = {
        {1024, 128, 10000.0, 0.0, 5000.0}, {256, 37, 3.0, 1.1, 1.5},
        {16, 1, 2.0, -0.4, 1.0},           {64, 0, 7.0, 0.0, 7.0},
        {64, 32, -0.5, 0.0, 0.5},
    };
    SpectrumService service;  // one object for every size: the kept transform must follow the size
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " points, bin " << c.bin);
        std::vector<double> x(static_cast<std::size_t>(c.points));
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = c.amplitude *
                   std::cos(2.0 * std::numbers::pi * static_cast<double>(c.bin * i) / c.points + c.phase);
        std::vector<double> out;
        service.Magnitudes(x.data(), c.points, out);
        ASSERT_EQ(out.size(), x.size() / 2 + 1);
        for (std::size_t k = 0; k < out.size(); ++k)
            EXPECT_NEAR(out[k], k == c.bin ? c.expected : 0.0, 1e-9 * std::abs(c.amplitude)) << "bin " << k;
    }
}
