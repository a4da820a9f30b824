/*
 * Shows one decoded message as a tree of type, name and value rows, and turns actions on a row
 * into a hex highlight or a user-column request. ShowMessageData has sources_ build a StructRow
 * tree and copies it into the control recursively. Each item keeps the item data of its StructRow,
 * from which both handlers later read the byte length.
 */
#include "tracelens/msgviews/auto_parse_struct_view.h"

#include <QTreeView>
#include <algorithm>

#include "ethergram/core/ethergram.h"
#include "platform/program_folder.h"

namespace qn {

StructViewPlaces DefaultStructViewPlaces() {
  return {.all_tmp = {}, .loginfo = std::filesystem::path(GetExeDir()) / "loginfo.info"};
}

CAutoParseStructView::CAutoParseStructView(QWidget* parent, CEnumXmlParser& parser)
    : CTreeListView(parent), sources_(parser) {
  InsertColumn(0, "Type", 250);
  InsertColumn(1, "Name", 150);
  InsertColumn(2, "Value", 250);
  connect(this, &CTreeListView::ItemClicked, this, &CAutoParseStructView::OnTreeItemClicked);
  connect(this, &CTreeListView::AddColumnRequested, this, &CAutoParseStructView::OnAddColumn);
}

CAutoParseStructView::~CAutoParseStructView() = default;

// Clearing comes first, so null data or a structure that cannot be built leaves an empty tree
// instead of the previous message.
void CAutoParseStructView::ShowMessageData(const StructViewRequest& request, const void* data) {
  ClearTree();
  if (!data) return;
  m_strStructName = request.strStructName;
  const StructViewPlaces places = places_();
  sources_.Refresh(places.all_tmp, places.loginfo);
  bool from_ethergram = false;
  // Runs only if BuildRows calls it. The flag stays false when it is not called or Ethergram
  // returns 0, and the root is then not selected.
  const AirStructParser parse_air = [&](const std::string& name, const void* decoded,
                                        ethergram::AirStructRoot& root) {
    // Ethergram only reads the structure; its export takes the pointer without const.
    const int known = ethergram::ParseAirStructByName(
        name, static_cast<char*>(const_cast<void*>(decoded)), root, places.release);
    from_ethergram = known != 0;
    return known;
  };
  // A negative size is raised to 0; converted directly, -1 would become a huge unsigned size.
  const std::optional<StructRow> rows = sources_.BuildRows(
      request.strStructName, data, static_cast<std::size_t>(std::max(request.nDataSize, 0)),
      request.nDecoder, parse_air);
  if (!rows) return;
  const QModelIndex root = InsertRow({}, *rows);
  GetTreeCtrl()->expand(root);
  if (from_ethergram) SelectItem(root);
  OnExpandAll();
  FitColumnsToContents();
}

// The item is inserted before its children because they need its index as their parent. Recursion
// goes as deep as the structure is nested, and an empty value leaves its cell unset.
QModelIndex CAutoParseStructView::InsertRow(const QModelIndex& parent, const StructRow& row) {
  const QModelIndex item = InsertItem(parent, row.type, row.item_data);
  SetItemText(item, 1, row.name);
  if (!row.value.empty()) SetItemText(item, kValueColumn, row.value);
  for (const StructRow& child : row.children) InsertRow(item, child);
  return item;
}

void CAutoParseStructView::ClearStructView() {
  if (Model()->rowCount() > 0) ClearTree();
}

void CAutoParseStructView::ClearTree() { DeleteAllItems(); }

// The low 16 bits of the item data are the length: 0x00080004 gives 4 bytes.
void CAutoParseStructView::OnTreeItemClicked(const QModelIndex& item, std::uint32_t item_data) {
  // A row without a byte range (every row of an Ethergram tree) highlights nothing: offset 0
  // with length 0 would select the whole message in the hex view.
  const auto length = static_cast<std::uint16_t>(item_data & 0xFFFF);
  if (IHexView* hex = GetLinkedView(); hex && length != 0)
    hex->HighlightBytes(static_cast<std::uint16_t>(GetItemByteOffset(item)), length);
}

void CAutoParseStructView::OnAddColumn() {
  const QModelIndex item = SelectedItem();
  if (!item.isValid() || Model()->hasChildren(item)) return;  // leaves only
  // Name and type are read back from the cells, columns 1 and 0. The masks keep offset and length
  // within 0 to 65535.
  const UserColumnRequest request{
      .strStructName = m_strStructName,
      .strMemberName = GetItemText(item, 1),
      .strTypeName = GetItemText(item, 0),
      .nByteOffset = static_cast<int>(GetItemByteOffset(item) & 0xFFFF),
      .nByteLength = static_cast<int>(GetItemData(item) & 0xFFFF),
  };
  emit UserColumnRequested(request);
}

}  // namespace qn
