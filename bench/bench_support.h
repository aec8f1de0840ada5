#pragma once
// What every benchmark program needs to report its runs.
#include <algorithm>
#include <vector>

// The middle run of several, which a single slow run on a shared machine does not move.
inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
