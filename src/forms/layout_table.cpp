#include "forms/layout_table.h"

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "common/company_table.h"
#include "dbf/work_files.h"
#include "xbase/eval.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace common {

using xb::Value;

namespace {

std::string text_field(dbf::WorkArea& w, const char* name) {
  const Value v = field_value(w, name);
  return v.is_str() ? xb::alltrim_text(v.s()) : std::string();
}
double num_field(dbf::WorkArea& w, const char* name) { return field_value(w, name).n(); }

// A work file of this process (dbf/work_files.h): one a kill leaves
// behind goes at the next open of a table in its folder.
std::string sort_index_name() { return dbf::work_file_name("pant.cdx"); }

Value text_or_nil(bool has, const std::string& s) { return has ? Value::str(s) : Value(); }

}  // namespace

LoadedLayout load_layout(const std::string& file, int page) {
  LoadedLayout out;
  const std::string index = xb::resolve_path(sort_index_name());
  {
    OpenedTable t(file, "PANTALLA");
    if (!t.ok()) return out;
    dbf::WorkArea& w = t.area();
    const bool paged = w.field_index("T_PANT") >= 0;
    const bool has_edit = w.field_index("T_EDIT") >= 0;
    const bool has_cond = w.field_index("T_COND") >= 0;
    bool sort_here = false;
    // Where the index cannot be written (a read-only folder) the rows are
    // read in their stored order and sorted here instead.
    try {
      w.order_create(index, "ORDEN",
                     paged ? "STR(T_PANT,5)+STR(T_LIN,8,2)+STR(T_COL,8,2)" : "STR(T_LIN,8,2)+STR(T_COL,8,2)", "",
                     false);
      w.set_order(1);
    } catch (const std::exception&) {
      sort_here = true;
    }
    for (w.go_top(); !w.eof(); w.skip(1)) {
      LayoutRow r;
      r.source_row = static_cast<int>(w.recno());
      r.has_page = paged;
      r.page = paged ? static_cast<int>(num_field(w, "T_PANT")) : 1;
      if (r.page > out.max_page) out.max_page = r.page;
      if (paged && r.page != page) continue;
      r.line = num_field(w, "T_LIN");
      r.column = num_field(w, "T_COL");
      r.label = text_field(w, "T_TEXTO");
      r.var = xb::upper_name(text_field(w, "T_VAR"));
      r.length = static_cast<int>(num_field(w, "T_LEN"));
      r.picture = text_field(w, "T_PICT");
      r.valid = text_field(w, "T_VALID");
      r.low = text_field(w, "T_RANGO1");
      r.high = text_field(w, "T_RANGO2");
      r.when = text_field(w, "T_WHEN");
      r.has_edit = has_edit;
      if (has_edit) r.editable = field_value(w, "T_EDIT").l();
      r.has_cond = has_cond;
      if (has_cond) r.cond = text_field(w, "T_COND");
      out.rows.push_back(std::move(r));
    }
    w.order_list_clear();
    if (sort_here)
      std::stable_sort(out.rows.begin(), out.rows.end(), [](const LayoutRow& a, const LayoutRow& b) {
        return std::tie(a.page, a.line, a.column) < std::tie(b.page, b.line, b.column);
      });
  }
  std::error_code ec;
  std::filesystem::remove(index, ec);
  out.ok = true;
  return out;
}

Value layout_value(const std::vector<LayoutRow>& rows) {
  std::vector<Value> items;
  for (const auto& r : rows) {
    items.push_back(Value::array({Value::num(r.line, -1, 2), Value::num(r.column, -1, 2), Value::str(r.label),
                                  Value::str(r.var), Value::integer(r.length), Value::str(r.picture),
                                  Value::str(r.valid), Value::str(r.low), Value::str(r.high), Value::str(r.when),
                                  r.has_edit ? Value::logical(r.editable) : Value(), text_or_nil(r.has_cond, r.cond),
                                  r.has_page ? Value::integer(r.page) : Value(), Value::integer(r.source_row)}));
  }
  return Value::array(std::move(items));
}

std::vector<LayoutRow> layout_rows(const Value& mp) {
  std::vector<LayoutRow> out;
  if (!mp.is_array()) return out;
  int n = 0;
  for (const Value& row : mp.a()->items) {
    ++n;
    if (!row.is_array()) continue;
    const auto& it = row.a()->items;
    auto at = [&](size_t i) { return i < it.size() ? it[i] : Value(); };
    auto txt = [&](size_t i) { return at(i).is_str() ? xb::alltrim_text(at(i).s()) : std::string(); };
    LayoutRow r;
    r.line = at(0).n();
    r.column = at(1).n();
    r.label = txt(2);
    r.var = xb::upper_name(txt(3));
    r.length = static_cast<int>(at(4).n());
    r.picture = txt(5);
    r.valid = txt(6);
    r.low = txt(7);
    r.high = txt(8);
    r.when = txt(9);
    r.has_edit = at(10).is_logical();
    r.editable = !r.has_edit || at(10).l();
    r.has_cond = at(11).is_str();
    r.cond = txt(11);
    r.has_page = at(12).is_num();
    r.page = r.has_page ? static_cast<int>(at(12).n()) : 1;
    r.source_row = at(13).is_num() ? static_cast<int>(at(13).n()) : n;
    out.push_back(std::move(r));
  }
  return out;
}

std::vector<std::string> layout_expression_faults(const std::vector<LayoutRow>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) {
    for (const std::string* e : {&r.valid, &r.low, &r.high, &r.when, &r.cond}) {
      if (!e->empty() && xb::type_of(*e) == "UE")
        out.push_back("fila " + std::to_string(r.source_row) + " (" + r.var + "): " + *e);
    }
  }
  return out;
}

}  // namespace common
