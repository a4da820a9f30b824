/* A stand-in for the signalling decoder library, built only for the binding's tests.
 * It exports the decoder's interface with recognisable results:
 *   - plain family: texts beginning "rrc", decode size 52 for PDU 0;
 *   - "Ber" family (left out when FAKE_PLAIN_ONLY is defined): texts beginning "lcs",
 *     decode size 20 for PDU 0.
 * Like the real library it answers "" / -1 until Init was called, keeps its text results in
 * static buffers, and counts its calls for the tests (FakeInitCalls, FakeUnintCalls,
 * FakeLiveBlocks). */
#include <stdio.h>
#include <stdlib.h>

static int g_initialised;
static int g_init_calls;
static int g_unint_calls;
static int g_live_blocks;
static char g_text[96];

int Init(void) {
  ++g_init_calls;
  g_initialised = 1;
  return 1;
}

int Unint(void) {
  ++g_unint_calls;
  if (!g_initialised) return 0;
  g_initialised = 0;
  return 1;
}

int FakeInitCalls(void) { return g_init_calls; }
int FakeUnintCalls(void) { return g_unint_calls; }
int FakeLiveBlocks(void) { return g_live_blocks; }

static const char* MsgType(const char* family, unsigned short pdu, const unsigned char* data,
                           int len) {
  if (!g_initialised) return "";
  snprintf(g_text, sizeof g_text, "%s msg pdu %u len %d first %02x", family, pdu, len,
           len > 0 && data ? data[0] : 0);
  return g_text;
}

static int Decode(unsigned short pdu, int len, void** out, int size) {
  if (!g_initialised || pdu != 0 || len <= 0) return -1;
  *out = malloc((size_t)size);
  if (!*out) return -1;
  ++g_live_blocks;
  return size;
}

static const char* PduText(const char* family, const char* what, unsigned short pdu) {
  if (pdu > 9) {
    snprintf(g_text, sizeof g_text, "Unknown PDU %u\n", pdu);
  } else {
    snprintf(g_text, sizeof g_text, "%s %s %u", family, what, pdu);
  }
  return g_text;
}

static int Free(void* root) {
  if (root) --g_live_blocks;
  free(root);
  return 0;
}

const char* GetRRCMsgType(unsigned short pdu, const unsigned char* data, int len) {
  return MsgType("rrc", pdu, data, len);
}
int MsgDecodeOnline(unsigned short pdu, const unsigned char* data, int len, void** out) {
  (void)data;
  return Decode(pdu, len, out, 52);
}
const char* GetPDUStr(unsigned short pdu) { return PduText("rrc", "pdu", pdu); }
const char* GetPDUDir(unsigned short pdu) { return PduText("rrc", "dir", pdu); }
const char* GetStructName(unsigned short pdu) { return PduText("rrc", "struct", pdu); }
int FreeMem(void* root) { return Free(root); }

#ifndef FAKE_PLAIN_ONLY
const char* GetRRCMsgTypeBer(unsigned short operation) {
  if (!g_initialised) return "";
  snprintf(g_text, sizeof g_text, "lcs msg op %u", operation);
  return g_text;
}
int MsgDecodeOnlineBer(unsigned short pdu, const unsigned char* data, int len, void** out) {
  (void)data;
  return Decode(pdu, len, out, 20);
}
const char* GetPDUStrBer(unsigned short pdu) { return PduText("lcs", "pdu", pdu); }
const char* GetPDUDirBer(unsigned short pdu) { return PduText("lcs", "dir", pdu); }
const char* GetStructNameBer(unsigned short pdu) { return PduText("lcs", "struct", pdu); }
int FreeMemBer(void* root) { return Free(root); }
#endif
