#pragma once
#include <functional>

namespace korvelin {

// The program's one random source: uniform values in [0, 1). Tests replace
// the source so that nothing depends on chance (and no browser is opened).
class Random {
public:
    using Source = std::function<double()>;

    static double next();
    // Mixes `seed` into the generator's state; an unchanged seed does not
    // restart the sequence.
    static void reseed(double seed);
    static void setSource(Source source);  // an empty source restores the generator
};

}  // namespace korvelin
