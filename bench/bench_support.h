#pragma once
// What every benchmark program needs to report its runs. On a shared machine the time of
// one run is mostly the scheduler's: a goal against an anchor is judged on the median of
// the ratios of runs made side by side (which saw about the same load), and an absolute
// goal on the best of several runs (load only ever adds to a run's time).
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

// The middle run of several, which a single slow run on a shared machine does not move.
inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

inline double best(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}

// The milliseconds a call takes.
template <typename F>
double milliseconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The milliseconds of processor time the calling thread spends in a call: a run's cost
// without the time the scheduler gave to others, which tells a slow run on a loaded
// machine from slow code.
template <typename F>
double thread_cpu_milliseconds(F&& f) {
  timespec start{}, end{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
  f();
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
  return static_cast<double>(end.tv_sec - start.tv_sec) * 1e3 +
         static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e6;
}

// Runs of a measured call beside its anchor, and the ratio of each pair.
struct Pairs {
  std::vector<double> measured, anchor, ratios;
  double ratio() const { return median(ratios); }
};

// `pairs` pairs of runs of two calls that each return their own milliseconds (so that what
// they set up stays untimed), and after each pair a call that tidies up untimed; every
// other pair runs the anchor first, so that neither always finds the caches as the other
// left them.
template <typename M, typename A, typename T>
Pairs paired_runs(int pairs, M&& measured, A&& anchor, T&& after_each) {
  Pairs p;
  for (int i = 0; i < pairs; ++i) {
    double m = 0, a = 0;
    if (i % 2 == 0) {
      m = measured();
      a = anchor();
    } else {
      a = anchor();
      m = measured();
    }
    after_each();
    p.measured.push_back(m);
    p.anchor.push_back(a);
    p.ratios.push_back(a > 0 ? m / a : 0);
  }
  return p;
}

template <typename M, typename A>
Pairs paired_runs(int pairs, M&& measured, A&& anchor) {
  return paired_runs(pairs, measured, anchor, [] {});
}

// BENCH_PAIRS=1 prints every pair before it.
inline void print_ratios(const char* indent, const Pairs& p) {
  if (std::getenv("BENCH_PAIRS"))
    for (size_t i = 0; i < p.ratios.size(); ++i)
      std::printf("%s  pair %zu: %.2f ms against %.2f ms, %.2fx\n", indent, i + 1, p.measured[i],
                  p.anchor[i], p.ratios[i]);
  std::vector<double> r = p.ratios;
  std::sort(r.begin(), r.end());
  std::printf(
      "%sratio, median of %zu pairs: %.2fx (lowest %.2fx, quartiles %.2fx %.2fx, highest "
      "%.2fx)\n",
      indent, r.size(), median(r), r.front(), r[r.size() / 4], r[r.size() * 3 / 4], r.back());
}

// The verdict on one goal, as its own line.
inline bool report_goal(const char* indent, const char* goal, bool met) {
  std::printf("%sgoal %s: %s\n", indent, met ? "met" : "NOT met", goal);
  return met;
}

// The machine's load average when a benchmark starts, printed with its figures.
inline void print_load() {
  double one = 0, five = 0, fifteen = 0;
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf %lf %lf", &one, &five, &fifteen) == 3)
      std::printf("load average %.2f %.2f %.2f\n", one, five, fifteen);
    std::fclose(f);
  }
}
