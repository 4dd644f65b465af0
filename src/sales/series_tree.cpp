/*
 * Builds and runs a modal tree dialog in which the user picks an invoice series, and returns the
 * chosen item. ARBOL1 has ARMARTREE fill the tree, storing each node's item in its Cargo. The
 * right-click, change, double-click and OK handlers all read that Cargo through item_of, so a node
 * without a numeric Cargo counts as item 0 and is ignored. The registered ARBOL1 turns its first
 * argument into texts with series_texts before showing the dialog.
 */
#include "sales/series_tree.h"

#include "counters/doc_counters.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "kit/tree_view.h"
#include "xbase/functions.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

using xb::Value;

constexpr const char* kRoot = "Origen Facturas";
constexpr size_t kShownChars = 35;
enum : int { kTree = 101, kPicture = 102, kOk = 1, kCancel = 2 };

// A null node or a non-numeric Cargo yields 0, which MENUTREE and HACEDBLCLIC treat as no choice.
int item_of(const kit::TTreeLink* node) {
  return node && node->Cargo.is_num() ? static_cast<int>(node->Cargo.n()) : 0;
}

}  // namespace

// Items 0 and 1 both map to counter 1. Item 2 maps to counter 23, and item 5 to counter 26.
int series_counter(int item) { return item <= 1 ? 1 : 21 + item; }

std::vector<std::string> series_texts(const Value& list) {
  std::vector<std::string> out;
  if (!list.is_array()) return out;
  // Non-text elements stay in place as empty strings, so the i-th node still maps to item i + 1.
  for (const Value& v : list.a()->items) out.push_back(v.is_str() ? xb::rtrim_text(v.s()) : std::string());
  return out;
}

void ARMARTREE(kit::TTreeView& tree, const std::vector<std::string>& series) {
  tree.SetBitmaps({"FoldClose", "FoldOpen", "Libro1"});
  kit::TTreeLink* root = tree.GetRoot()->AddLastChild(kRoot, 2, 1);
  root->Cargo = Value::integer(1);
  for (size_t i = 0; i < series.size(); ++i) {
    kit::TTreeLink* n = root->AddLastChild(series[i].substr(0, kShownChars), 3, 3);
    // The first series gets item 1, the same as the root, so choosing either one gives 1.
    n->Cargo = Value::integer(static_cast<int>(i) + 1);
  }
  tree.OpenAll();
  tree.SetCurSel(0);
}

void MENUTREE(const kit::TTreeLink* node) {
  const int item = item_of(node);
  if (item < 1) return;
  kit::msg_info("Siguiente Factura es la No.:    " + common::INICIDOC(series_counter(item)), "Información.....");
}

void CLICKTREE(const kit::TTreeLink* node, kit::Dialog& dlg) {
  if (node) dlg.set_title(xb::rtrim_text(node->TreeItem.GetText()));
}

void HACEDBLCLIC(const kit::TTreeLink* node, kit::Dialog& dlg) {
  const int item = item_of(node);
  if (item > 0) dlg.end(item);
}

int ARBOL1(const std::vector<std::string>& series) {
  kit::TTreeView tree;
  tree.nTreeStyle = kit::kTreeBoxes | kit::kTreeLines;
  ARMARTREE(tree, series);
  kit::Dialog dlg("ARBOL1", "Seleccione Origen Factura");
  dlg.default_size(420, 330);
  dlg.tree(kTree, tree)
      .on_right_click([&tree](int row) { MENUTREE(tree.GetLinkAt(row)); })
      .place(10, 10, 300, 270);
  dlg.bitmap(kPicture, "Torvinella2").place(330, 10, 48, 48);
  // OK reuses the double-click path on the current selection, so a selection with no item leaves
  // the dialog open.
  dlg.button(kOk, "&OK", [&] { HACEDBLCLIC(tree.GetLinkAt(tree.GetCurSel()), dlg); }).place(320, 210, 90, 28);
  dlg.button(kCancel, "&Cancelar", [&] { dlg.end(0); }).cancel().place(320, 250, 90, 28);
  tree.opts.change = [&dlg](kit::TTreeLink* node) { CLICKTREE(node, dlg); };
  tree.opts.dbl_click = [&dlg](kit::TTreeLink* node) { HACEDBLCLIC(node, dlg); };
  const int chosen = dlg.activate();
  // Any non-positive result from activate, such as the Cancel button's 0, is returned as 0.
  return chosen > 0 ? chosen : 0;
}

void register_series_tree_functions() {
  xb::register_functions({
      {"ARBOL1", [](xb::Args& a) { return Value::integer(ARBOL1(series_texts(xb::arg(a, 0)))); }},
  });
}

}  // namespace sales
