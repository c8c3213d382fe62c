#pragma once
// Where the document starts a selection: one of 16-bit sound starts on an even sample, so that
// it never begins within a sample's two bytes. Both programs tell the command line's user when
// this moves the start asked for.

#include <cstdint>

constexpr std::uint32_t SelectionStartFor(std::uint32_t first, int bitsPerSample) {
    return bitsPerSample == 16 ? first & ~1u : first;
}
