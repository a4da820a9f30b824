// CAutoParseStructView: the structure view. It shows one message at a time as a tree of type,
// name and value rows: an air message's decoded structure through Ethergram's tree, anything
// else (and any structure Ethergram does not know) by the XML structure definitions of the
// decode library, reading at most the request's nDataSize bytes.
//
// Hosts: the log tab (linked to its hex view: a click on a row with a byte range highlights those
// bytes) and the message windows ("Add Column" enabled: a leaf row becomes a column of their
// list, UserColumnRequested).
//
// A request: the tree is cleared; null data leaves it empty. The structure name is mapped through
// the aliases of loginfo.info. With nDecoder 1 Ethergram's tree is shown fully expanded with the
// root selected and the enumerated leaves named ("3" of ENUM_PS_STATE becomes "PS_IDLE[3]");
// otherwise the definitions decode the data. Nothing found leaves the view empty and usable.
// After a fill the columns take the widths of their texts, bounded (FitColumnsToContents); the
// starting widths are 250, 150 and 250.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tracelens/msgviews/struct_view_sources.h"
#include "tracelens/msgviews/tree_list_view.h"
#include "tracelens/msgviews/user_column_request.h"
#include "tracelens/ui/details/detail_views.h"

namespace qn {

// Where the view's definitions and aliases are, and the release Ethergram shows. Asked at every
// request: a switch of decode library or of loginfo.info reaches the view at its next request.
struct StructViewPlaces {
  std::filesystem::path all_tmp;  // the unpacked definitions; empty: the document the parser holds
  std::filesystem::path loginfo;  // the alias lines "&key,value"
  int release = 1;                // 0 Release 13, 1 Release 14, 2 Master
};
// The program's places without a host: the parser's document, the program folder's
// loginfo.info, Release 14.
StructViewPlaces DefaultStructViewPlaces();

class CAutoParseStructView final : public CTreeListView, public IStructView {
  Q_OBJECT

 public:
  // `parser`: the definition document's keeper (the process-wide one by default).
  explicit CAutoParseStructView(QWidget* parent = nullptr,
                                CEnumXmlParser& parser = *CEnumXmlParser::GetInstance());
  ~CAutoParseStructView() override;

  void SetPlacesSource(std::function<StructViewPlaces()> places) { places_ = std::move(places); }

  // IStructView: `data` is valid only during the call; nothing of it is kept.
  void ShowMessageData(const StructViewRequest& request, const void* data) override;
  // Empties the tree (nothing to do when it is empty).
  void ClearStructView() override;
  // Empties the tree whatever it holds.
  void ClearTree();

  // Message windows: the context menu offers "Add Column".
  void EnableAddColumn() { SetAddColumnEnabled(true); }

  // The structure name of the last request with data, as sent (before any alias).
  const std::string& StructName() const { return m_strStructName; }
  // The aliases, enum list and definitions as the last request found them.
  const StructViewSources& Sources() const { return sources_; }

 signals:
  // "Add Column" on a leaf row; sent while the request lives only during the call.
  void UserColumnRequested(const UserColumnRequest& request);

 private:
  QModelIndex InsertRow(const QModelIndex& parent, const StructRow& row);
  void OnTreeItemClicked(const QModelIndex& item, std::uint32_t item_data);
  void OnAddColumn();

  StructViewSources sources_;
  std::function<StructViewPlaces()> places_ = DefaultStructViewPlaces;
  std::string m_strStructName;
};

}  // namespace qn
