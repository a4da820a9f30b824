// The built library loaded with dlopen and bound by name, as the viewer and the tree library
// bind it: the catalogue texts, the open count, the name peek and decoding through the exports.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "sigunpack/tests/test_modules.h"

namespace {

using InitFn = int (*)();
using MsgTypeFn = const char* (*)(unsigned short, const unsigned char*, int);
using NumberTextFn = const char* (*)(unsigned short);
using DecodeFn = int (*)(unsigned short, const unsigned char*, int, void**);
using FreeFn = int (*)(void*);

// One loaded copy of a library with its fourteen entry points.
class Library {
 public:
  // RTLD_NOW resolves the undefined symbols at load time, so an unmet one shows as a null handle
  // here and not in the middle of a test. RTLD_LOCAL keeps the library's symbols out of later
  // lookups by other libraries.
  explicit Library(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
  // Pointers obtained from Bind may not be called once the handle is closed.
  ~Library() {
    if (handle_) dlclose(handle_);
  }
  // Copying is off because two owners would close the same handle twice.
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // Gives null for a name the library does not export. Check Loaded() first: on Linux a null
  // handle equals RTLD_DEFAULT, and the search would then run through the whole process. The cast
  // trusts the caller to name the matching signature.
  template <typename Fn>
  Fn Bind(const char* name) const {
    return reinterpret_cast<Fn>(dlsym(handle_, name));
  }
  bool Loaded() const { return handle_ != nullptr; }

 private:
  void* handle_;
};

// Opens the library for each test and binds its functions. The tests share the library's count of
// users, so each one must begin with the count at zero; TearDown sees to that.
class SigunpackExports : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lib_.Loaded()) << dlerror();
    init = lib_.Bind<InitFn>("Init");
    unint = lib_.Bind<InitFn>("Unint");
    msg_type = lib_.Bind<MsgTypeFn>("GetRRCMsgType");
    pdu_str = lib_.Bind<NumberTextFn>("GetPDUStr");
    pdu_dir = lib_.Bind<NumberTextFn>("GetPDUDir");
    struct_name = lib_.Bind<NumberTextFn>("GetStructName");
    decode = lib_.Bind<DecodeFn>("MsgDecodeOnline");
    free_mem = lib_.Bind<FreeFn>("FreeMem");
    msg_type_ber = lib_.Bind<NumberTextFn>("GetRRCMsgTypeBer");
    pdu_str_ber = lib_.Bind<NumberTextFn>("GetPDUStrBer");
    pdu_dir_ber = lib_.Bind<NumberTextFn>("GetPDUDirBer");
    struct_name_ber = lib_.Bind<NumberTextFn>("GetStructNameBer");
    decode_ber = lib_.Bind<DecodeFn>("MsgDecodeOnlineBer");
    free_mem_ber = lib_.Bind<FreeFn>("FreeMemBer");
    // The casts to void* bring function pointers of different types into one list. A failure here
    // is fatal, and the test body is then skipped, so the tests can call any of the functions
    // without a check.
    for (void* fn : {(void*)init, (void*)unint, (void*)msg_type, (void*)pdu_str, (void*)pdu_dir,
                     (void*)struct_name, (void*)decode, (void*)free_mem, (void*)msg_type_ber,
                     (void*)pdu_str_ber, (void*)pdu_dir_ber, (void*)struct_name_ber,
                     (void*)decode_ber, (void*)free_mem_ber}) {
      ASSERT_NE(fn, nullptr);
    }
  }
  void TearDown() override {
    // Unint returns 1 as long as it closes a user and 0 when none is left. Looping until then
    // undoes however many Init calls a test left open, which several of them do.
    while (unint && unint() == 1) {
    }
  }

  Library lib_{SIGUNPACK_PATH};
  InitFn init, unint;
  MsgTypeFn msg_type;
  NumberTextFn pdu_str, pdu_dir, struct_name, msg_type_ber, pdu_str_ber, pdu_dir_ber,
      struct_name_ber;
  DecodeFn decode, decode_ber;
  FreeFn free_mem, free_mem_ber;
};

TEST_F(SigunpackExports, EngineSymbolsStayInside) {
  // The mangled name spells out the parameter types. It has to be renewed whenever the function's
  // signature changes, or the lookup returns null for that reason alone.
  EXPECT_EQ(lib_.Bind<void*>("_ZN9sigunpack12DecodePerPduEPKNS_11AsnPduEntryEtPPvPKhj"), nullptr);
}

TEST_F(SigunpackExports, PlainCatalogue) {
  // The three functions know different ranges, and the rows from 8 on cross their ends: GetPDUStr
  // has texts up to 9, GetPDUDir up to 7 and GetStructName up to 10. Past its range GetStructName
  // gives an empty string, while the other two give the number followed by a newline.
  const struct {
    unsigned short pdu;
    const char* str;
    const char* dir;
    const char* name;
  } cases[] = {
      {0, "BCCH_BCH_Message_NB_STATIC", "DL", "ST_BCCH_BCH_MSG_NB"},
      {1, "BCCH_DL_SCH_Message_NB_DYNAMIC", "DL", "ST_BCCH_DL_SCH_MSG_NB"},
      {3, "DL_CCCH_Message_NB_STATIC", "DL", "ST_DL_CCCH_MSG_NB"},
      {5, "UL_CCCH_Message_NB_STATIC", "UL", "ST_UL_CCCH_MSG_NB"},
      {6, "UL_DCCH_Message_NB_STATIC", "UL", "ST_UL_DCCH_MSG_NB"},
      {7, "SC_MCCH_Message_NB_DYNAMIC", "DL", "ST_SC_MCCH_MSG_NB"},
      {8, "UE_Capability_NB_Ext_r14_IEs_STATIC", "Unknown PDU 8\n", "UE_Capability_NB_Ext_r14_IEs"},
      {9, "LPP_Message_STATIC", "Unknown PDU 9\n", "ST_LPP_MSG"},
      {10, "Unknown PDU 10\n", "Unknown PDU 10\n", "ST_LPP_MSG_DYN"},
      {11, "Unknown PDU 11\n", "Unknown PDU 11\n", ""},
      {65535, "Unknown PDU 65535\n", "Unknown PDU 65535\n", ""},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.pdu);
    EXPECT_STREQ(pdu_str(t.pdu), t.str);  // the texts hold before Init
    EXPECT_STREQ(pdu_dir(t.pdu), t.dir);
    EXPECT_STREQ(struct_name(t.pdu), t.name);
  }
}

TEST_F(SigunpackExports, UnknownPduTextsShareOneBufferPerFunction) {
  const char* first = pdu_str(10);
  const char* second = pdu_str(12);
  // Both calls return the same address, so the second has overwritten the text of the first. A
  // caller that wants to keep such a text must copy it before the next call.
  EXPECT_EQ(first, second);
  EXPECT_STREQ(second, "Unknown PDU 12\n");
  EXPECT_NE(pdu_dir(12), second);  // GetPDUDir has its own
  EXPECT_STREQ(second, "Unknown PDU 12\n");
}

// Each thread has its own unknown-PDU text: threads never see each other's numbers.
TEST_F(SigunpackExports, UnknownPduTextsDoNotCrossThreads) {
  std::vector<std::thread> threads;
  // Each thread counts in its own element, so no lock is needed; the counts are read after the
  // joins.
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // Numbers from 100 up are unknown to both functions, so each call writes the thread's text
      // anew.
      const auto pdu = static_cast<unsigned short>(100 + t);
      const std::string expected = "Unknown PDU " + std::to_string(pdu) + "\n";
      for (int i = 0; i < 20000; ++i) {
        if (pdu_str(pdu) != expected || pdu_dir(pdu) != expected) ++mismatches[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST_F(SigunpackExports, BerCatalogue) {
  EXPECT_STREQ(pdu_str_ber(0), "UL/DL");
  // This text does not depend on the operation: 99 gives the same as 0. The operation's name comes
  // from GetPDUDirBer, the reverse of the plain family.
  EXPECT_STREQ(pdu_str_ber(99), "UL/DL");
  EXPECT_STREQ(pdu_dir_ber(0), "LCS_MOLRArg_STATIC");
  EXPECT_STREQ(pdu_dir_ber(6), "LCS_PeriodicTriggeredInvokeRes_STATIC");
  EXPECT_STREQ(pdu_dir_ber(7), "");
  EXPECT_STREQ(struct_name_ber(5), "STB_LCS_PERIOD_TRIGGERED_INVOKE_ARG");
  EXPECT_STREQ(struct_name_ber(7), "");
}

TEST_F(SigunpackExports, ClosedUntilInitAndCountedAfter) {
  const unsigned char octet = 0x30;
  // The address 1 is a marker that is not dereferenced. Finding it unchanged shows that the call
  // was refused before it wrote a result.
  void* root = reinterpret_cast<void*>(0x1);
  EXPECT_STREQ(msg_type(3, &octet, 1), "");
  EXPECT_STREQ(msg_type_ber(0), "");
  EXPECT_EQ(decode(0, &octet, 1, &root), -1);
  EXPECT_EQ(root, reinterpret_cast<void*>(0x1));
  // With no user open, Unint reports 0 and the count does not go below zero, as the first Init
  // afterwards opens the library.
  EXPECT_EQ(unint(), 0);

  EXPECT_EQ(init(), 1);
  EXPECT_EQ(init(), 1);  // a second user
  // The count goes from 2 to 1, so the calls that follow still get names; the next Unint brings it
  // to 0 and closes them.
  EXPECT_EQ(unint(), 1);
  EXPECT_STREQ(msg_type(3, &octet, 1), "RRCConnectionSetup-NB");  // still open for the other
  EXPECT_STREQ(msg_type_ber(2), "LocationNotificationArg");
  EXPECT_EQ(unint(), 1);
  EXPECT_STREQ(msg_type(3, &octet, 1), "");
  EXPECT_EQ(unint(), 0);
}

TEST_F(SigunpackExports, NamePeekChecksItsInput) {
  ASSERT_EQ(init(), 1);
  // A null pointer or a length of 0 gives this fixed text and not an empty string, which stands
  // for a closed library.
  EXPECT_STREQ(msg_type(3, nullptr, 1), "UnknownMessage");
  const unsigned char octet = 0x30;
  EXPECT_STREQ(msg_type(3, &octet, 0), "UnknownMessage");
  // PDU 0 gets its name without any input, so null and 0 are accepted here.
  EXPECT_STREQ(msg_type(0, nullptr, 0), "MasterInformationBlock");
}

TEST_F(SigunpackExports, UnknownPdusAndShortInputsFailCleanly) {
  ASSERT_EQ(init(), 1);
  const unsigned char bytes[8] = {};
  for (unsigned short pdu : {11, 12, 0x7FFF, 0xFFFF}) {
    void* root = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(decode(pdu, bytes, sizeof bytes, &root), -1) << pdu;
    // An unknown PDU leaves the caller's pointer alone, whereas a decode that fails on its input,
    // as below, sets it to null.
    EXPECT_EQ(root, reinterpret_cast<void*>(0x1)) << pdu;
  }
  // A MIB-NB is 34 bits: all zero is a valid one (in-band, same PCI); 4 octets are too short.
  void* root = nullptr;
  // The return value is the size of the root in bytes. Five octets hold 40 bits, enough for the
  // 34; four hold 32.
  EXPECT_EQ(decode(0, bytes, 5, &root), 12);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(free_mem(root), 0);
  root = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(decode(0, bytes, 4, &root), -1);
  EXPECT_EQ(root, nullptr);
  root = nullptr;
  EXPECT_EQ(decode_ber(0, bytes, sizeof bytes, &root), -1);
  EXPECT_EQ(root, nullptr);
  // Releasing null is allowed in both families and returns 0, so callers can free after a failed
  // decode.
  EXPECT_EQ(free_mem(nullptr), 0);
  EXPECT_EQ(free_mem_ber(nullptr), 0);
}

TEST_F(SigunpackExports, BerDecodeGivesTheRootSize) {
  // Read as BER: 30 03 is a SEQUENCE of three content octets, 80 01 is context tag 0 with one
  // octet, and 02 is its value.
  const unsigned char response[] = {0x30, 0x03, 0x80, 0x01, 0x02};  // verificationResponse 2
  void* root = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(decode_ber(3, response, sizeof response, &root), -1);  // not open yet
  EXPECT_EQ(root, reinterpret_cast<void*>(0x1));
  ASSERT_EQ(init(), 1);
  // An operation past 6, a null input and a negative length are each refused before the root is
  // written, so the marker survives all three.
  EXPECT_EQ(decode_ber(7, response, sizeof response, &root), -1);
  EXPECT_EQ(decode_ber(3, nullptr, sizeof response, &root), -1);
  EXPECT_EQ(decode_ber(3, response, -1, &root), -1);
  EXPECT_EQ(root, reinterpret_cast<void*>(0x1));

  root = nullptr;
  ASSERT_EQ(decode_ber(3, response, sizeof response, &root), 8);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(static_cast<const std::uint32_t*>(root)[0], 1u);
  // The result is eight bytes, read as two 32-bit words; the second holds the 02 from the
  // encoding.
  EXPECT_EQ(static_cast<const std::uint32_t*>(root)[1], 2u);
  free_mem(root);  // either family's free releases the other's result

  const unsigned char empty[] = {0x30, 0x00};
  root = nullptr;
  // An empty SEQUENCE still yields a root, of one byte, which has to be freed like any other.
  ASSERT_EQ(decode_ber(6, empty, sizeof empty, &root), 1);
  free_mem_ber(root);
  // Sizes of this build: the positioning-protocol PDUs hold pointers.
  const int molr_size = sizeof(void*) == 8 ? 384 : 356;
  const unsigned char molr[] = {0x30, 0x03, 0x80, 0x01, 0x00};
  root = nullptr;
  ASSERT_EQ(decode_ber(0, molr, sizeof molr, &root), molr_size);
  free_mem_ber(root);
  // The inner length announces one octet, but the input ends there. The decode fails and sets the
  // root to null.
  const unsigned char cut[] = {0x30, 0x03, 0x80, 0x01};
  root = nullptr;
  EXPECT_EQ(decode_ber(3, cut, sizeof cut, &root), -1);
  EXPECT_EQ(root, nullptr);
}

// Every Ber export with random numbers and random bytes: texts are always there, a decode
// gives its operation's size with a root or -1 without one.
TEST_F(SigunpackExports, BerExportsUnderRandomArguments) {
  ASSERT_EQ(init(), 1);
  // Indexed by operation, 0 to 6.
  const int sizes[] = {sizeof(void*) == 8 ? 384 : 356, 516, 256, 8, 32, 4492, 1};
  std::mt19937 random(20261218);
  int wrong = 0;
  for (int i = 0; i < 100000; ++i) {
    // Three of four rounds draw from 0 to 8, which covers the seven operations and the first two
    // numbers past them; the fourth takes any 16-bit number.
    const auto op = static_cast<unsigned short>(i % 4 ? random() % 9 : random());
    for (NumberTextFn text : {msg_type_ber, pdu_str_ber, pdu_dir_ber, struct_name_ber}) {
      if (!text(op)) ++wrong;
    }
    std::vector<unsigned char> bytes(random() % 40);
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    // In odd rounds the first octet is the SEQUENCE tag, so that the decoder gets past the outer
    // tag more often than chance would allow.
    if (!bytes.empty() && i % 2) bytes[0] = 0x30;
    // A heap block of exactly the input's size lets AddressSanitizer catch a read past its end.
    std::unique_ptr<unsigned char[]> exact(new unsigned char[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    void* root = nullptr;
    const int result = decode_ber(op, exact.get(), static_cast<int>(bytes.size()), &root);
    // On -1 the root must be null; otherwise the operation must be known, the size must match and
    // there must be a root. Testing op > 6 before sizes[op] keeps the index inside the table.
    if (result == -1 ? root != nullptr : op > 6 || result != sizes[op] || !root) ++wrong;
    free_mem_ber(root);
  }
  EXPECT_EQ(wrong, 0);
}

// The same exports built over the test modules: a decode through the interface.
class SigunpackTestModuleExports : public ::testing::Test {
 protected:
  // This fixture neither binds functions nor resets the user count, so its test does both for
  // itself.
  Library lib_{SIGUNPACK_TESTMODULE_PATH};
};

TEST_F(SigunpackTestModuleExports, DecodeReturnsTheRootSizeAndFreesThroughEitherFamily) {
  ASSERT_TRUE(lib_.Loaded()) << dlerror();
  auto init = lib_.Bind<InitFn>("Init");
  auto unint = lib_.Bind<InitFn>("Unint");
  auto decode = lib_.Bind<DecodeFn>("MsgDecodeOnline");
  auto free_mem = lib_.Bind<FreeFn>("FreeMem");
  auto free_mem_ber = lib_.Bind<FreeFn>("FreeMemBer");
  ASSERT_EQ(init(), 1);
  // MibLike: sfnMsb 0xA ... spare 1025, 34 bits.
  const unsigned char mib[] = {0xA5, 0x67, 0x77, 0x00, 0x40};
  void* root = nullptr;
  ASSERT_EQ(decode(0, mib, sizeof mib, &root), static_cast<int>(sizeof(sigunpack::testing::TmMib)));
  ASSERT_NE(root, nullptr);
  const auto* decoded = static_cast<const sigunpack::testing::TmMib*>(root);
  EXPECT_EQ(decoded->sfnMsb, 0xA);
  // The last 11 of the 34 bits are the lowest bit of 0x77, the eight bits of 0x00 and the top two
  // of 0x40: 1 00000000 01, which is 1025.
  EXPECT_EQ(decoded->spare, 1025);
  free_mem_ber(root);

  root = nullptr;
  ASSERT_EQ(decode(1, mib, sizeof mib, &root), -1);  // not a valid paging message: cut short
  EXPECT_EQ(root, nullptr);
  EXPECT_EQ(decode(0, mib, -1, &root), -1);
  // Without a place for the result the call returns -1, even though the input is valid.
  EXPECT_EQ(decode(0, mib, sizeof mib, nullptr), -1);

  // Decodes keep their state in the call: several threads at once.
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) {
        void* result = nullptr;
        // The field is read after the size has matched, so a failed decode with a null result is
        // counted and not dereferenced.
        if (decode(0, mib, sizeof mib, &result) !=
                static_cast<int>(sizeof(sigunpack::testing::TmMib)) ||
            static_cast<const sigunpack::testing::TmMib*>(result)->valueTag != 19) {
          ++failures[t];
        }
        free_mem(result);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
  // Matches the single Init above; a return of 1 shows that the threaded decodes left the user
  // count as it was.
  EXPECT_EQ(unint(), 1);
}

}  // namespace
