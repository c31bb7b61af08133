#pragma once
// The figures an accuracy table reports: median, 90th percentile and worst.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace trevanox::bench {

struct Stats {
    double median = 0, p90 = 0, worst = 0;
};

inline Stats stats(std::vector<double> v)
{
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    const auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<std::size_t>(q * (v.size() - 1) + 0.5))]; };
    return {at(0.5), at(0.9), v.back()};
}

}  // namespace trevanox::bench
