// The two panes beside a log list that show the clicked record, as the list sees them.
//
// StructViewRequest travels with every structure shown: the structure view of the viewer and
// the message-list windows send the same record. The data it comes with (a decoded structure
// or raw bytes) is valid only during the call: the sender frees a decoded structure right
// after it, so a view that keeps anything copies it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qn {

struct StructViewRequest {
  std::string strStructName;  // a decoder's structure name, or the row's stored Content
  int nDataSize = 0;          // bytes at the data a view may read by the XML definitions
  int nDecoder = 0;           // 1: the data is a decoded air structure; 0: raw bytes
  int nNasPd = 0;             // NAS protocol discriminator (low 4 bits of octet 1), else 0
  std::int64_t nIndexId = 0;  // IndexId of the row holding the message

  bool operator==(const StructViewRequest&) const = default;
};

// The structure view: shows a decoded structure or raw bytes; `data` null shows nothing.
class IStructView {
 public:
  virtual ~IStructView() = default;
  virtual void ShowMessageData(const StructViewRequest& request, const void* data) = 0;
  virtual void ClearStructView() = 0;
};

// The hex view: shows a copy of the bytes; a byte range can be selected (from the structure
// view: a u16 offset and length).
class IHexView {
 public:
  virtual ~IHexView() = default;
  virtual void ShowMessageData(std::span<const std::uint8_t> bytes) = 0;
  virtual void HighlightBytes(std::uint16_t offset, std::uint16_t length) = 0;
  virtual void ClearHexView() = 0;
};

}  // namespace qn
