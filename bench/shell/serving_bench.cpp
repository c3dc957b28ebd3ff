// Serving the main script from the embedded table (a brotli decode at every
// request) against reading the same file uncompressed from disk.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/asset_serving.hpp"

namespace {

// Times each call on its own with the monotonic clock and returns the middle time in microseconds.
// `runs` must be at least 1, as with 0 there is no element to return.
template <typename Work>
double medianMicros(int runs, Work work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  // Only the middle element has to be in its sorted place: for 201 runs that is index 100, with
  // 100 times on either side.
  std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
  return times[runs / 2];
}

}  // namespace

int main() {
  const auto& table = qv::embeddedAssetTable();
  const qv::AssetEntry* main = nullptr;
  // Takes the .js entry with the largest decoded size; on a tie the first one stays. `main` points
  // into the table's entries.
  for (const auto& entry : table.entries)
    if (entry.path.ends_with(".js") && (!main || entry.decodedSize > main->decodedSize)) main = &entry;
  if (!main) {
    std::fprintf(stderr, "the table holds no script\n");
    return 1;
  }
  const std::string address = "quorvel://localhost" + std::string(main->path);
  // The same file, uncompressed on disk: written from the table itself so it
  // is exactly the build the table holds.
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "quorvel-serving-bench.js";
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // first timed read.
  std::ofstream(file, std::ios::binary) << qv::decodeEntry(*main);
  constexpr int kRuns = 201;
  // Both workloads add their sizes here, which keeps their results in use so the reads cannot be
  // optimised away.
  std::size_t sink = 0;

  const double fromTable =
      medianMicros(kRuns, [&] { sink += qv::serveEmbeddedFile(table, address, "quorvel://localhost").body.size(); });
  const double fromDisk = medianMicros(kRuns, [&] {
    // Opening at the end makes tellg give the file's size, hence the seek back before reading.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    std::string content(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    sink += content.size();
  });
  std::filesystem::remove(file);
  if (sink == 0) return 1;

  std::printf("main script %s: %zu bytes, %zu compressed\n", std::string(main->path).c_str(), main->decodedSize,
              main->compressed.size());
  std::printf("serve from table (brotli decode), median of %d: %.1f us\n", kRuns, fromTable);
  std::printf("read from disk (uncompressed),    median of %d: %.1f us\n", kRuns, fromDisk);
  std::printf("ratio table/disk: %.2f (goal <= 2.00)\n", fromTable / fromDisk);
  return 0;
}
