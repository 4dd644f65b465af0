#include "data/data.h"

#include "data/area_reindex.h"
#include "data/areg.h"
#include "data/dbuse.h"
#include "data/net.h"
#include "data/order_prompt.h"
#include "data/table_tools.h"
#include "xbase/memvars.h"

namespace data {

void init_data() {
  static bool done = false;
  if (done) return;
  done = true;
  // The start-up script creates the failure flag; the layer must work
  // before (and without) it.
  if (!xb::public_exists("NETER")) xb::declare_public("NETER", xb::Value::logical(false));
  register_net_functions();
  register_dbuse_functions();
  register_areg_functions();
  register_table_tool_functions();
  register_order_prompt_functions();
  register_area_reindex_functions();
}

}  // namespace data
