#pragma once
// The time series module's autocorrelation: the circular autocorrelation of a selection,
// zero-padded (or cut) to the spectrum's N points, iterated (each function the autocorrelation
// of the one before), with the magnitude spectrum of the last function transformed and the first
// minimum of function 1, which the 3D reconstruction proposes as its delay.

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

struct AutoCorrelationResult {
    static constexpr std::size_t kCount = 11;  // function 1 and up to 10 iterations
    // functions[0] .. functions[count]; the rest empty. Each value is divided by N^2.
    std::array<std::vector<double>, kCount> functions;
    // |X_k|/N of the last function transformed (N/2 + 1 values); empty without iterations.
    std::vector<double> spectrum;
    std::optional<int> firstMinimum;  // of function 1; none when it does not start positive

    bool Empty() const { return functions[0].empty(); }
};

// The functions of samples at N = points (at least 4) with min(count, 10) iterations.
// Throws std::bad_alloc.
AutoCorrelationResult IteratedAutoCorrelations(const std::vector<double>& samples, int points, int count);

// The first minimum of an autocorrelation function while it stays positive (or the last
// positive lag before its first zero crossing); none when it does not start positive.
std::optional<int> FirstAutoCorrelationMinimum(const std::vector<double>& acf);
