// The commercial area's installed scripts: its reindex task and the empty
// hooks the sales documents run, found in the program folder's library.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/area_reindex.h"
#include "data/periods.h"
#include "dbf/workareas.h"
#include "inventory/item_folder.h"
#include "migration/migration.h"
#include "runner/script_runner.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using CommercialScripts = inventorytest::ItemTest;

// The reindex, through the catalogue's paths and the installation's task
// script, builds the pending tables', the order lines' and order headers',
// the delivery notes' and the current period's sales and purchase headers'
// bags again. Without the period's headers the reindex passes over that
// table quietly; made from their template, they get their bags.
TEST_F(CommercialScripts, TheCommercialReindexBuildsTheAreasBags) {
  for (const char* v : {"ZQPDTGIN", "ZQPDGIX1", "ZQPDTFAC", "ZQPDFAX1", "ZQTRAPED", "ZQTRPEX1", "ZQTRPEX2", "ZQTRAFAC",
                        "ZQTRFAX1", "ZQTRFAX2", "ZQTRFAX3", "ZQPDTALB", "ZQPDALX1", "ZQTRAALB", "ZQTRALX1", "ZQTRALX2",
                        "ZQTRALX3", "ZQPDTCMP", "ZQPDCPX1", "ZQPDCPX2", "ZQPEDCP", "ZQPECX1", "ZQPECX2", "ZQTRACMP",
                        "ZQTRCPX1", "ZQTRCPX2", "ZQTRCPX3"})
    xb::declare_public(v);
  data::ZQINARC();
  data::ZQINPER();  // the catalogue calls it by name; these test layers do not register it
  const char* bags[] = {"ZQPDGIX1.CDX", "ZQPDFAX1.CDX", "ZQTRPEX1.CDX", "ZQTRPEX2.CDX", "ZQPDALX1.CDX",
                        "ZQTRALX1.CDX", "ZQTRALX2.CDX", "ZQTRALX3.CDX", "ZQTRFAX1.01",  "ZQTRFAX2.01",
                        "ZQTRFAX3.01",  "ZQPDCPX1.CDX", "ZQPDCPX2.CDX", "ZQPECX1.CDX",  "ZQPECX2.CDX",
                        "ZQTRCPX1.01",  "ZQTRCPX2.01",  "ZQTRCPX3.01"};
  for (const char* bag : bags) std::filesystem::remove(folder.file(std::string("PRUEBA/") + bag));
  for (const char* table : {"ZQTRAFAC.01", "ZQTRACMP.01"}) std::filesystem::remove(folder.file(std::string("PRUEBA/") + table));
  dbf::workareas().close_all();
  xb::call_function("ZQNTXGES");
  EXPECT_FALSE(std::filesystem::exists(folder.file("PRUEBA/ZQTRFAX1.01")));
  EXPECT_FALSE(std::filesystem::exists(folder.file("PRUEBA/ZQTRCPX1.01")));
  EXPECT_TRUE(std::filesystem::exists(folder.file("PRUEBA/ZQPDGIX1.CDX")));
  EXPECT_TRUE(std::filesystem::exists(folder.file("PRUEBA/ZQPDCPX2.CDX")));
  common::CREA_FIC(xb::Value::str("ZQtrafac.org"), "PRUEBA\\ZQTRAFAC.01");
  common::CREA_FIC(xb::Value::str("ZQtracmp.org"), "PRUEBA\\ZQTRACMP.01");
  dbf::workareas().close_all();
  xb::call_function("ZQNTXGES");
  for (const char* bag : bags) EXPECT_TRUE(std::filesystem::exists(folder.file(std::string("PRUEBA/") + bag))) << bag;
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// The hooks a company may fill (the sales lines', and the purchase lines'
// ZQGES41) are installed empty: the program finds each
// in its library, and running it changes nothing and tells nothing.
TEST_F(CommercialScripts, TheSalesHooksAreInstalledAndDoNothing) {
  xb::declare_public("LSLTRNGFAC", xb::Value::logical(true), true);
  for (const char* hook : {"ZQexibod", "zqRenglo", "ZQajr", "ZQGES41"}) {
    SCOPED_TRACE(hook);
    EXPECT_FALSE(runner::library_script_text(hook).empty());
    runner::EJECUTAR(hook);
  }
  EXPECT_TRUE(xb::get_var("LSLTRNGFAC").l());
  EXPECT_FALSE(runner::library_script_text("ZQtask2").empty());
  EXPECT_TRUE(messages.empty()) << messages.front();
}

}  // namespace
