#include "accounting/other_reports_tree.h"

#include "kit/dialog.h"
#include "kit/tree_view.h"
#include "runner/script_runner.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace accounting {

namespace {

using xb::Value;

constexpr const char* kBranch = "Otros Informes / Proces.";
constexpr size_t kShownChars = 35;

int entry_number(const kit::TTreeLink* node) {
  return node && node->Cargo.is_num() ? static_cast<int>(node->Cargo.n()) : 0;
}

std::string text_of(const Value& v) { return v.is_str() ? v.s() : std::string(); }

enum : int { kTree = 101, kPicture = 102, kOk = 1, kCancel = 2 };

}  // namespace

std::vector<OtherReport> other_reports_of(const Value& list) {
  std::vector<OtherReport> out;
  if (!list.is_array()) return out;
  for (const Value& row : list.a()->items) {
    OtherReport r;
    if (row.is_array() && !row.a()->items.empty()) {
      r.code = text_of(row.a()->items[0]);
      r.text = row.a()->items.size() > 1 ? text_of(row.a()->items[1]) : r.code;
    } else {
      r.code = r.text = text_of(row);
    }
    out.push_back(std::move(r));
  }
  return out;
}

void ARMARTREEOTRINF(kit::TTreeView& tree, const std::vector<OtherReport>& entries) {
  tree.SetBitmaps({"FoldClose", "FoldOpen", "Libro1"});
  tree.SetColor(tree.opts.text, tree.opts.back);
  kit::TTreeLink* branch = tree.GetRoot()->AddLastChild(kBranch, 2, 1);
  for (size_t i = 0; i < entries.size(); ++i) {
    kit::TTreeLink* n = branch->AddLastChild(entries[i].text.substr(0, kShownChars), 3, 3);
    n->Cargo = Value::integer(static_cast<int>(i) + 1);
  }
  tree.OpenAll();
  tree.SetCurSel(entries.empty() ? 0 : 1);
}

void MENUTREEOTRINF(int row) { (void)row; }

void CLICKTREEOTRINF(const kit::TTreeLink* node, kit::Dialog& dlg) {
  if (node) dlg.set_title(xb::rtrim_text(node->TreeItem.GetText()));
}

bool HACEDBLCLICOTRINF(const kit::TTreeLink* node, kit::Dialog& dlg, const std::vector<OtherReport>& entries) {
  const int n = entry_number(node);
  if (n < 1) return false;
  // The caller keeps the list in AOTRINF; the list given stands in when it
  // does not.
  std::string code = n <= static_cast<int>(entries.size()) ? entries[n - 1].code : std::string();
  const auto kept = other_reports_of(xb::get_var("AOTRINF"));
  if (n <= static_cast<int>(kept.size())) code = kept[n - 1].code;
  dlg.end(n);
  runner::EJECUTAR("ZQ" + xb::alltrim_text(code));
  return true;
}

int ARBOLOTRINF(const Value& list) {
  const auto entries = other_reports_of(list);
  kit::TTreeView tree;
  tree.nTreeStyle = kit::kTreeBoxes | kit::kTreeLines;
  ARMARTREEOTRINF(tree, entries);
  kit::Dialog dlg("ARBOLOTRINF", "Seleccione Origen Factura");
  dlg.default_size(420, 330);
  dlg.tree(kTree, tree).on_right_click(MENUTREEOTRINF).place(10, 10, 300, 270);
  dlg.bitmap(kPicture, "Torvinella2").place(330, 10, 48, 48);
  dlg.button(kOk, "&OK", [&] { dlg.end(entry_number(tree.GetLinkAt(tree.GetCurSel()))); }).place(320, 210, 90, 28);
  dlg.button(kCancel, "&Cancelar", [&] { dlg.end(0); }).cancel().place(320, 250, 90, 28);
  tree.opts.change = [&dlg](kit::TTreeLink* node) { CLICKTREEOTRINF(node, dlg); };
  tree.opts.dbl_click = [&](kit::TTreeLink* node) { HACEDBLCLICOTRINF(node, dlg, entries); };
  const int chosen = dlg.activate();
  return chosen > 0 ? chosen : 0;
}

void register_other_reports_functions() {
  xb::register_functions({
      {"ARBOLOTRINF", [](xb::Args& a) { return Value::integer(ARBOLOTRINF(xb::arg(a, 0))); }},
  });
}

}  // namespace accounting
