/* Decode throughput of an independent unaligned-PER decoder, the C code that asn1c generates
 * from the same 3GPP ASN.1, on the messages of tests/data/library_encodings.txt: the reference
 * figures for bench_per. Built by asn1c_compare.sh, once with -DWITH_RRC (PDUs 0-8, the RRC
 * modules) and once with -DWITH_LPP (PDUs 9 and 10), since asn1c cannot take the RRC and LPP
 * modules in one run (they define the same value names).
 * With a message name, only that message is timed.
 * usage: asn1c_bench <library_encodings.txt> <seconds per message> [message] */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "asn_application.h"
#include "per_decoder.h"
#ifdef WITH_RRC
#include "BCCH-BCH-Message-NB.h"
#include "BCCH-DL-SCH-Message-NB.h"
#include "DL-CCCH-Message-NB.h"
#include "DL-DCCH-Message-NB.h"
#include "PCCH-Message-NB.h"
#include "SC-MCCH-Message-NB.h"
#include "UE-Capability-NB-Ext-r14-IEs.h"
#include "UL-CCCH-Message-NB.h"
#include "UL-DCCH-Message-NB.h"
#endif
#ifdef WITH_LPP
#include "LPP-Message.h"
#endif

static asn_TYPE_descriptor_t* PduType(int pdu) {
  switch (pdu) {
#ifdef WITH_RRC
    case 0:
      return &asn_DEF_BCCH_BCH_Message_NB;
    case 1:
      return &asn_DEF_BCCH_DL_SCH_Message_NB;
    case 2:
      return &asn_DEF_PCCH_Message_NB;
    case 3:
      return &asn_DEF_DL_CCCH_Message_NB;
    case 4:
      return &asn_DEF_DL_DCCH_Message_NB;
    case 5:
      return &asn_DEF_UL_CCCH_Message_NB;
    case 6:
      return &asn_DEF_UL_DCCH_Message_NB;
    case 7:
      return &asn_DEF_SC_MCCH_Message_NB;
    case 8:
      return &asn_DEF_UE_Capability_NB_Ext_r14_IEs;
#endif
#ifdef WITH_LPP
    case 9:
    case 10:
      return &asn_DEF_LPP_Message;
#endif
    default:
      return NULL;
  }
}

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    fprintf(stderr,
            "usage: asn1c_bench <library_encodings.txt> <seconds per message> [message]\n");
    return 1;
  }
  FILE* file = fopen(argv[1], "r");
  const double seconds = atof(argv[2]);
  if (!file || seconds <= 0) {
    fprintf(stderr, "asn1c_bench: cannot read %s\n", argv[1]);
    return 1;
  }
  char line[4096], name[256], hex[2048];
  unsigned long long total_decodes = 0, total_bytes = 0;
  double total_seconds = 0;
  int pdu;
  while (fgets(line, sizeof line, file)) {
    if (line[0] == '#' || sscanf(line, "%255s %d %2047s", name, &pdu, hex) != 3) continue;
    if (argc == 4 && strcmp(name, argv[3]) != 0) continue;
    asn_TYPE_descriptor_t* type = PduType(pdu);
    if (!type) continue;
    unsigned char bytes[1024];
    size_t size = strlen(hex) / 2;
    for (size_t i = 0; i < size; ++i) sscanf(hex + 2 * i, "%2hhx", &bytes[i]);
    unsigned long long decodes = 0;
    const double start = Now();
    double elapsed = 0;
    while (elapsed < seconds) {
      for (int i = 0; i < 1000; ++i) {
        void* value = NULL;
        asn_dec_rval_t r = uper_decode_complete(NULL, type, &value, bytes, size);
        if (r.code != RC_OK) {
          fprintf(stderr, "%s: decode failed\n", name);
          return 1;
        }
        ASN_STRUCT_FREE(*type, value);
      }
      decodes += 1000;
      elapsed = Now() - start;
    }
    printf("%-26s %5zu bytes  %12.0f decodes/s\n", name, size, decodes / elapsed);
    total_decodes += decodes;
    total_bytes += decodes * size;
    total_seconds += elapsed;
  }
  if (argc == 4 && total_decodes == 0) {
    fprintf(stderr, "asn1c_bench: no message %s for this build in %s\n", argv[3], argv[1]);
    return 1;
  }
  printf("totals %llu %llu %.6f\n", total_decodes, total_bytes, total_seconds);
  return 0;
}
