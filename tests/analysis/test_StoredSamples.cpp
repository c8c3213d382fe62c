#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "analysis/StoredSamples.h"

// Stored words and bytes worked out by hand, 37 of them, read at every count up to all of them
// and from an odd offset, so that the vectorised loops' remainders are read too.
TEST(StoredSamples, WordsAndBytesReadAsTheirValuesAtAnyCountAndOffset) {
    const std::vector<std::pair<std::uint16_t, double>> wordValues = {
        {0x0000, 0},      {0x0001, 1},    {0xFFFF, -1},   {0x7FFF, 32767},
        {0x8000, -32768}, {0x1234, 4660}, {0xEDCC, -4660}};
    const std::vector<std::pair<std::uint8_t, double>> byteValues = {
        {0, 0}, {1, 1}, {127, 127}, {128, 128}, {255, 255}};
    std::vector<std::uint8_t> words, bytes;
    std::vector<double> wordsExpected, bytesExpected;
    for (std::size_t i = 0; i < 37; ++i) {
        const auto [word, value] = wordValues[i % wordValues.size()];
        words.push_back(static_cast<std::uint8_t>(word & 0xFF));  // little-endian: low byte first
        words.push_back(static_cast<std::uint8_t>(word >> 8));
        wordsExpected.push_back(value);
        bytes.push_back(byteValues[i % byteValues.size()].first);
        bytesExpected.push_back(byteValues[i % byteValues.size()].second);
    }
    for (std::size_t offset : {0u, 3u})
        for (std::size_t count = 0; offset + count <= 37; ++count) {
            SCOPED_TRACE(testing::Message() << "offset " << offset << ", count " << count);
            std::vector<double> out(count + 1, 99.0);  // one more: nothing is written beyond count
            StoredSamples::From16Bit(words.data() + 2 * offset, count, out.data());
            EXPECT_EQ(
                std::vector<double>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(count)),
                std::vector<double>(wordsExpected.begin() + static_cast<std::ptrdiff_t>(offset),
                                    wordsExpected.begin() + static_cast<std::ptrdiff_t>(offset + count)));
            EXPECT_EQ(out[count], 99.0);
            out.assign(count + 1, 99.0);
            StoredSamples::From8Bit(bytes.data() + offset, count, out.data());
            EXPECT_EQ(
                std::vector<double>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(count)),
                std::vector<double>(bytesExpected.begin() + static_cast<std::ptrdiff_t>(offset),
                                    bytesExpected.begin() + static_cast<std::ptrdiff_t>(offset + count)));
            EXPECT_EQ(out[count], 99.0);
        }
}
