/*
 * One mutex guards the engine and the replacement source, so next, reseed and setSource may be
 * called from any thread. next uses the installed source when there is one. reseed mixes a draw
 * from the current engine with the seed's 64 bits.
 */
#include "platform/Random.h"

#include <cstring>
#include <mutex>
#include <random>

namespace korvelin {
namespace {
std::mutex mutex;
std::mt19937_64 engine{std::random_device{}()};
Random::Source source;
}  // namespace

double Random::next() {
    std::lock_guard lock(mutex);
    if (source) return source();
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

void Random::reseed(double seed) {
    std::lock_guard lock(mutex);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &seed, sizeof bits);
    std::seed_seq sequence{static_cast<std::uint32_t>(engine()), static_cast<std::uint32_t>(bits),
                           static_cast<std::uint32_t>(bits >> 32)};
    engine.seed(sequence);
}

void Random::setSource(Source replacement) {
    std::lock_guard lock(mutex);
    source = std::move(replacement);
}

}  // namespace korvelin
