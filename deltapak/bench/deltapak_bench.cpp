// bench_deltapak [MB]: delta build time and package size for a generated firmware image of a few
// MB (default 3) and an edit of it (insertions, deletions, changed constants), beside the size
// of the new images compressed alone with the same LZMA settings.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "deltapak/dff/allinoneparser/deltapak_log.h"
#include "deltapak/dff/qndiff/fota_package.h"
#include "deltapak/dff/qndiff/lzma_stream.h"

namespace {

using qn::deltapak::ImageEntry;
using Bytes = std::vector<std::uint8_t>;

// Code-like bytes: 4-byte words drawn with a skewed distribution from a vocabulary, with runs of
// text and of zero padding, as firmware images hold them.
Bytes MakeFirmware(std::size_t size, std::mt19937& rng) {
  std::vector<std::uint32_t> words(6000);
  for (auto& w : words) w = std::uint32_t(rng());
  std::geometric_distribution<std::size_t> pick(0.004);
  Bytes out;
  out.reserve(size);
  while (out.size() < size) {
    const unsigned kind = rng() % 100;
    if (kind < 90) {
      const std::uint32_t w = words[pick(rng) % words.size()];
      for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(w >> (8 * i)));
    } else if (kind < 97) {
      static const char kText[] = "modem state %d timer %u expired at cell %x\n";
      out.insert(out.end(), kText, kText + sizeof kText - 1);
    } else {
      out.insert(out.end(), 4 * (1 + rng() % 16), 0);
    }
  }
  out.resize(size);
  return out;
}

// Insertions and deletions of whole words, and changed 4-byte constants.
Bytes EditFirmware(Bytes image, std::mt19937& rng) {
  for (int i = 0; i < 20; ++i) {
    const std::size_t at = (rng() % (image.size() / 4)) * 4;
    Bytes piece(4 * (1 + rng() % 64));
    for (auto& b : piece) b = std::uint8_t(rng());
    image.insert(image.begin() + std::ptrdiff_t(at), piece.begin(), piece.end());
  }
  for (int i = 0; i < 20; ++i) {
    const std::size_t at = (rng() % (image.size() / 4 - 64)) * 4;
    image.erase(image.begin() + std::ptrdiff_t(at),
                image.begin() + std::ptrdiff_t(at + 4 * (1 + rng() % 64)));
  }
  for (int i = 0; i < 300; ++i) {
    const std::size_t at = (rng() % (image.size() / 4)) * 4;
    image[at] = std::uint8_t(image[at] + 1 + rng() % 8);
  }
  return image;
}

// A "Vm...:" figure of /proc/self/status in KB.
long StatusKb(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
  return -1;
}

// Restarts the peak resident size from the current one (Linux 4.0 and later).
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

ImageEntry Entry(std::uint32_t core, const char* name, Bytes data) {
  ImageEntry e;
  e.image_core = core;
  e.image_name = name;
  e.data = std::move(data);
  return e;
}

}  // namespace

int main(int argc, char** argv) {
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 3.0;
  if (megabytes <= 0 || megabytes > 64) {
    std::fprintf(stderr, "usage: bench_deltapak [MB, up to 64]\n");
    return 2;
  }
  std::mt19937 rng(2026);
  const std::size_t main_size = std::size_t(megabytes * 1024 * 1024 * 0.75) / 4 * 4;
  const std::size_t dsp_size = std::size_t(megabytes * 1024 * 1024 * 0.25) / 4 * 4;
  std::vector<ImageEntry> old_list = {Entry(1, "modem", MakeFirmware(main_size, rng)),
                                      Entry(11, "dsp_code", MakeFirmware(dsp_size, rng))};
  std::vector<ImageEntry> new_list = old_list;
  for (auto& image : new_list) image.data = EditFirmware(image.data, rng);
  const std::vector<qn::deltapak::NameModeEntry> table = {{"modem", 0}, {"dsp_code", 0}};
  const qn::deltapak::ScopedLogSink quiet([](std::string_view) {});

  ResetPeakMemory();
  const long resident_before = StatusKb("VmRSS");
  const auto start = std::chrono::steady_clock::now();
  const auto contents = qn::deltapak::SelectAndDiffImages(table, old_list, new_list,
                                                          qn::deltapak::DefaultDeltapakKeys());
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!contents) {
    std::fprintf(stderr, "bench_deltapak: the delta build failed\n");
    return 1;
  }
  const std::uint64_t package = qn::deltapak::PackageLength(contents->images);
  std::uint64_t alone = 0, new_total = 0;
  for (const auto& image : new_list) {
    const auto compressed =
        qn::deltapak::CompressStream(image.data, qn::deltapak::EmptyStream::kEncode);
    if (!compressed) return 1;
    alone += compressed->size();
    new_total += image.data.size();
  }
  const long build_peak = StatusKb("VmHWM") - resident_before;
  std::printf("images: %llu bytes new (%zu + %zu old)\n", (unsigned long long)new_total, main_size,
              dsp_size);
  std::printf("build time: %.2f s (%.2f MB/s)\n", seconds, double(new_total) / 1e6 / seconds);
  std::printf("package: %llu bytes; fits the FOTA area (%llu): %s\n", (unsigned long long)package,
              (unsigned long long)qn::deltapak::kFotaAreaLimit,
              package <= qn::deltapak::kFotaAreaLimit ? "yes" : "no");
  std::printf("new images compressed alone: %llu bytes\n", (unsigned long long)alone);
  std::printf("package/lzma-new: %.3f (goal at most 0.25)\n", double(package) / double(alone));
  std::printf("memory the build added at its peak: %ld KB (the images themselves: %llu KB)\n",
              build_peak, (unsigned long long)((new_total + main_size + dsp_size) / 1024));
  return 0;
}
