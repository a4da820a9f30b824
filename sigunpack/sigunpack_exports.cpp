/*
 * Adapts the C entry points to the PER and BER decoders and to the name catalogues. Decoding and
 * the message-name lookups work just while the shared open count is above zero; the other names
 * and the release functions do not look at it. A decode checks its arguments, runs the driver on
 * its family's table, then finds the table entry again to report the size of the root structure.
 * Both families build their results as block chains, so both release functions do the same work.
 */
#include <atomic>
#include <cstdio>

#include "sigunpack/ber_decoder.h"
#include "sigunpack/decode_blocks.h"
#include "sigunpack/lcs_tables.h"
#include "sigunpack/message_names.h"
#include "sigunpack/pdu_catalogue.h"
#include "sigunpack/per_decoder.h"
#include "sigunpack/per_module.h"
#include "sigunpack/sigunpack.h"

namespace {

// Openings minus closings. The viewer and the tree library each open the library once; one
// closing must not stop the other's decoding.
std::atomic<int> g_open_count{0};

bool IsOpen() { return g_open_count.load() > 0; }

// "Unknown PDU <n>\n" in a buffer of its caller's thread: the same buffer on every call of
// one function on one thread.
template <int Which>
const char* UnknownPduText(unsigned short pdu) {
  // Each value of Which has its own buffer, so a caller can hold the name and the direction text
  // of an unknown PDU together. The longest text, for 65535, takes 19 bytes with its terminator.
  thread_local char text[32];
  std::snprintf(text, sizeof text, "Unknown PDU %u\n", static_cast<unsigned>(pdu));
  return text;
}

const char* OrEmpty(const char* text) { return text ? text : ""; }

}  // namespace

int Init() noexcept {
  g_open_count.fetch_add(1);
  return 1;
}

int Unint() noexcept {
  // A plain decrement could take the count below zero, and a later Init would then fail to open
  // the library. The exchange happens just from a positive count; when another thread gets in
  // first, it reloads `count` and the test is repeated. After a success `count` still holds the
  // value before the decrement, hence the result 1.
  int count = g_open_count.load();
  while (count > 0 && !g_open_count.compare_exchange_weak(count, count - 1)) {
  }
  return count > 0 ? 1 : 0;
}

const char* GetRRCMsgType(unsigned short pdu, const unsigned char* data, int length) noexcept {
  return IsOpen() ? sigunpack::PeekRrcMessageName(pdu, data, length) : "";
}

const char* GetPDUStr(unsigned short pdu) noexcept {
  const char* name = sigunpack::PduName(pdu);
  return name ? name : UnknownPduText<0>(pdu);
}

const char* GetPDUDir(unsigned short pdu) noexcept {
  const char* direction = sigunpack::PduDirection(pdu);
  return direction ? direction : UnknownPduText<1>(pdu);
}

const char* GetStructName(unsigned short pdu) noexcept {
  return OrEmpty(sigunpack::PduStructName(pdu));
}

int MsgDecodeOnline(unsigned short pdu, const unsigned char* data, int length,
                    void** root) noexcept {
  // The sign is tested before the cast below, which would turn a length of -1 into 4294967295.
  if (!IsOpen() || !data || !root || length < 0) return -1;
  const sigunpack::AsnPduEntry* table = sigunpack::PerPduTable();
  if (sigunpack::DecodePerPdu(table, pdu, root, data, static_cast<std::uint32_t>(length)) != 0) {
    return -1;
  }
  // The entry is used without a null test because the decode has just succeeded with the same
  // table and number, and an unknown PDU would have failed there.
  const sigunpack::AsnPduEntry* entry = sigunpack::FindPduEntry(table, pdu);
  // This is the size of the root structure alone; blocks that it points to are not counted.
  return static_cast<int>(entry->module->types[entry->root].ulSize);
}

int FreeMem(void* root) noexcept {
  // The open count is not consulted, so a result can still be released after the last Unint.
  sigunpack::FreeDecodeBlocks(root);
  return 0;
}

const char* GetRRCMsgTypeBer(unsigned short operation) noexcept {
  return IsOpen() ? sigunpack::LcsOperationName(operation) : "";
}

const char* GetPDUStrBer(unsigned short) noexcept { return "UL/DL"; }

const char* GetPDUDirBer(unsigned short operation) noexcept {
  return OrEmpty(sigunpack::OperationStaticName(operation));
}

const char* GetStructNameBer(unsigned short operation) noexcept {
  return OrEmpty(sigunpack::OperationStructName(operation));
}

int MsgDecodeOnlineBer(unsigned short operation, const unsigned char* data, int length,
                       void** root) noexcept {
  if (!IsOpen() || !data || !root || length < 0) return -1;
  const sigunpack::AsnBerPduEntry* table = sigunpack::LcsPduTable();
  if (sigunpack::DecodeBerPdu(table, operation, root, data, static_cast<std::uint32_t>(length)) !=
      0) {
    return -1;
  }
  const sigunpack::AsnBerPduEntry* entry = sigunpack::FindPduEntry(table, operation);
  // BER modules describe their types in `elements`, so the root index applies to that array and
  // not to `types` as in the PER family.
  return static_cast<int>(entry->module->elements[entry->root].ulSize);
}

int FreeMemBer(void* root) noexcept {
  sigunpack::FreeDecodeBlocks(root);
  return 0;
}
