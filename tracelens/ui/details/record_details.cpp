/*
 * Turns a clicked row into what the two detail panes show. ShowDetails clears the panes, reads the
 * payload by IndexId and hands it to the method for its record class, which checks the head,
 * limits any body to the bytes present and passes a request to Show. Air messages go through the
 * decoders first, so the structure view gets a decoded structure while the hex view gets the
 * encoded bytes. A decoded structure lives just until Show returns and is then freed.
 */
#include "tracelens/ui/details/record_details.h"

#include <algorithm>

#include "platform/byte_reader.h"
#include "tracelens/capture/decode/decode_dict.h"
#include "tracelens/capture/decode/nas_names.h"
#include "tracelens/capture/decode/sigunpack_binding.h"

namespace qn {

namespace {

constexpr std::size_t kPrimitiveHead = 12;
// The steps ShowAirMessage reads: a kind byte, three skipped, b4, one skipped and a two-byte
// length, 1 + 3 + 1 + 1 + 2 = 8.
constexpr std::size_t kAirHead = 8;
constexpr std::size_t kReportHead = 4;

}  // namespace

std::vector<std::uint8_t> BlobColumn(const CppSQLite3Query& query, int col) {
  std::vector<std::uint8_t> bytes;
  ReadBlobColumn(query, col, bytes);
  return bytes;
}

void ReadBlobColumn(const CppSQLite3Query& query, int col, std::vector<std::uint8_t>& out) {
  std::size_t size = 0;
  // The first call, without a buffer, asks just for the size; the second copies. A failed copy
  // empties `out`, so zeros left by the resize cannot pass for data.
  query.GetFieldBlob(col, nullptr, 0, &size);
  out.resize(size);
  if (size > 0 && !query.GetFieldBlob(col, out.data(), out.size(), &size)) out.clear();
}

std::string BoundDetailDecoders::PrimitiveName(int module, int primitive) {
  return CDecodeDict::GetInstance()->GetPrimitiveName(module, primitive);
}

std::string BoundDetailDecoders::StructName(int kind, unsigned short pdu) {
  CSigunpackBinding& binding = *CSigunpackBinding::GetInstance();
  return kind == 2 ? binding.GetStructNamePer(pdu) : binding.GetStructName(pdu);
}

int BoundDetailDecoders::Decode(int kind, unsigned short pdu, const std::uint8_t* msg, int len,
                                void** out) {
  CSigunpackBinding& binding = *CSigunpackBinding::GetInstance();
  return kind == 2 ? binding.MsgDecodeOnlinePer(pdu, msg, len, out)
                   : binding.MsgDecodeOnline(pdu, msg, len, out);
}

// `kind` must be the one given to Decode, because each family releases its own structures.
void BoundDetailDecoders::Free(int kind, void* out) {
  CSigunpackBinding& binding = *CSigunpackBinding::GetInstance();
  kind == 2 ? binding.FreeMemPer(out) : binding.FreeMem(out);
}

int BoundDetailDecoders::NasDecode(const std::uint8_t* msg, int len, int direction, void** out,
                                   int* msg_index) {
  // The codec fills in an AirStruct pointer, so a typed local takes it instead of the void**
  // argument. It is handed on whatever the result, which leaves the caller to free a partial
  // structure.
  AirStruct* decoded = nullptr;
  const int result = CNasNames::GetInstance()->Decode(msg, &decoded, len, msg_index,
                                                      static_cast<unsigned char>(direction), 0);
  *out = decoded;
  return result;
}

std::string BoundDetailDecoders::NasStructName(int msg_index, int direction) {
  return CNasNames::GetInstance()->NasMsgStName(msg_index, direction);
}

void BoundDetailDecoders::NasFree(void* out) {
  CNasNames::GetInstance()->Free(static_cast<AirStruct*>(out));
}

std::vector<std::uint8_t> RecordDetails::ReadPayload(std::int64_t index_id) {
  // Declared first and so destroyed last: the query and statement are gone before the lock is
  // released. The bytes returned are a copy and need neither.
  DbLock lock(db_);
  CppSQLite3Statement select = db_.Compile("SELECT Payload FROM Tracelens WHERE IndexId = ?1");
  if (!select.IsValid() || !select.BindInt(1, index_id)) return {};
  CppSQLite3Query query = select.ExecQuery();
  if (query.IsEof()) return {};
  return BlobColumn(query, 0);
}

void RecordDetails::ShowDetails(const LogRowInfo& row) {
  if (struct_view_) struct_view_->ClearStructView();
  if (hex_view_) hex_view_->ClearHexView();
  if (!HasViews()) return;
  // Checked before the read, so other classes cost no lock or query. The switch's default
  // therefore means 7 or 9, and a new class has to be added here as well as there.
  if (row.RecordClass != 4 && row.RecordClass != 5 && row.RecordClass != 7 &&
      row.RecordClass != 9) {
    return;
  }
  const std::vector<std::uint8_t> payload = ReadPayload(row.IndexId);
  if (payload.empty()) return;
  switch (row.RecordClass) {
    case 4:
      return ShowPrimitive(row, payload);
    case 5:
      return ShowAirMessage(row, payload);
    default:
      return ShowRawPayload(row, payload);
  }
}

void RecordDetails::Show(const StructViewRequest& request, const void* data,
                         std::span<const std::uint8_t> bytes) {
  if (struct_view_) struct_view_->ShowMessageData(request, data);
  if (hex_view_) hex_view_->ShowMessageData(bytes);
}

void RecordDetails::ShowPrimitive(const LogRowInfo& row, const std::vector<std::uint8_t>& payload) {
  ByteReader in(payload);
  std::uint32_t module = 0, primitive = 0;
  if (payload.size() < kPrimitiveHead || !in.Skip(4) || !in.ReadU32(module) ||
      !in.ReadU32(primitive)) {
    return;
  }
  StructViewRequest request;
  request.strStructName = row.Content.empty() ? decoders_.PrimitiveName(static_cast<int>(module),
                                                                        static_cast<int>(primitive))
                                              : row.Content;
  request.nDataSize = static_cast<int>(payload.size());
  request.nIndexId = row.IndexId;
  Show(request, payload.data(), payload);
}

void RecordDetails::ShowRawPayload(const LogRowInfo& row,
                                   const std::vector<std::uint8_t>& payload) {
  ByteReader in(payload);
  std::uint16_t body_len = 0;
  // Success means at least 4 bytes are present, so the subtraction below cannot wrap. With a
  // payload of 10 bytes and a length of 20 the body is min(20, 6) = 6.
  if (!in.Skip(2) || !in.ReadU16(body_len)) return;
  // A body length past the payload is cut to the bytes present.
  const std::size_t size = std::min<std::size_t>(body_len, payload.size() - kReportHead);
  StructViewRequest request;
  request.strStructName = row.Content;
  request.nDataSize = static_cast<int>(size);
  request.nIndexId = row.IndexId;
  const std::span<const std::uint8_t> body(payload.data() + kReportHead, size);
  Show(request, body.data(), body);
}

void RecordDetails::ShowAirMessage(const LogRowInfo& row,
                                   const std::vector<std::uint8_t>& payload) {
  ByteReader in(payload);
  std::uint8_t kind = 0, b4 = 0;
  std::uint16_t msg_len = 0;
  if (!in.ReadU8(kind) || !in.Skip(3) || !in.ReadU8(b4) || !in.Skip(1) || !in.ReadU16(msg_len)) {
    return;
  }
  // A 20-byte payload claiming 50 gives min(50, 12) = 12. A claim shorter than what is present is
  // kept, and the bytes after it are left out.
  const std::size_t size = std::min<std::size_t>(msg_len, payload.size() - kAirHead);
  const std::span<const std::uint8_t> msg(payload.data() + kAirHead, size);
  const int len = static_cast<int>(size);
  StructViewRequest request;
  request.nDecoder = 1;
  request.nIndexId = row.IndexId;
  if (kind == 0 || kind == 2) {
    void* out = nullptr;
    request.strStructName = decoders_.StructName(kind, b4);
    request.nDataSize = decoders_.Decode(kind, b4, msg.data(), len, &out);
    // Called even when decoding gave no structure: `out` may then be null, and the encoded bytes
    // still reach the hex view.
    Show(request, out, msg);
    if (out) decoders_.Free(kind, out);
  } else if (kind == 1) {
    void* out = nullptr;
    int msg_index = -1;
    const int result = decoders_.NasDecode(msg.data(), len, b4, &out, &msg_index);
    if (result == 0) {
      request.nDataSize = kNasStructDataSize;
      // An empty message has no first byte to index, hence the test. Otherwise the low four bits
      // are taken: 0x27 gives 7.
      request.nNasPd = size > 0 ? msg[0] & 0x0F : 0;
      request.strStructName = decoders_.NasStructName(msg_index, b4);
      Show(request, out, msg);
    }
    // The codec hands out a partial structure on some failures too: free whatever came back.
    if (out) decoders_.NasFree(out);
  }
}

}  // namespace qn
