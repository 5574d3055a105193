#pragma once

#include <algorithm>
#include <vector>

// The median of a benchmark's figures; 0 for none.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A benchmark's figures as the README gives them: the median, and the
// range from the least to the greatest.
struct Spread
{
    double median = 0;
    double least = 0;
    double greatest = 0;
};

inline Spread SpreadOf(const std::vector<double>& values)
{
    Spread spread;
    if (values.empty())
        return spread;
    spread.median = Median(values);
    const auto [least, greatest] = std::minmax_element(values.begin(), values.end());
    spread.least = *least;
    spread.greatest = *greatest;
    return spread;
}
