#pragma once
// What every benchmark program needs to report its runs.
#include <algorithm>
#include <chrono>
#include <vector>

// The middle run of several, which a single slow run on a shared machine does not move.
inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The milliseconds a call takes.
template <typename F>
double milliseconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}
