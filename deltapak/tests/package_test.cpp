// The package: image selection, the layout read back field by field by a reader of our own, the
// signature trailer, the length formula and the size limit at its edge.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "deltapak/dff/qndiff/fota_package.h"
#include "deltapak/tests/deltapak_fixtures.h"
#include "deltapak/tests/log_capture.h"
#include "platform/tests/test_support.h"

namespace qn::deltapak {
namespace {

using namespace qn::deltapak::testing;

// Both addresses derive from the core number, and the execution address lies four past the load
// address: core 4 gives 0x4000 and 0x4004. A reader that mixed up the two fields, or two images of
// different cores, would therefore see a wrong value.
ImageEntry Entry(std::uint32_t core, std::string name, Bytes data) {
  ImageEntry e;
  e.image_core = core;
  e.image_load_addr = 0x1000 * core;
  e.image_exec_addr = 0x1000 * core + 4;
  e.image_name = std::move(name);
  e.data = std::move(data);
  return e;
}

// The bytes depend on the length and seed alone, so calling it twice with the same arguments gives
// the same image, which is how the fixture gets matching old and new contents. Bytes at positions
// divisible by four are drawn from 0 to 7; the rest follow the position, such as 155 at position
// 5, and are the same for any seed.
Bytes Code(std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = std::uint8_t(i % 4 == 0 ? rng() % 8 : (i * 31) % 251);
  return b;
}

// The middle is taken after the insertion, so it belongs to the longer image. For "app", 140000
// bytes grow to 140033 and the changed byte is number 70016, inside the inserted run that starts
// at 70000. For "boot.bin" it is number 1503, well past the run at 100. The position must not
// exceed the length of the input.
Bytes Edit(Bytes b, std::size_t at, std::size_t insert) {
  b.insert(b.begin() + std::ptrdiff_t(at), insert, 0x5A);
  b[b.size() / 2] ^= 0x33;
  return b;
}

std::vector<NameModeEntry> Table(std::vector<std::string> names) {
  std::vector<NameModeEntry> t;
  for (auto& n : names) t.push_back({n, 0});
  return t;
}

class PackageTest : public ::testing::Test {
 public:
  // The tests rely on the order here: boot.bin is at index 0 and app at index 1 in both lists, so
  // one index serves for the old and the new image. "gone" exists in the old list alone and does
  // not stop a build.
  PackageTest() {
    old_list_ = {Entry(1, "boot.bin", Code(3000, 1)), Entry(4, "app", Code(140000, 2)),
                 Entry(3, "same", Code(500, 3)), Entry(20, "rom", Code(100, 4)),
                 Entry(5, "gone", Code(10, 5))};
    new_list_ = {Entry(1, "boot.bin", Edit(Code(3000, 1), 100, 7)),
                 Entry(4, "app", Edit(Code(140000, 2), 70000, 33)), Entry(3, "same", Code(500, 3)),
                 Entry(20, "rom", Code(100, 44))};
    table_ = Table({"boot.bin", "app", "same", "rom"});
  }
  std::filesystem::path Out() const { return dir_.Path() / "fota.bin"; }
  // Reads the lists, table and keys as they stand at the call, so a test alters the members first
  // and then builds. Repeated builds write to the same path.
  bool Build(PackageOptions options = {}) {
    return CalcDelta(table_, old_list_, new_list_, Out(), keys_, options);
  }

  qn::testing::TempDir dir_;
  // Lines from successive builds in one test pile up here, so a check on a single build must start
  // from a remembered line count.
  LogCapture log_;
  DeltapakKeys keys_ = DefaultDeltapakKeys();
  std::vector<ImageEntry> old_list_, new_list_;
  std::vector<NameModeEntry> table_;
};

TEST_F(PackageTest, FieldsAtTheirOffsetsAndEverySegmentAppliesBack) {
  ASSERT_TRUE(Build());
  const Bytes file = qn::testing::ReadBytes(Out());
  const auto package = ParsePackage(file);
  ASSERT_TRUE(package);
  EXPECT_EQ(package->magic, 3513u);
  EXPECT_EQ(package->version, 1u);
  // The check covers the file from byte 28 to its end, trailer included, so its value depends on
  // everything placed after that point.
  EXPECT_EQ(package->check, Hmac(std::span(file).subspan(28)));
  EXPECT_EQ(package->backup_start, 0x271BC000u);
  EXPECT_EQ(package->backup_len, 0x10000u);
  EXPECT_EQ(package->two, 2u);
  // "same" is identical and "rom" has core 20: only boot.bin and app are packaged.
  ASSERT_EQ(package->images.size(), 2u);
  const std::size_t new_index[] = {0, 1};
  // A package without images takes 44 + 140 = 184 bytes. The loop adds 44 for each image, and 20
  // plus the data length for each segment.
  std::size_t expected_length = 44 + 140;
  for (std::size_t i = 0; i < 2; ++i) {
    const ReadImage& image = package->images[i];
    const ImageEntry& fresh = new_list_[new_index[i]];
    EXPECT_EQ(image.core, fresh.image_core);
    EXPECT_EQ(image.load, fresh.image_load_addr);
    EXPECT_EQ(image.exec, fresh.image_exec_addr);
    EXPECT_EQ(image.mode, 0u);
    EXPECT_EQ(image.count, image.segments.size());
    Bytes data;
    expected_length += 44;
    for (const auto& s : image.segments) {
      PutBytes(data, s.data);
      expected_length += 20 + s.data.size();
    }
    // The image's total counts segment data without the 20-byte segment heads, and its check is
    // taken over that same joined data.
    EXPECT_EQ(image.total, data.size());
    EXPECT_EQ(image.check, Hmac(data));
    EXPECT_EQ(ApplySegments(image, old_list_[new_index[i]].data, fresh.image_name), fresh.data)
        << fresh.image_name;
  }
  EXPECT_EQ(package->images[1].count, 3u);  // 140033 bytes in blocks of 65536
  EXPECT_EQ(file.size(), expected_length);
  // Trailer: the signature of "app" (core 4) over its word-reversed data.
  EXPECT_EQ(package->sign_type, 0u);
  // Twenty signature values of four bytes, one for each digest byte.
  EXPECT_EQ(package->sign_len, 80u);
  EXPECT_EQ(package->digest_type, 1u);
  EXPECT_EQ(package->digest_len, 20u);
  EXPECT_EQ(package->digest, ComputeSha1(DiffOrder("app", new_list_[1].data)));
  // Raising a signature value to the public exponent 263 under the modulus must give back the
  // digest byte at the same index.
  for (std::size_t k = 0; k < 20; ++k)
    EXPECT_EQ(ModExp(package->signature[k], 263, 1601840333), package->digest[k]);
  EXPECT_TRUE(log_.Has("backup_start_addr: 0x271bc000, backup_len: 0x10000\n"));
  // An identical image is still measured and logged, although it adds nothing to the package.
  EXPECT_TRUE(log_.Has("qndiff same 65536 500 500\n"));
}

TEST_F(PackageTest, IdenticalListsGiveAPackageOf184BytesWithTheSignature) {
  new_list_ = old_list_;
  new_list_.pop_back();  // "gone" is not in the name table
  ASSERT_TRUE(Build());
  const Bytes file = qn::testing::ReadBytes(Out());
  ASSERT_EQ(file.size(), 184u);
  const auto package = ParsePackage(file);
  ASSERT_TRUE(package);
  EXPECT_TRUE(package->images.empty());
  // The signature is made from the new "app" image even when that image is unchanged and so absent
  // from the package.
  EXPECT_EQ(package->digest, ComputeSha1(DiffOrder("app", old_list_[1].data)));
  EXPECT_NE(package->signature[0], 0u);

  // Without a core 4 image there is nothing to sign: the build still succeeds, with digest and
  // signature left at zero.
  std::erase_if(new_list_, [](const ImageEntry& e) { return e.image_core == 4; });
  ASSERT_TRUE(Build());
  const auto unsigned_package = ParsePackage(qn::testing::ReadBytes(Out()));
  EXPECT_EQ(unsigned_package->digest, Digest{});
  EXPECT_EQ(unsigned_package->signature, SignatureValues{});
}

TEST_F(PackageTest, SelectionFailures) {
  struct Case {
    const char* what;
    std::function<void(PackageTest&)> change;
  } cases[] = {
      {"image only in the new list",
       [](PackageTest& t) { t.new_list_.push_back(Entry(1, "fresh", Code(10, 9))); }},
      {"image not in the name table", [](PackageTest& t) { t.table_.erase(t.table_.begin()); }},
      {"empty table", [](PackageTest& t) { t.table_.clear(); }},
      {"empty old list", [](PackageTest& t) { t.old_list_.clear(); }},
      {"keys that do not open", [](PackageTest& t) { t.keys_.public_key.exponent = 3; }},
  };
  // Each case works on the fixture's own members, so they are saved before and put back after;
  // otherwise a later case could fail because of an earlier change.
  for (const auto& c : cases) {
    const auto saved_old = old_list_;
    const auto saved_new = new_list_;
    const auto saved_table = table_;
    const auto saved_keys = keys_;
    c.change(*this);
    EXPECT_FALSE(Build()) << c.what;
    // Meaningful because no build in this test succeeds, so a file at the path could only come
    // from the refused one.
    EXPECT_FALSE(std::filesystem::exists(Out())) << c.what;
    old_list_ = saved_old, new_list_ = saved_new, table_ = saved_table, keys_ = saved_keys;
  }
}

TEST_F(PackageTest, SizeLimitAcceptedAtItsEdgeAndRefusedOnePastLeavingTheOldFile) {
  ASSERT_TRUE(Build());
  const Bytes first = qn::testing::ReadBytes(Out());
  // Without this change a rebuild would give the same bytes, and the comparisons with the first
  // package could not tell a kept file from a replaced one.
  new_list_[0].data[5] ^= 0xFF;  // a different package of the same length or near it
  const auto contents = SelectAndDiffImages(table_, old_list_, new_list_, keys_);
  ASSERT_TRUE(contents);
  // The length is worked out from the selected contents, before anything is written, so the limit
  // can be set exactly at it and one below it.
  const std::uint64_t length = PackageLength(contents->images);
  EXPECT_FALSE(Build({length - 1}));
  EXPECT_TRUE(log_.Has("no enough space for fota\n"));
  EXPECT_EQ(qn::testing::ReadBytes(Out()), first);  // the earlier package is untouched
  // The build stops at the first segment that passes the limit: boot.bin's segment fits, the
  // first of app's three does not, and its other two are never made.
  const std::uint64_t boot_share = 44 + 20 + contents->images[0].segments.total_length;
  const std::size_t lines_before = log_.Lines().size();
  // This limit pays for the fixed 184 bytes, boot.bin in full, and app's image and segment heads,
  // but leaves no byte for the data of app's first segment.
  EXPECT_FALSE(Build({44 + 140 + boot_share + 44 + 20}));
  const std::vector<std::string> lines(log_.Lines().begin() + std::ptrdiff_t(lines_before),
                                       log_.Lines().end());
  // One line comes from boot.bin's single segment and one from app's first; building everything
  // would have logged four.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "qndiff_ctrl qndiff_diff qndiff_extra\n"), 2);
  EXPECT_EQ(lines.back(), "no enough space for fota\n");
  EXPECT_EQ(qn::testing::ReadBytes(Out()), first);
  ASSERT_TRUE(Build({length}));
  EXPECT_EQ(qn::testing::ReadBytes(Out()).size(), length);
  EXPECT_NE(qn::testing::ReadBytes(Out()), first);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.Path()))
    ++files;
  EXPECT_EQ(files, 1u);  // no temporary file is left behind
}

TEST_F(PackageTest, NewPackageIsReadableByOthersAndARebuildKeepsTheOldMode) {
  namespace fs = std::filesystem;
  ASSERT_TRUE(Build());
  const auto mode = [&] { return fs::status(Out()).permissions() & fs::perms::mask; };
  EXPECT_EQ(mode(), fs::perms(0644));  // like any other file a build program writes
  // A mode unlike the 0644 of a fresh package, so keeping it can be told apart from setting the
  // default again.
  fs::permissions(Out(), fs::perms(0640));
  ASSERT_TRUE(Build());
  EXPECT_EQ(mode(), fs::perms(0640));
}

TEST(PackageLength, FormulaAndDeviceLimit) {
  PackageImage image;
  PackageSegment a, b;
  // The segments carry lengths but no data, since the formula works from the three length fields.
  a.control_length = 60, a.diff_length = 30, a.extra_length = 10;  // 100
  b.control_length = 50;
  image.segments.segments = {a, b};
  // 44 + (44 + 20 + 100 + 20 + 50) + 140
  EXPECT_EQ(PackageLength({image}), 418u);
  EXPECT_EQ(PackageLength({}), 184u);
  EXPECT_EQ(kFotaAreaLimit, 303104u);
  PackageImage filler;
  PackageSegment big;
  // The filler adds 44 + 20 + 302622 = 302686 bytes to the 418 of the first image, which makes
  // exactly 303104, or 0x4a000. One byte more is refused below.
  big.control_length = 303104 - 418 - 44 - 20;
  filler.segments.segments = {big};
  LogCapture log;
  EXPECT_TRUE(CheckPackageSize({image, filler}, kFotaAreaLimit));
  EXPECT_TRUE(log.Has("fota_pkg_start_addr:0x271b4000, fota_pkg_len:0x4a000\n"));
  filler.segments.segments[0].control_length += 1;
  EXPECT_FALSE(CheckPackageSize({image, filler}, kFotaAreaLimit));
}

}  // namespace
}  // namespace qn::deltapak
