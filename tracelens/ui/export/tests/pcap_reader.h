// A reader of classic pcap files, written from the file format alone (libpcap's savefile
// layout, little-endian magic 0xA1B2C3D4): for checking what the exporter wrote.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/byte_reader.h"

namespace qn::test {

struct PcapGlobalHeader {
  std::uint32_t magic = 0;
  std::uint16_t version_major = 0, version_minor = 0;
  std::int32_t thiszone = 0;
  std::uint32_t sigfigs = 0, snaplen = 0, network = 0;
};

struct PcapRecord {
  std::uint32_t ts_sec = 0, ts_usec = 0, incl_len = 0, orig_len = 0;
  std::vector<std::uint8_t> data;
};

struct PcapFile {
  PcapGlobalHeader header;
  std::vector<PcapRecord> records;
};

// nullopt when the bytes are not a whole pcap file.
inline std::optional<PcapFile> ReadPcap(const std::vector<std::uint8_t>& bytes) {
  ByteReader in(bytes);
  PcapFile file;
  PcapGlobalHeader& h = file.header;
  std::uint32_t zone = 0;
  if (!in.ReadU32(h.magic) || !in.ReadU16(h.version_major) || !in.ReadU16(h.version_minor) ||
      !in.ReadU32(zone) || !in.ReadU32(h.sigfigs) || !in.ReadU32(h.snaplen) ||
      !in.ReadU32(h.network)) {
    return std::nullopt;
  }
  h.thiszone = static_cast<std::int32_t>(zone);
  while (!in.AtEnd()) {
    PcapRecord r;
    if (!in.ReadU32(r.ts_sec) || !in.ReadU32(r.ts_usec) || !in.ReadU32(r.incl_len) ||
        !in.ReadU32(r.orig_len) || r.incl_len > h.snaplen) {
      return std::nullopt;
    }
    r.data.resize(r.incl_len);
    if (!in.ReadInto(r.data.data(), r.incl_len)) return std::nullopt;
    file.records.push_back(std::move(r));
  }
  return file;
}

}  // namespace qn::test
