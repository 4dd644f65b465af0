/*
 * Text-mode screens of the item master, plus a rebuild of its index bags. The card routines draw
 * the layout ZQDFAINV.PAN through LEEPANT. The list walks DFAINV from the top and then puts the
 * area back on the record it was on. The rebuild deletes the three bag files, closes DFAINV and
 * builds only the code order again.
 */
#include "inventory/item_screens.h"

#include <filesystem>

#include "common/company_table.h"
#include "common/core_tables.h"
#include "common/record_image.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "forms/layout_card.h"
#include "inventory/item_tables.h"
#include "inventory/text_pages.h"
#include "kit/msgbox.h"
#include "runner/dbuse.h"
#include "ui/option_rights.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"
#include "xbase/transform.h"

namespace inventory {

namespace {

using xb::Value;

constexpr const char* kLayout = "ZQDFAINV.PAN";

dbf::WorkAreas& W() { return dbf::workareas(); }

// Cuts or pads with spaces to exactly `width` characters so the list's columns line up: "AB" at
// width 4 gives "AB  ", and a 20-character name at width 15 loses its last 5.
std::string column(const std::string& text, size_t width) {
  std::string t = text.substr(0, width);
  t.resize(width, ' ');
  return t;
}

}  // namespace

void ZQMASINV() { common::LEEPANT(kLayout, common::kCardNone); }

void ZQDISINV() {
  const int n = W().find_alias("DFAINV");
  if (!n) return;
  W().select(n);
  common::IGUAL_VAR();
  common::LEEPANT(kLayout, common::kCardShow);
}

void ZQLSTINV() {
  const int n = W().find_alias("DFAINV");
  if (!n) return;
  dbf::WorkArea* m = W().area(n);
  dbf::AreaSelect here(W(), n);
  const uint32_t was = m->recno();
  std::vector<std::string> lines;
  for (m->go_top(); !m->eof(); m->skip(1)) {
    lines.push_back(column(common::field_value(*m, "NO_PARTE").s(), 15) + " " +
                    column(common::field_value(*m, "NOMBRE").s(), 38) + " " +
                    column(common::field_value(*m, "UBIC_FIS").s(), 10) + " " +
                    xb::transform_value(common::field_value(*m, "PRECIO_A"), "999,999,999.99"));
  }
  // The walk ends at end of file, so without this the master would be left past its last record
  // for whoever reads DFAINV next.
  m->go_to(was);
  show_pages("Fichas de Inventario",
             " Cod. Artículo   Descripción                            Ubic.          Precio", lines, 14);
}

void BORRINDINV() {
  for (const char* bag : {"ZQDFINX1", "ZQDFINX2", "ZQDFINX3"}) {
    const std::string path = dbf::resolve_file(common::company_table(bag, (std::string(bag) + ".CDX").c_str()), ".cdx");
    // Failures are collected in `ec` and not acted on, so a bag that is already missing does not
    // stop the rebuild.
    std::error_code ec;
    std::filesystem::remove(xb::resolve_path(path), ec);
  }
  // DFAINV is closed before the code order is built, so after this call the alias is not open.
  close_alias("DFAINV");
  runner::INDEXAU(item_master_path(), common::company_table("ZQDFINX1", "ZQDFINX1.CDX"), "NO_PARTE");
}

bool ZQINV67(bool skip) {
  // G_APL must hold "INV" before ZQRENTX runs, because that is how the shared reindex chooses the
  // inventory area's script.
  if (!ui::may_run("ZQINV67")) return false;
  common::assign_or_publish("G_APL", xb::Value::str("INV"));
  return common::ZQRENTX(skip);
}

}  // namespace inventory
