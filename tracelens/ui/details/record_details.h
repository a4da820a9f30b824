// RecordDetails: what a click on a log row shows beside the list. The row's payload is read
// from the store's main table by IndexId (filter and mini tables hold no payloads), both panes
// are cleared, and then by the row's record class:
//   4 (primitive)       the whole payload; named by Content, else by module and primitive id
//   5 (air message)     the encoded message, decoded for the structure view by kind:
//                       0 the signalling decoder, 1 the NAS codec, 2 its second family
//   7, 9 (reports)      the body after the 4-byte head
//   any other class     nothing
//
// Payload layouts (little-endian):
//   class 4      0 DataLen u16 | 2 SrcId u8 | 3 DstId u8 | 4 ModuleId u32 | 8 PrimId u32 | 12
//   class 5      0 kind u8 | 1 (1) | 2 usLen u16 | 4 PDU number / NAS direction u8 | 5 (1)
//                | 6 usMsgLen u16 | 8 message
//   class 7, 9   0 SrcId u8 | 1 (1) | 2 BodyLen u16 | 4 body
// Invariants:
//   (1) Nothing is read past the payload: a length field is clamped to the bytes behind its
//       head, and a payload shorter than its head leaves both panes cleared.
//   (2) A decoded structure is freed after the structure view's call, whatever it returned.
//   (3) The store's lock is held only for the payload read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/store/log_row_info.h"
#include "tracelens/ui/details/detail_views.h"

namespace qn {

// Column `col` of the query's current row as bytes (sized to the blob; empty for NULL).
std::vector<std::uint8_t> BlobColumn(const CppSQLite3Query& query, int col);
// The same into `out`, whose memory is reused from row to row.
void ReadBlobColumn(const CppSQLite3Query& query, int col, std::vector<std::uint8_t>& out);

// The decoders and names a click needs. The program's are the process-wide signalling
// decoder binding, NAS codec and decode dictionary (BoundDetailDecoders).
class DetailDecoders {
 public:
  virtual ~DetailDecoders() = default;
  virtual std::string PrimitiveName(int module, int primitive) = 0;
  // `kind` 0: the signalling decoder's plain family, 2: its second family.
  virtual std::string StructName(int kind, unsigned short pdu) = 0;
  virtual int Decode(int kind, unsigned short pdu, const std::uint8_t* msg, int len,
                     void** out) = 0;
  virtual void Free(int kind, void* out) = 0;
  // The NAS codec: its result (0 decoded), the structure and the message index.
  virtual int NasDecode(const std::uint8_t* msg, int len, int direction, void** out,
                        int* msg_index) = 0;
  virtual std::string NasStructName(int msg_index, int direction) = 0;
  virtual void NasFree(void* out) = 0;
};

class BoundDetailDecoders final : public DetailDecoders {
 public:
  std::string PrimitiveName(int module, int primitive) override;
  std::string StructName(int kind, unsigned short pdu) override;
  int Decode(int kind, unsigned short pdu, const std::uint8_t* msg, int len, void** out) override;
  void Free(int kind, void* out) override;
  int NasDecode(const std::uint8_t* msg, int len, int direction, void** out,
                int* msg_index) override;
  std::string NasStructName(int msg_index, int direction) override;
  void NasFree(void* out) override;
};

// The structure view reads at most this many bytes of a decoded NAS structure.
inline constexpr int kNasStructDataSize = 2048;

class RecordDetails {
 public:
  RecordDetails(CppSQLite3DB& db, DetailDecoders& decoders) : db_(db), decoders_(decoders) {}

  // Either pane may be null (a list without details).
  void SetViews(IStructView* struct_view, IHexView* hex_view) {
    struct_view_ = struct_view;
    hex_view_ = hex_view;
  }
  bool HasViews() const { return struct_view_ || hex_view_; }

  // Clears both panes, then shows the row's details by its record class.
  void ShowDetails(const LogRowInfo& row);
  // The Payload of the main table's row `index_id`; empty when there is none or it fails.
  std::vector<std::uint8_t> ReadPayload(std::int64_t index_id);

 private:
  void ShowPrimitive(const LogRowInfo& row, const std::vector<std::uint8_t>& payload);
  void ShowAirMessage(const LogRowInfo& row, const std::vector<std::uint8_t>& payload);
  void ShowRawPayload(const LogRowInfo& row, const std::vector<std::uint8_t>& payload);
  void Show(const StructViewRequest& request, const void* data,
            std::span<const std::uint8_t> bytes);

  CppSQLite3DB& db_;
  DetailDecoders& decoders_;
  IStructView* struct_view_ = nullptr;
  IHexView* hex_view_ = nullptr;
};

}  // namespace qn
