#pragma once
// The sound as the program stores it, 8-bit bytes or 16-bit little-endian words, read into
// doubles in bulk for a calculation: one tight loop that the compiler vectorises, instead of a
// call per sample, which cost a sonogram column about as much as its transform.

#include <cstddef>
#include <cstdint>

namespace StoredSamples {

// count 16-bit little-endian words from words on: their values, -32768 .. 32767.
void From16Bit(const std::uint8_t* words, std::size_t count, double* out);
// count 8-bit bytes: their values as stored, 0 .. 255 (silence is 128).
void From8Bit(const std::uint8_t* bytes, std::size_t count, double* out);

}  // namespace StoredSamples
