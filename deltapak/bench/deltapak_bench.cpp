// bench_deltapak [MB] [rounds]: delta build time and package size for generated firmware
// images of a few MB (default 3) and an edit of them, beside the size of the new images
// compressed alone with the same LZMA settings (package/lzma-new).
//
// Two kinds of edit, interleaved round by round with a new seed each round (default 3 rounds):
//   aligned    insertions and deletions of whole 4-byte words at word offsets, changed words;
//   unaligned  insertions and deletions of any byte length at any offset, changed bytes.
// The images: "modem" and "dsp_code" (diffed with the bytes of each 32-bit word reversed, as
// the device format does for every image not named ".bin") and "boot.bin" (diffed as stored).
// Printed: the median package/lzma-new of each kind with its spread over the rounds, also for
// the word-reversed images and the ".bin" image alone, then time and memory of the first
// aligned build.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "deltapak/dff/allinoneparser/deltapak_log.h"
#include "deltapak/dff/qndiff/fota_package.h"
#include "deltapak/dff/qndiff/image_segments.h"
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

// Insertions and deletions of `unit`-aligned pieces of whole units (unit 4: words), and changed
// bytes at unit offsets; unit 1 edits any byte.
Bytes EditFirmware(Bytes image, std::size_t unit, std::mt19937& rng) {
  for (int i = 0; i < 20; ++i) {
    const std::size_t at = (rng() % (image.size() / unit)) * unit;
    Bytes piece(unit * (1 + rng() % (256 / unit)));
    for (auto& b : piece) b = std::uint8_t(rng());
    image.insert(image.begin() + std::ptrdiff_t(at), piece.begin(), piece.end());
  }
  for (int i = 0; i < 20; ++i) {
    const std::size_t at = (rng() % (image.size() / unit - 256)) * unit;
    image.erase(image.begin() + std::ptrdiff_t(at),
                image.begin() + std::ptrdiff_t(at + unit * (1 + rng() % (256 / unit))));
  }
  for (int i = 0; i < 300; ++i) {
    const std::size_t at = (rng() % (image.size() / unit)) * unit;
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

struct Sizes {
  std::uint64_t package = 0, alone = 0;
  double Ratio() const { return double(package) / double(alone); }
};

// Package bytes and new images compressed alone, in total and by byte order.
struct BuildSizes {
  Sizes all, reversed, kept;
};

std::optional<BuildSizes> Measure(const std::vector<ImageEntry>& old_list,
                                  const std::vector<ImageEntry>& new_list) {
  const std::vector<qn::deltapak::NameModeEntry> table = {
      {"modem", 0}, {"boot.bin", 0}, {"dsp_code", 0}};
  const auto contents = qn::deltapak::SelectAndDiffImages(table, old_list, new_list,
                                                          qn::deltapak::DefaultDeltapakKeys());
  if (!contents) return std::nullopt;
  BuildSizes sizes;
  sizes.all.package = qn::deltapak::PackageLength(contents->images);
  for (const auto& image : contents->images) {
    Sizes& kind = qn::deltapak::KeepsByteOrder(image.name) ? sizes.kept : sizes.reversed;
    kind.package += qn::deltapak::PackageLength({image}) - qn::deltapak::PackageLength({});
  }
  for (const auto& image : new_list) {
    const auto compressed =
        qn::deltapak::CompressStream(image.data, qn::deltapak::EmptyStream::kEncode);
    if (!compressed) return std::nullopt;
    Sizes& kind = qn::deltapak::KeepsByteOrder(image.image_name) ? sizes.kept : sizes.reversed;
    kind.alone += compressed->size();
    sizes.all.alone += compressed->size();
  }
  return sizes;
}

std::string Spread(std::vector<double> ratios) {
  std::sort(ratios.begin(), ratios.end());
  char text[96];
  std::snprintf(text, sizeof text, "%.3f (%zu rounds, %.3f..%.3f)", ratios[ratios.size() / 2],
                ratios.size(), ratios.front(), ratios.back());
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 3.0;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  if (megabytes <= 0 || megabytes > 64 || rounds < 1 || rounds > 50) {
    std::fprintf(stderr, "usage: bench_deltapak [MB, up to 64] [rounds, 1 to 50]\n");
    return 2;
  }
  const std::size_t main_size = std::size_t(megabytes * 1024 * 1024 * 0.5) / 4 * 4;
  const std::size_t part_size = std::size_t(megabytes * 1024 * 1024 * 0.25) / 4 * 4;
  const qn::deltapak::ScopedLogSink quiet([](std::string_view) {});
  const char* kinds[] = {"aligned", "unaligned"};
  std::vector<double> ratios[2][3];  // kind; all, word-reversed, .bin
  double first_seconds = 0;
  long first_peak = 0;
  std::uint64_t first_package = 0, new_total = 0;
  for (int round = 0; round < rounds; ++round) {
    std::mt19937 rng(2026 + round);
    const std::vector<ImageEntry> old_list = {Entry(1, "modem", MakeFirmware(main_size, rng)),
                                              Entry(1, "boot.bin", MakeFirmware(part_size, rng)),
                                              Entry(11, "dsp_code", MakeFirmware(part_size, rng))};
    for (int kind = 0; kind < 2; ++kind) {
      std::vector<ImageEntry> new_list = old_list;
      for (auto& image : new_list) image.data = EditFirmware(image.data, kind == 0 ? 4 : 1, rng);
      ResetPeakMemory();
      const long resident_before = StatusKb("VmRSS");
      const auto start = std::chrono::steady_clock::now();
      const auto sizes = Measure(old_list, new_list);
      if (!sizes) {
        std::fprintf(stderr, "bench_deltapak: the delta build failed\n");
        return 1;
      }
      if (round == 0 && kind == 0) {
        first_seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        first_peak = StatusKb("VmHWM") - resident_before;
        first_package = sizes->all.package;
        for (const auto& image : new_list) new_total += image.data.size();
      }
      ratios[kind][0].push_back(sizes->all.Ratio());
      ratios[kind][1].push_back(sizes->reversed.Ratio());
      ratios[kind][2].push_back(sizes->kept.Ratio());
    }
  }
  std::printf("images: %zu + %zu + %zu bytes old (modem, boot.bin, dsp_code)\n", main_size,
              part_size, part_size);
  for (int kind = 0; kind < 2; ++kind) {
    std::printf("package/lzma-new %-9s: %s\n", kinds[kind], Spread(ratios[kind][0]).c_str());
    std::printf("  word-reversed images: %s\n", Spread(ratios[kind][1]).c_str());
    std::printf("  .bin image:           %s\n", Spread(ratios[kind][2]).c_str());
  }
  std::printf("first aligned build: %.2f s (%.2f MB/s), package %llu bytes, fits the FOTA area "
              "(%llu): %s\n",
              first_seconds, double(new_total) / 1e6 / first_seconds,
              (unsigned long long)first_package, (unsigned long long)qn::deltapak::kFotaAreaLimit,
              first_package <= qn::deltapak::kFotaAreaLimit ? "yes" : "no");
  std::printf("memory the first build added at its peak: %ld KB\n", first_peak);
  return 0;
}
