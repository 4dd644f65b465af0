#include "data/data.h"

#include "data/area_reindex.h"
#include "data/order_prompt.h"
#include "data/table_tools.h"
#include "runner/runner.h"

namespace data {

void init_data() {
  static bool done = false;
  if (done) return;
  done = true;
  // The opens, appends and locks with retry this layer is built on.
  runner::init_runner();
  register_table_tool_functions();
  register_order_prompt_functions();
  register_area_reindex_functions();
}

}  // namespace data
