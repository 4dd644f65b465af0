// A document's work table for the totals benchmarks: lines of classes A to
// D open as BUFFER, as the sales and purchase summaries total them.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>

#include "dbf/table.h"
#include "dbf/workareas.h"
#include "xbase/value.h"

namespace bench {

// Creates `file` as a work table of `lines` lines open as BUFFER: line n
// is item `item(n)`, quantity 1 + n % 7, amount (in `amount_field`)
// 1000 + n * 13.37, VAT class A to D in turn and consumption n % 3.
inline dbf::WorkArea& open_work_lines(const std::string& file, const char* amount_field, int lines,
                                      const std::function<std::string(int)>& item) {
  using xb::Value;
  dbf::Table::create(file, {{"NO_PARTE", 'C', 40, 0, 0},
                            {"CANTIDAD", 'N', 12, 2, 0},
                            {amount_field, 'N', 15, 2, 0},
                            {"IVA", 'C', 1, 0, 0},
                            {"CONSUMO", 'N', 12, 2, 0}});
  dbf::OpenOptions opt;
  opt.new_area = true;
  opt.shared = false;
  dbf::WorkArea& a = dbf::workareas().open(file, "BUFFER", opt);
  const char* classes = "ABCD";
  for (int n = 0; n < lines; ++n) {
    if (!a.append_blank()) std::abort();
    a.put(0, Value::str(item(n)));
    a.put(1, Value::num(1 + n % 7, 12, 2));
    a.put(2, Value::num(1000 + n * 13.37, 15, 2));
    a.put(3, Value::str(std::string(1, classes[n % 4])));
    a.put(4, Value::num(n % 3, 12, 2));
  }
  a.commit();
  a.go_top();
  return a;
}

}  // namespace bench
