/*
 * Prints a code range of a card table through the report runner. The listing's text is passed in
 * report variables. The table starts from its first order, and the grid's area code is blanked for
 * the run. Afterwards the table's order and record, the selected area and G_APL are put back.
 */
#include "cards/code_range_listing.h"

#include "accounting/report_text.h"
#include "common/record_image.h"
#include "dbf/workareas.h"
#include "xbase/memvars.h"

namespace cards {

void print_code_range(dbf::WorkArea& listed, const CodeRangeListing& listing) {
  using accounting::set_report_var;
  using xb::Value;
  dbf::WorkAreas& w = dbf::workareas();
  const int number = listed.number();
  dbf::AreaSelect here(w, number);
  const uint32_t was = listed.recno();
  const int order = listed.order();
  listed.set_order(1);
  // Without from_top, the list starts at the record the grid stood on.
  if (listing.from_top) listed.go_top();
  const Value area = xb::get_var("G_APL");
  set_report_var("G_APL", Value::str(""));
  set_report_var("XTEMP", Value::str(listing.report));
  set_report_var("TITULO", Value::str(listing.title));
  set_report_var("N_MENU", Value::integer(5));
  set_report_var("OPCION", Value::integer(0));
  set_report_var("ANCHO", Value::integer(80));
  set_report_var("CONDICION", Value::str(listing.condition));
  set_report_var("OBJETOS", Value::str("códigos"));
  set_report_var("BLANCOS", Value::integer(listing.blanks));
  set_report_var("PREFIJO", Value::str(listing.kind));
  set_report_var("M_APLICA", Value::str(listing.kind));
  set_report_var("SI_TOTALD", Value::logical(false));
  set_report_var("SI_TOTALF", Value::logical(false));
  accounting::run_report_runner();
  // The saved G_APL value is published again, whatever the report did to it.
  common::PUBLICA("G_APL", area);
  // A script of the report may have closed the table meanwhile.
  if (dbf::WorkArea* still = w.area(number)) {
    still->set_order(order);
    still->go_to(was);
  }
}

}  // namespace cards
