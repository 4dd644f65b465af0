/*
 * Turns the B_M array into grid columns. pick_columns reads each element's items through item,
 * compiling field text with expression_cell and validation text with compile_block. align_by_value
 * later settles Auto alignments by running each cell once. register_index_columns matches one-term
 * column expressions against each order's key terms, and search_captions lists the trimmed
 * headings for a search combo.
 */
#include "ui/pick_columns.h"

#include <algorithm>

#include "dbf/index_bag.h"
#include "dbf/work_area.h"
#include "ui/oem.h"
#include "xbase/eval.h"
#include "xbase/std_strings.h"

namespace ui {

namespace {

// Item i of an array element, or a shared nil when the array is shorter, so every optional item
// can be tested by type; the element must already be an array.
const xb::Value& item(const xb::Value& element, size_t i) {
  static const xb::Value nil;
  const auto& items = element.a()->items;
  return i < items.size() ? items[i] : nil;
}

}  // namespace

std::string search_caption(const std::string& heading, const std::string& expression) {
  const std::string shown = xb::alltrim_text(heading);
  return shown.empty() ? xb::alltrim_text(expression) : shown;
}

std::vector<std::string> search_captions(const std::vector<PickColumn>& columns) {
  std::vector<std::string> out;
  for (const auto& c : columns) out.push_back(search_caption(c.column.heading, c.expression));
  return out;
}

std::vector<PickColumn> pick_columns(const xb::Value& b_m) {
  std::vector<PickColumn> out;
  if (!b_m.is_array()) return out;
  for (const xb::Value& element : b_m.a()->items) {
    if (!element.is_array() || !item(element, 1).is_str() || item(element, 1).s().empty()) continue;
    PickColumn p;
    p.expression = item(element, 1).s();
    kit::GridColumn& c = p.column;
    c.heading = item(element, 0).is_str() ? OEMTOANSI(item(element, 0).s()) : std::string();
    c.data = expression_cell(p.expression);
    // A missing or empty validation text becomes ".T.", so every column gets a check that passes.
    const std::string valid = item(element, 2).is_str() && !item(element, 2).s().empty() ? item(element, 2).s() : ".T.";
    const xb::BlockPtr check = xb::compile_block(valid);
    // The edited value is ignored: the block runs with no arguments, and any non-logical result
    // counts as valid.
    c.valid = [check](const xb::Value&) {
      xb::Args none;
      const xb::Value ok = check->call(none);
      return !ok.is_logical() || ok.l();
    };
    c.picture = item(element, 3).is_str() && !item(element, 3).s().empty() ? item(element, 3).s() : "@K";
    // Only a positive number sets the width, truncated, e.g. 12.7 gives 12.
    if (item(element, 4).is_num() && item(element, 4).n() > 0) c.width = static_cast<int>(item(element, 4).n());
    if (item(element, 5).is_block()) {
      const xb::BlockPtr shown = item(element, 5).b();
      // The block's value replaces the expression cell, while `expression` still holds the field
      // text for the search.
      c.data = [shown] {
        xb::Args none;
        return shown->call(none);
      };
      c.align = kit::Align::Right;
    }
    c.editable = false;
    out.push_back(std::move(p));
  }
  return out;
}

std::function<xb::Value()> expression_cell(const std::string& text) {
  xb::BlockPtr block;
  // Text whose type is "B" is evaluated to take its closure; when that gives none, the text itself
  // is compiled.
  if (xb::type_of(text) == "B") block = xb::eval(text).b();
  if (!block) block = xb::compile_block(text);
  return [block] {
    xb::Args none;
    return block->call(none);
  };
}

// Calls each Auto column's cell once on the current record; a column without a cell goes left.
void align_by_value(std::vector<kit::GridColumn>& columns) {
  for (kit::GridColumn& c : columns)
    if (c.align == kit::Align::Auto) c.align = c.data && c.data().is_num() ? kit::Align::Right : kit::Align::Left;
}

std::vector<std::string> texts_of(const xb::Value& array) {
  std::vector<std::string> out;
  if (!array.is_array()) return out;
  for (const auto& e : array.a()->items) out.push_back(e.is_str() ? e.s() : std::string());
  return out;
}

namespace {

// The terms of an index key ("APLICA+CODIGO": APLICA, CODIGO), upper case,
// without aliases.
std::vector<std::string> key_terms(const std::string& key) {
  std::vector<std::string> terms;
  // Example: "cli->aplica + codigo" is upper-cased, split at each '+', trimmed and stripped of its
  // alias, giving APLICA and CODIGO; empty terms, as in "A++B", are dropped.
  const std::string k = xb::upper_text(key);
  size_t from = 0;
  for (;;) {
    const size_t plus = k.find('+', from);
    std::string term = xb::alltrim_text(k.substr(from, plus == std::string::npos ? std::string::npos : plus - from));
    if (const size_t arrow = term.find("->"); arrow != std::string::npos) term = term.substr(arrow + 2);
    if (!term.empty()) terms.push_back(term);
    if (plus == std::string::npos) break;
    from = plus + 1;
  }
  return terms;
}

}  // namespace

void register_index_columns(kit::DataGrid grid, dbf::WorkArea& area, const std::vector<std::string>& expressions) {
  for (int order = 1; order <= area.order_count(); ++order) {
    const dbf::Tag* tag = area.order_tag(order);
    if (!tag) continue;
    const std::vector<std::string> terms = key_terms(tag->info().key_expr);
    for (size_t i = 0; i < expressions.size(); ++i) {
      const std::vector<std::string> column = key_terms(expressions[i]);
      // Only a one-term column expression can match; break keeps the first matching column per
      // order, while one column may still be registered for several orders.
      if (column.size() == 1 && std::find(terms.begin(), terms.end(), column[0]) != terms.end()) {
        grid.index_column(static_cast<int>(i), order);
        break;
      }
    }
  }
}

}  // namespace ui
