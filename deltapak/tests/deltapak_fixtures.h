// Test builders and readers written from the file formats: all-in-one images, source containers,
// a raw LZMA1 reader over liblzma, a diff applier and a package reader.
#pragma once

#include <lzma.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "deltapak/dff/allinoneparser/sha1.h"
#include "platform/byte_reader.h"
#include "platform/byte_writer.h"

namespace qn::deltapak::testing {

inline constexpr char kTestKey[] = "Qn7dpk";

struct FixtureImage {
  std::uint32_t core = 1;
  std::uint32_t load = 0;
  std::uint32_t exec = 0;
  std::uint32_t type = 0;
  std::string name;
  std::vector<std::uint8_t> data;
};

inline Digest Hmac(std::span<const std::uint8_t> bytes, const std::string& key = kTestKey) {
  Digest d{};
  ComputeHmac(key, bytes, d);
  return d;
}

// An all-in-one image with `magic`, entries and data as the format lays them out.
inline Bytes BuildAllInOne(std::uint32_t magic, const std::vector<FixtureImage>& images,
                           const std::string& key = kTestKey) {
  Bytes out;
  PutU32(out, magic);
  PutU32(out, 1);
  out.insert(out.end(), 20, 0);
  PutU32(out, std::uint32_t(images.size()));
  for (const auto& image : images) {
    PutU32(out, image.core);
    PutU32(out, image.load);
    PutU32(out, image.exec);
    PutU32(out, image.type);
    PutU32(out, std::uint32_t(image.name.size()));
    PutText(out, image.name);
    PutU32(out, std::uint32_t(image.data.size()));
    PutBytes(out, Hmac(image.data, key));
  }
  for (const auto& image : images) PutBytes(out, image.data);
  const Digest check = Hmac(std::span(out).subspan(28), key);
  std::copy(check.begin(), check.end(), out.begin() + 8);
  return out;
}

// An outer image holding `main` with a DSP entry (core 7) inserted at `dsp_at`.
inline Bytes BuildOuter(std::vector<FixtureImage> main, const std::vector<FixtureImage>& dsp,
                        std::size_t dsp_at = 1) {
  FixtureImage nested{7, 0x100, 0x200, 0, "dsp.img", BuildAllInOne(5847, dsp)};
  main.insert(main.begin() + std::ptrdiff_t(std::min(dsp_at, main.size())), nested);
  return BuildAllInOne(9527, main);
}

inline std::string IniFor(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i)
    text += "[image" + std::to_string(i) + "]\nimage_core=1\nimage_name=" + names[i] + "\n";
  return text;
}

// A container with tag "HEAD" (12-byte head) or "PASS" (44-byte head).
inline Bytes BuildContainer(const std::string& tag, const Bytes& image, const std::string& main_ini,
                            const std::string& dsp_ini, std::uint32_t skip = 0) {
  Bytes out;
  PutText(out, tag);
  PutU32(out, skip);
  PutU32(out, std::uint32_t(image.size()));
  if (tag == "PASS") out.insert(out.end(), 32, 0xEE);
  out.insert(out.end(), skip, 0xDD);
  PutBytes(out, image);
  PutU32(out, std::uint32_t(main_ini.size()));
  PutText(out, main_ini);
  PutU32(out, std::uint32_t(dsp_ini.size()));
  PutText(out, dsp_ini);
  return out;
}

// Decodes a stream of header (u32 91, u32 4096) plus raw LZMA1 with end marker through
// liblzma's raw decoder; nullopt when the header differs or the stream does not decode.
inline std::optional<Bytes> DecodeStream(std::span<const std::uint8_t> stream) {
  ByteReader reader(stream);
  std::uint32_t props = 0, dict = 0;
  if (!reader.ReadU32(props) || !reader.ReadU32(dict) || props != 91 || dict != 4096)
    return std::nullopt;
  if (reader.AtEnd()) return Bytes{};
  lzma_options_lzma options{};
  options.dict_size = dict;
  options.lc = props % 9;
  options.lp = (props / 9) % 5;
  options.pb = props / 45;
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  lzma_stream strm = LZMA_STREAM_INIT;
  if (lzma_raw_decoder(&strm, filters) != LZMA_OK) return std::nullopt;
  Bytes out(1 << 16);
  strm.next_in = reader.Rest().data();
  strm.avail_in = reader.Remaining();
  lzma_ret ret = LZMA_OK;
  std::size_t produced = 0;
  while (ret == LZMA_OK) {
    if (produced == out.size()) out.resize(out.size() * 2);
    strm.next_out = out.data() + produced;
    strm.avail_out = out.size() - produced;
    ret = lzma_code(&strm, LZMA_FINISH);
    produced = out.size() - strm.avail_out;
  }
  const bool whole = ret == LZMA_STREAM_END && strm.avail_in == 0;
  lzma_end(&strm);
  if (!whole) return std::nullopt;
  out.resize(produced);
  return out;
}

// Applies control, diff and extra streams to `old` as the stream format defines them; nullopt
// when a triple reaches outside the old block, the new block or the streams.
inline std::optional<Bytes> ApplyDiff(std::span<const std::uint8_t> old, const Bytes& control,
                                      const Bytes& diff, const Bytes& extra) {
  if (control.size() % 12 != 0) return std::nullopt;
  Bytes out;
  ByteReader ctrl(control);
  std::int64_t old_pos = 0;
  std::size_t diff_pos = 0, extra_pos = 0;
  std::uint32_t diff_length = 0, extra_length = 0, seek = 0;
  while (ctrl.ReadU32(diff_length) && ctrl.ReadU32(extra_length) && ctrl.ReadU32(seek)) {
    if (diff_pos + diff_length > diff.size() || extra_pos + extra_length > extra.size())
      return std::nullopt;
    if (old_pos < 0 || old_pos + diff_length > std::int64_t(old.size())) return std::nullopt;
    for (std::uint32_t i = 0; i < diff_length; ++i)
      out.push_back(std::uint8_t(old[std::size_t(old_pos) + i] + diff[diff_pos + i]));
    diff_pos += diff_length;
    old_pos += diff_length;
    out.insert(out.end(), extra.begin() + std::ptrdiff_t(extra_pos),
               extra.begin() + std::ptrdiff_t(extra_pos + extra_length));
    extra_pos += extra_length;
    old_pos += std::int32_t(seek);
  }
  if (diff_pos != diff.size() || extra_pos != extra.size()) return std::nullopt;
  return out;
}

// Words reversed as the diff sees every image whose name does not end in ".bin".
inline Bytes Reversed(Bytes bytes) {
  if (bytes.size() % 4 == 0)
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
      std::swap(bytes[i], bytes[i + 3]);
      std::swap(bytes[i + 1], bytes[i + 2]);
    }
  return bytes;
}

// A package read back field by field.
struct ReadSegment {
  std::uint32_t max_block = 0, new_block = 0, control = 0, diff = 0, extra = 0;
  Bytes data;
};
struct ReadImage {
  std::uint32_t core = 0, load = 0, exec = 0, mode = 0, total = 0, count = 0;
  Digest check{};
  std::vector<ReadSegment> segments;
};
struct ReadPackage {
  std::uint32_t magic = 0, version = 0, backup_start = 0, backup_len = 0, two = 0;
  Digest check{};
  std::vector<ReadImage> images;
  std::uint32_t sign_type = 0, sign_len = 0, digest_type = 0, digest_len = 0;
  std::array<std::uint32_t, 20> signature{};
  Digest digest{};
};

inline std::optional<ReadPackage> ParsePackage(std::span<const std::uint8_t> file) {
  ReadPackage p;
  ByteReader r(file);
  std::uint32_t count = 0;
  if (!r.ReadU32(p.magic) || !r.ReadU32(p.version) || !r.ReadInto(p.check.data(), 20) ||
      !r.ReadU32(count) || !r.ReadU32(p.backup_start) || !r.ReadU32(p.backup_len) ||
      !r.ReadU32(p.two) || count > 1000)
    return std::nullopt;
  p.images.resize(count);
  for (auto& image : p.images) {
    if (!r.ReadU32(image.core) || !r.ReadU32(image.load) || !r.ReadU32(image.exec) ||
        !r.ReadU32(image.mode) || !r.ReadU32(image.total) || !r.ReadU32(image.count) ||
        !r.ReadInto(image.check.data(), 20) || image.count > 100000)
      return std::nullopt;
    image.segments.resize(image.count);
    for (auto& s : image.segments)
      if (!r.ReadU32(s.max_block) || !r.ReadU32(s.new_block) || !r.ReadU32(s.control) ||
          !r.ReadU32(s.diff) || !r.ReadU32(s.extra))
        return std::nullopt;
  }
  for (auto& image : p.images)
    for (auto& s : image.segments) {
      std::span<const std::uint8_t> data;
      if (!r.ReadSpan(std::size_t(s.control) + s.diff + s.extra, data)) return std::nullopt;
      s.data.assign(data.begin(), data.end());
    }
  if (!r.ReadU32(p.sign_type) || !r.ReadU32(p.sign_len) || !r.Skip(12)) return std::nullopt;
  for (auto& value : p.signature)
    if (!r.ReadU32(value)) return std::nullopt;
  if (!r.ReadU32(p.digest_type) || !r.ReadU32(p.digest_len) || !r.Skip(12) ||
      !r.ReadInto(p.digest.data(), 20) || !r.AtEnd())
    return std::nullopt;
  return p;
}

// The byte order the diff sees: words reversed unless the name is longer than 4 characters and
// ends with ".bin", and only for blocks whose length is a multiple of 4. Its own inverse.
inline Bytes DiffOrder(const std::string& name, std::span<const std::uint8_t> block) {
  Bytes bytes(block.begin(), block.end());
  const bool keep = name.size() > 4 && name.substr(name.size() - 4) == ".bin";
  return keep ? bytes : Reversed(bytes);
}

// Applies every segment of a read image to the old image and returns the new image in its
// stored byte order; nullopt when any stream fails to decode or apply.
inline std::optional<Bytes> ApplySegments(const ReadImage& image, const Bytes& old_image,
                                          const std::string& name) {
  Bytes result;
  const bool single = image.segments.size() == 1;
  for (std::size_t k = 0; k < image.segments.size(); ++k) {
    const ReadSegment& s = image.segments[k];
    const auto data = std::span(s.data);
    const auto control = DecodeStream(data.subspan(0, s.control));
    const auto diff = DecodeStream(data.subspan(s.control, s.diff));
    const auto extra = DecodeStream(data.subspan(std::size_t(s.control) + s.diff, s.extra));
    if (!control || !diff || !extra) return std::nullopt;
    const std::size_t start = std::min(single ? 0 : k * 0x10000, old_image.size());
    const std::size_t length =
        single ? old_image.size() : std::min<std::size_t>(0x10000, old_image.size() - start);
    const auto block = ApplyDiff(DiffOrder(name, std::span(old_image).subspan(start, length)),
                                 *control, *diff, *extra);
    if (!block || block->size() != s.new_block) return std::nullopt;
    const Bytes stored = DiffOrder(name, *block);
    result.insert(result.end(), stored.begin(), stored.end());
  }
  return result;
}

}  // namespace qn::deltapak::testing
