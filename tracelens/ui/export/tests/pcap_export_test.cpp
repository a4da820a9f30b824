/*
 * Builds payloads byte by byte, stores them as main-table rows, exports them and reads the capture
 * back through a separate pcap reader. The fixture's nine rows mix valid packets with ones that
 * are cut, empty or of an unsupported first byte, so the record counts show what was skipped as
 * well as what was written. Other tests call the time, payload and record functions directly, feed
 * them random bytes, or pass the finished file to tshark. Times are compared as UTC seconds, so
 * the fixture sets the time zone first.
 */
#include "tracelens/ui/export/pcap_export.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

#include "platform/byte_writer.h"
#include "tracelens/capture/core/pc_time.h"
#include "tracelens/ui/export/tests/export_store_fixture.h"
#include "tracelens/ui/export/tests/pcap_reader.h"

namespace qn {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An IPv4 header without options (20 bytes), 192.0.2.1 -> 192.0.2.2, protocol UDP, checksum 0.
const Bytes kIpv4 = {0x45, 0x00, 0x00, 0x14, 0x00, 0x01, 0x00, 0x00, 0x40, 0x11,
                     0x00, 0x00, 0xC0, 0x00, 0x02, 0x01, 0xC0, 0x00, 0x02, 0x02};

// An IPv6 header (40 bytes), no payload, next header 59, 2001:db8::1 -> 2001:db8::2.
Bytes Ipv6(std::uint8_t first = 0x60) {
  // Version and flow label take four bytes, then payload length 0, next header 0x3B (59) and hop
  // limit 0x40 (64). With two 16-byte addresses that makes 40 bytes.
  Bytes packet = {first, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3B, 0x40};
  for (std::uint8_t last : {1, 2}) {
    const Bytes address = {0x20, 0x01, 0x0D, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, last};
    PutBytes(packet, address);
  }
  return packet;
}

// ESM data transport: 11 bytes of air-message head, big-endian length at 11, packet at 13.
Bytes AirPayload(const Bytes& packet, std::uint16_t length) {
  // The length is a separate argument so that a test can claim more bytes than the packet has.
  Bytes payload = {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x27, 0x00, 0x00};
  payload.push_back(static_cast<std::uint8_t>(length >> 8));
  payload.push_back(static_cast<std::uint8_t>(length & 0xFF));
  PutBytes(payload, packet);
  return payload;
}

// IP-packet report: direction at 4, little-endian length at 6, packet at 8.
Bytes ReportPayload(const Bytes& packet, std::uint8_t direction) {
  // Here the length comes from the packet itself; tests that need a wrong one cut the finished
  // payload instead.
  const auto length = static_cast<std::uint16_t>(packet.size());
  Bytes payload = {0x05,
                   0x00,
                   0x00,
                   0x00,
                   direction,
                   0x00,
                   static_cast<std::uint8_t>(length & 0xFF),
                   static_cast<std::uint8_t>(length >> 8)};
  PutBytes(payload, packet);
  return payload;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) PutBytes(all, part);
  return all;
}

// Destination and source MAC in a row, 12 bytes, as direction 1 writes them; the zero pair below
// stands for other directions.
const Bytes kUeMacs = {0, 0, 0, 0x11, 0, 0, 0, 0, 0, 0x11, 0, 0};
const Bytes kZeroMacs(12, 0);

class PcapExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // TZ is set by the `utc` member during construction; tzset makes the C library take it up
    // before any local time is converted.
    tzset();
    LogRowInfo air = test::ExportStore::Row(1, 5, "Esm_Data_Trans");
    air.PCDate = PackPcDate(2026, 12, 17);
    air.PCTime = PackPcTime(13, 5, 7, 250);  // hour field 1, millisecond field 1250
    store.Add(air, AirPayload(kIpv4, 20));
    // The length field says 100 but only 20 bytes follow, so the row gives no packet.
    store.Add(test::ExportStore::Row(2, 5, "Esm_Data_Trans"), AirPayload(kIpv4, 100));  // cut
    store.Add(Report(3), ReportPayload(Ipv6(), 0));
    store.Add(Report(4), ReportPayload(Ipv6(0x61), 0));  // traffic class set: not written
    Bytes cut = ReportPayload(kIpv4, 1);
    // One byte less: the length still says 20 while 19 remain.
    cut.resize(cut.size() - 1);
    store.Add(Report(5), cut);
    // A first byte of 0x46 means a 24-byte IPv4 header, which the writer does not accept.
    store.Add(Report(6), ReportPayload(Bytes{0x46, 0x00}, 1));  // IPv4 with options
    // The content matches air mode but the payload is NULL, so there is no head to read.
    store.Add(test::ExportStore::Row(7, 1, "Esm_Data_Trans"), {});
    // Two more packets either side of the next hour.
    air.IndexId = 8;
    air.PCTime = PackPcTime(13, 59, 59, 0);
    store.Add(air, AirPayload(kIpv4, 20));
    air.IndexId = 9;
    air.PCTime = PackPcTime(14, 0, 1, 7);
    store.Add(air, AirPayload(kIpv4, 20));
  }

  // Class 7 with this trace id marks a row as an IP report; tests that need extra packets add them
  // through here.
  static LogRowInfo Report(std::int64_t index_id) {
    LogRowInfo row = test::ExportStore::Row(index_id, 7, "UE_RPT_IP_PACKET");
    row.TraceId = static_cast<int>(kIpPacketReportId);
    return row;
  }

  // The export's own result stays in `last`, so a test can check both the status and the parsed
  // file.
  std::optional<test::PcapFile> Export(PcapSource source, const std::string& name) {
    ExportCancel cancel{false};
    last = ExportPcap(store.db, source, store.Path(name), cancel, {});
    return test::ReadPcap(testing::ReadBytes(store.Path(name)));
  }

  testing::ScopedEnv utc{"TZ", "UTC"};
  test::ExportStore store;
  ExportResult last;
};

TEST_F(PcapExportTest, GlobalHeaderIsClassicPcapOverEthernet) {
  const auto file = Export(PcapSource::kAir, "air.pcap");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->header.magic, 0xA1B2C3D4u);
  EXPECT_EQ(file->header.version_major, 2);
  EXPECT_EQ(file->header.version_minor, 4);
  EXPECT_EQ(file->header.thiszone, 0);
  EXPECT_EQ(file->header.sigfigs, 0u);
  EXPECT_EQ(file->header.snaplen, 0x40000u);
  EXPECT_EQ(file->header.network, 1u);
}

TEST_F(PcapExportTest, AirModeWritesEsmPacketsWithTheUeMacsAndLocalTime) {
  const auto file = Export(PcapSource::kAir, "air.pcap");
  ASSERT_TRUE(file);
  // Rows 1, 8 and 9 remain out of the five whose content matches.
  ASSERT_EQ(file->records.size(), 3u);  // the cut row and the string row give nothing
  const test::PcapRecord& r = file->records[0];
  // Midnight of that day is 1797465600; 13:05:07 adds 46800 + 300 + 7 = 47107 seconds.
  EXPECT_EQ(r.ts_sec, 1797512707u);  // 2026-12-17 13:05:07 (UTC here)
  EXPECT_EQ(r.ts_usec, 250000u);
  // 14 bytes of Ethernet header plus the 20-byte packet.
  EXPECT_EQ(r.incl_len, 34u);
  EXPECT_EQ(r.orig_len, 34u);
  EXPECT_EQ(r.data, Concat({kUeMacs, {0x08, 0x00}, kIpv4}));
  // Counts packets written, not rows matched.
  EXPECT_EQ(last.rows, 3);
  EXPECT_EQ(file->records[1].ts_sec, 1797515999u);  // 13:59:59
  EXPECT_EQ(file->records[1].ts_usec, 0u);
  EXPECT_EQ(file->records[2].ts_sec, 1797516001u);  // 14:00:01
  // The pcap field is in microseconds, so 7 ms becomes 7000.
  EXPECT_EQ(file->records[2].ts_usec, 7000u);
}

TEST_F(PcapExportTest, PcTimeUnpacksLocalTimeWithTheAfternoonRule) {
  // The hour field has only four bits and cannot hold more than 15, so an afternoon hour is stored
  // less 12 and marked by 1000 added to the milliseconds. Hour 1 with 1250 gives 13 and 250, and
  // hour 11 with 1999 gives 23 and 999. Hour 12 with 999 carries no mark and stays noon.
  struct Case {
    std::uint32_t pc_time;
    std::int64_t seconds;
    int millis;
  };
  // Packed by hand: hour field << 28 | minute << 20 | second << 12 | millisecond field.
  const Case cases[] = {
      {1u << 28 | 5u << 20 | 7u << 12 | 1250u, 1797512707, 250},     // 13:05:07.250
      {0u, 1797465600, 0},                                           // 00:00:00.000
      {12u << 28 | 999u, 1797508800, 999},                           // 12:00:00.999
      {11u << 28 | 59u << 20 | 59u << 12 | 1999u, 1797551999, 999},  // 23:59:59.999
  };
  for (const Case& c : cases) {
    std::int64_t seconds = 0;
    int millis = 0;
    UnpackPcTime(PackPcDate(2026, 12, 17), c.pc_time, &seconds, &millis);
    EXPECT_EQ(seconds, c.seconds) << std::hex << c.pc_time;
    EXPECT_EQ(millis, c.millis) << std::hex << c.pc_time;
  }
}

TEST_F(PcapExportTest, IpReportModeTakesDirectionAndVersionFromThePacket) {
  const auto file = Export(PcapSource::kIpReport, "ip.pcap");
  ASSERT_TRUE(file);
  // Only row 3 is left: row 4 starts with 0x61, row 5 is cut and row 6 starts with 0x46.
  ASSERT_EQ(file->records.size(), 1u);
  EXPECT_EQ(file->records[0].data, Concat({kZeroMacs, {0x86, 0xDD}, Ipv6()}));
  // 14 + 40 bytes.
  EXPECT_EQ(file->records[0].incl_len, 54u);
}

TEST_F(PcapExportTest, ChunkBoundaryRowsAreWrittenOnce) {
  store.db.BeginTransaction();
  for (int i = 10; i <= 100002; ++i) {
    // Two neighbouring rows in the middle and the very last row carry packets; the rest are filler
    // that pushes the table past 100,000 rows.
    const bool packet = i == 50001 || i == 50002 || i == 100002;
    store.Add(packet ? Report(i) : test::ExportStore::Row(i, 1, "x"),
              packet ? ReportPayload(kIpv4, 1) : Bytes{});
  }
  store.db.CommitTransaction();
  const auto file = Export(PcapSource::kIpReport, "ip.pcap");
  ASSERT_TRUE(file);
  // Row 3 from the fixture plus the three added here. A row lost or repeated where two chunks meet
  // would change the count.
  ASSERT_EQ(file->records.size(), 4u);
  // Starts at 1 because record 0 is row 3's IPv6 packet.
  for (std::size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(file->records[i].data, Concat({kUeMacs, {0x08, 0x00}, kIpv4}));
  }
}

TEST_F(PcapExportTest, RowsWithKeysBeyondThirtyTwoBitsAreExportedByTheirRows) {
  // 2147483648 is the first key above the signed 32-bit range. INT64_MAX is the largest key there
  // can be, so adding 1 to it to find the next page would overflow.
  store.Add(Report(2147483648LL), ReportPayload(kIpv4, 1));
  store.Add(Report(INT64_MAX), ReportPayload(kIpv4, 0));
  std::vector<std::int64_t> done;
  ExportCancel cancel{false};
  last = ExportPcap(store.db, PcapSource::kIpReport, store.Path("big.pcap"), cancel,
                    [&](std::int64_t d, std::int64_t) { done.push_back(d); });
  ASSERT_EQ(last.status, ExportStatus::kDone) << last.detail;
  const auto file = test::ReadPcap(testing::ReadBytes(store.Path("big.pcap")));
  ASSERT_TRUE(file);
  ASSERT_EQ(file->records.size(), 3u);  // row 3's IPv6 and the two rows far out
  EXPECT_EQ(file->records[1].data, Concat({kUeMacs, {0x08, 0x00}, kIpv4}));
  EXPECT_EQ(file->records[2].data, Concat({kZeroMacs, {0x08, 0x00}, kIpv4}));
  // One progress call shows that pages are cut by row count; stepping through the key range would
  // take a vast number of them.
  EXPECT_EQ(done.size(), 1u);  // eleven rows: one page, whatever the keys between them
}

TEST_F(PcapExportTest, PacketsOfPayloadsAreBoundsChecked) {
  struct Case {
    const char* name;
    PcapSource source;
    Bytes payload;
    bool found;
  };
  // The cases sit on the edges: a length of 21 over 20 bytes, 12 bytes where the air head needs
  // 13, and 7 where the report head needs 8. A report of length 0 is found, as an empty packet.
  const Case cases[] = {
      {"air length fits", PcapSource::kAir, AirPayload(kIpv4, 20), true},
      {"air length one past", PcapSource::kAir, AirPayload(kIpv4, 21), false},
      {"air head cut", PcapSource::kAir, Bytes(12, 0), false},
      {"report fits", PcapSource::kIpReport, ReportPayload(kIpv4, 0), true},
      {"report head cut", PcapSource::kIpReport, Bytes(7, 0), false},
      {"report length 0", PcapSource::kIpReport, ReportPayload({}, 0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PcapPacketOf(c.source, c.payload).has_value(), c.found);
  }
  // Such an empty packet is turned away only here, when the record is built, and the output must
  // stay untouched.
  std::string out;
  EXPECT_FALSE(AppendPcapPacket(out, 0, 0, {}, 1));  // an empty packet has no version
  EXPECT_TRUE(out.empty());
}

TEST_F(PcapExportTest, FileThatCannotBeCreated) {
  // The folder "missing" does not exist, so opening the target fails; the parsed file is ignored
  // and only the status counts.
  Export(PcapSource::kAir, "missing/air.pcap");
  EXPECT_EQ(last.status, ExportStatus::kOpenFailed);
}

// Random payloads never make the packet reader read past them (run under the sanitizers).
TEST(PcapPayloadFuzz, RandomPayloadsStayInBounds) {
  // A fixed seed makes each run use the same payloads, so a failure can be repeated.
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int i = 0; i < 200000; ++i) {
    // Lengths run from 0 to 63, on both sides of the 8-byte and 13-byte heads.
    Bytes payload(next() % 64);
    for (auto& b : payload) b = static_cast<std::uint8_t>(next() >> 24);
    for (PcapSource source : {PcapSource::kAir, PcapSource::kIpReport}) {
      if (const auto packet = PcapPacketOf(source, payload)) {
        // The returned span points into the payload, so both its ends must lie within it.
        ASSERT_GE(packet->packet.data(), payload.data());
        ASSERT_LE(packet->packet.data() + packet->packet.size(), payload.data() + payload.size());
        std::string out;
        // The result is not checked, since a random first byte is seldom 0x45 or 0x60; the call is
        // there to exercise the reads.
        AppendPcapPacket(out, 0, 0, packet->packet, packet->direction);
      }
    }
  }
}

// The same file read by a standard pcap tool, when one is installed.
TEST_F(PcapExportTest, TsharkReadsTheFile) {
  // The shell returns non-zero when the tool is not found, and the test is then skipped, not
  // failed.
  if (std::system("command -v tshark >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tshark";
  ASSERT_TRUE(Export(PcapSource::kAir, "air.pcap"));
  ASSERT_TRUE(Export(PcapSource::kIpReport, "ip.pcap"));
  const std::pair<const char*, const char*> files[] = {{"air.pcap", "192.0.2.1"},
                                                       {"ip.pcap", "2001:db8::1"}};
  for (const auto& [name, source] : files) {
    SCOPED_TRACE(name);
    // The path is quoted for the shell, and stderr joins stdout so that tshark's complaints appear
    // in the failure message.
    const std::string command =
        "tshark -r '" + store.Path(name) + "' -T fields -e eth.type -e ip.src -e ipv6.src 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // The output is read to its end before pclose, which waits for tshark and gives its exit
    // status.
    ASSERT_EQ(pclose(pipe), 0) << output;
    // Finding the source address shows that tshark got through the Ethernet header and decoded the
    // IP header behind it.
    EXPECT_NE(output.find(source), std::string::npos) << output;
  }
}

}  // namespace
}  // namespace qn
