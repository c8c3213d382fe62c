#include "analysis/StoredSamples.h"

namespace StoredSamples {

__attribute__((target_clones("avx2", "default"))) void From16Bit(const std::uint8_t* words, std::size_t count,
                                                                 double* out) {
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::int16_t>(words[2 * i] | (words[2 * i + 1] << 8));
}

__attribute__((target_clones("avx2", "default"))) void From8Bit(const std::uint8_t* bytes, std::size_t count,
                                                                double* out) {
    for (std::size_t i = 0; i < count; ++i) out[i] = bytes[i];
}

}  // namespace StoredSamples
