#pragma once
// The spectral computations of the document: magnitude spectra of its samples. One FFT object
// and its buffers are kept between calls of the same size. It asks and shows nothing: running
// out of memory comes back as std::bad_alloc, and the document tells the user.

#include <cstddef>
#include <memory>
#include <vector>

class RealFft;

class SpectrumService {
public:
    SpectrumService();
    ~SpectrumService();
    SpectrumService(const SpectrumService&) = delete;
    SpectrumService& operator=(const SpectrumService&) = delete;

    // |X_k|/N of N values into out (N/2+1 elements). Throws std::bad_alloc.
    void Magnitudes(const double* values, int points, std::vector<double>& out);
    // The spectrum of the first N samples, zeros appended when there are fewer. Throws std::bad_alloc.
    void SpectrumOfStart(const std::vector<double>& samples, int points, std::vector<double>& out);
    // The spectrum of values[start .. start + N - 1]; false (out untouched) when they are not all there.
    bool SpectrumOf(const std::vector<double>& values, std::size_t start, int points,
                    std::vector<double>& out);

private:
    RealFft& FftOfSize(int points);

    std::unique_ptr<RealFft> m_fft;  // kept between spectra of the same size
    std::vector<double> m_in, m_out;
};
