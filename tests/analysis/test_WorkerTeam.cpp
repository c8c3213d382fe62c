#include "analysis/WorkerTeam.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <stdexcept>
#include <vector>

#include "analysis/CacheLineAllocator.h"

// One team serves loop after loop, of any length, and every index is done exactly once by a
// worker of the team.
TEST(WorkerTeam, EveryIndexOfEveryLoopIsDoneOnceByOneOfItsWorkers) {
    for (unsigned size : {1u, 2u, 3u}) {
        SCOPED_TRACE(size);
        WorkerTeam team(size);
        ASSERT_GE(team.Size(), 1u);
        ASSERT_LE(team.Size(), size);
        for (std::size_t count : {0u, 1u, 2u, 5u, 7u, 64u, 1000u, 3u, 10007u}) {
            SCOPED_TRACE(count);
            std::vector<unsigned> done(count, 0), by(count, ~0u);
            team.Run(count, [&](std::size_t index, unsigned worker) {
                ++done[index];  // each index belongs to one call only
                by[index] = worker;
            });
            for (std::size_t k = 0; k < count; ++k) {
                ASSERT_EQ(done[k], 1u) << "index " << k;
                ASSERT_LT(by[k], team.Size());
            }
        }
    }
}

// A body that throws (out of memory, say) ends the loop; the caller gets the exception and the
// team takes the next loop as before.
TEST(WorkerTeam, AnExceptionOfTheBodyReachesTheCallerAndTheTeamGoesOn) {
    WorkerTeam team(2);
    EXPECT_THROW(team.Run(5000,
                          [](std::size_t index, unsigned) {
                              if (index == 2500) throw std::runtime_error("no memory");
                          }),
                 std::runtime_error);
    std::vector<unsigned> done(300, 0);
    team.Run(done.size(), [&](std::size_t index, unsigned) { ++done[index]; });
    EXPECT_EQ(std::set<unsigned>(done.begin(), done.end()), std::set<unsigned>{1u});
}

// Scratch buffers of neighbouring workers never share a cache line.
TEST(WorkerTeam, ScratchBuffersHaveCacheLinesOfTheirOwn) {
    std::vector<CacheLineVector<double>> buffers;
    for (std::size_t size : {1u, 3u, 8u, 9u, 51u, 52u}) buffers.emplace_back(size, 1.0);
    for (const auto& buffer : buffers) {
        const auto first = reinterpret_cast<std::uintptr_t>(buffer.data());
        EXPECT_EQ(first % kCacheLine, 0u);
        for (const auto& other : buffers) {
            if (&other == &buffer) continue;
            const auto otherFirst = reinterpret_cast<std::uintptr_t>(other.data());
            const auto lastLine = (first + buffer.size() * sizeof(double) - 1) / kCacheLine;
            const auto otherLastLine = (otherFirst + other.size() * sizeof(double) - 1) / kCacheLine;
            EXPECT_TRUE(lastLine < otherFirst / kCacheLine || otherLastLine < first / kCacheLine);
        }
    }
}
