#pragma once
// One row of the table tools/bench prints: a figure measured beside the floor it is judged against, in
// the same process run. Each benchmark adds its rows to the file named by $KS_BENCH_TABLE (tab-separated:
// name, figure, floor, unit, ratio, target, met) and echoes them on stdout, so a benchmark run by hand
// says the same.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace ks::bench {

// What the target bounds: the ratio figure / floor, or the figure itself (floor 0 means there is
// none); At_least turns the bound round (rates, where more is better). Shown rows carry no target of
// their own: they stand beside a row that does, to show how its figure moves (the table counts them
// apart).
enum class Bound { Ratio_at_most, Figure_at_most, Figure_at_least, Shown };

inline bool table_row(const std::string& name, double figure, double floor, const std::string& unit, Bound bound,
                      double target) {
  const double ratio = floor > 0.0 ? figure / floor : 0.0;
  bool met = false;
  char target_text[64];
  switch (bound) {
    case Bound::Ratio_at_most:
      met = floor > 0.0 && ratio <= target;
      std::snprintf(target_text, sizeof target_text, "ratio <= %.2f", target);
      break;
    case Bound::Figure_at_most:
      met = figure <= target;
      std::snprintf(target_text, sizeof target_text, "<= %.4g %s", target, unit.c_str());
      break;
    case Bound::Figure_at_least:
      met = figure >= target;
      std::snprintf(target_text, sizeof target_text, ">= %.4g %s", target, unit.c_str());
      break;
    case Bound::Shown: std::snprintf(target_text, sizeof target_text, "(shown)"); break;
  }
  char ratio_text[32] = "-";
  if (floor > 0.0) std::snprintf(ratio_text, sizeof ratio_text, "%.2f", ratio);
  char floor_text[32] = "-";
  if (floor > 0.0) std::snprintf(floor_text, sizeof floor_text, "%.4g", floor);
  const char* verdict = bound == Bound::Shown ? "shown" : met ? "met" : "MISSED";
  std::printf("row: %s: %.4g %s (floor %s, ratio %s, target %s) %s\n", name.c_str(), figure, unit.c_str(), floor_text,
              ratio_text, target_text, verdict);
  if (const char* path = std::getenv("KS_BENCH_TABLE"); path && *path) {
    if (std::FILE* f = std::fopen(path, "a")) {
      std::fprintf(f, "%s\t%.4g\t%s\t%s\t%s\t%s\t%s\n", name.c_str(), figure, floor_text, unit.c_str(), ratio_text,
                   target_text, verdict);
      std::fclose(f);
    }
  }
  std::fflush(stdout);
  return met;
}

/// Peak resident memory of this process so far, in MB.
inline double peak_mb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      double kb = 0.0;
      status >> kb;
      return kb / 1024.0;
    }
    std::getline(status, key);
  }
  return 0.0;
}

}  // namespace ks::bench
