/*
 * Maintains the company's warehouse table under alias BOD. ZQEDBOD opens the table with its CODBOD
 * index and shows the record-card browse, and the add, modify and delete routines work on the
 * record that browse has current. Add and modify fill the private variables MCODBOD, MNOMBOD,
 * MGRUPO and MTIPO_BD, let FICHABOD edit them, then lock the record, write the four fields back
 * and commit. Delete locks and marks the current record. The card refuses a code another warehouse
 * holds and an account that is not a detail account of the chart, and every entry point first
 * checks the ZQCON34 right.
 */
#include "accounting/warehouses.h"

#include "accounting/account_validators.h"
#include "accounting/record_card.h"
#include "common/company_table.h"
#include "common/core_tables.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "runner/dbuse.h"
#include "runner/net.h"
#include "runner/script_runner.h"
#include "ui/option_rights.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/native_block.h"
#include "xbase/std_strings.h"

namespace accounting {

namespace {

using xb::Value;

constexpr const char* kAlias = "BOD";
constexpr const char* kErrorTitle = "Error.....";

dbf::WorkAreas& W() { return dbf::workareas(); }

// Null when no area carries the BOD alias, since find_alias gives 0 for that.
dbf::WorkArea* warehouses() {
  const int n = W().find_alias(kAlias);
  return n ? W().area(n) : nullptr;
}

using xb::var_text;

// Whether another warehouse holds the code (the table's position kept).
bool code_taken(const std::string& code) {
  dbf::WorkArea* b = warehouses();
  if (!b) return false;
  // The seek moves the record pointer the browse is showing, so the record is gone back to before
  // returning, and the area is selected only for this scope.
  dbf::AreaSelect here(W(), b->number());
  const uint32_t was = b->recno();
  std::string key = code;
  // Codes are two characters in the index, so a one-letter code such as "A" is padded to "A "
  // before the exact seek.
  key.resize(2, ' ');
  const bool found = b->seek(Value::str(key), false);
  b->go_to(was);
  return found;
}

bool code_ok(const std::string& old_code) {
  const std::string code = xb::alltrim_text(var_text("MCODBOD"));
  if (code.empty()) return false;
  // A code equal to the warehouse's own old code is not looked up, so a modify that keeps its code
  // is not refused because of its own record; an empty code is refused above without a message.
  if (code != xb::alltrim_text(old_code) && code_taken(code)) {
    kit::msg_stop("Bodega ya existe", kErrorTitle);
    return false;
  }
  return true;
}

// The warehouse's account: a detail code of the chart; one not found is
// offered in the account lookup (when there is one) and refused with the
// chart's message unless a detail account was chosen there.
// The chart's list for the warehouse's account (the lookup dispatcher,
// when the program has it).
void account_lookup() {
  if (!xb::function_exists("ZQCONTRA")) return;
  xb::Args args{Value(), Value(), Value(), Value::str("G1"), Value::str("MGRUPO")};
  xb::call_function("ZQCONTRA", args);
}

bool account_ok() {
  std::string code = xb::rtrim_text(var_text("MGRUPO"));
  if (xb::alltrim_text(code).empty()) {
    kit::msg_stop("Debe ingresar Código Contable", kErrorTitle);
    return false;
  }
  // A code ending in '.' is refused just as one of the wrong shape is.
  if (!code_shape_ok(code) || code.back() == '.') {
    kit::msg_stop("Código inválido", kErrorTitle);
    return false;
  }
  // A code that is already a detail account passes at once; otherwise the lookup may replace
  // MGRUPO, and the code is read again afterwards.
  if (is_account_card(code)) return true;
  account_lookup();
  code = xb::rtrim_text(var_text("MGRUPO"));
  // Still no detail account of the chart: the user is told so.
  return !xb::alltrim_text(code).empty() && VALIDCODCONT(code);
}

void write_fields(dbf::WorkArea& b) {
  common::put_field(b, "CODBOD", xb::get_var("MCODBOD"));
  common::put_field(b, "NOMBOD", xb::get_var("MNOMBOD"));
  common::put_field(b, "GRUPO", xb::get_var("MGRUPO"));
  // TIPO_BD keeps only the two-letter code, whether MTIPO_BD holds "GN" or a full entry such as
  // "GN General".
  common::put_field(b, "TIPO_BD", Value::str(var_text("MTIPO_BD").substr(0, 2)));
}

// Blank values at the field widths (code 2, name 40, account 20) and kind GN, so a new warehouse
// starts empty and general; ZQMODBOD overwrites them from the record.
void declare_fields() {
  xb::declare_private("MCODBOD", Value::str("  "));
  xb::declare_private("MNOMBOD", Value::str(std::string(40, ' ')));
  xb::declare_private("MGRUPO", Value::str(std::string(20, ' ')));
  xb::declare_private("MTIPO_BD", Value::str("GN"));
}

}  // namespace

const std::vector<std::string>& warehouse_kinds() {
  static const std::vector<std::string> kinds = {"GN General", "MP Materia Prima", "PP Productos en Proceso",
                                                 "PT Productos Terminados"};
  return kinds;
}

std::string warehouse_kind_text(const std::string& code) {
  for (const auto& k : warehouse_kinds())
    if (k.compare(0, 2, code.substr(0, 2)) == 0 && code.size() >= 2) return k;
  return code;
}

bool FICHABOD(const std::string& old_code) {
  // The combo works on the full entry text, so the stored code is turned into it here and cut back
  // to two letters only on accept.
  Value kind = Value::str(warehouse_kind_text(var_text("MTIPO_BD")));
  // F4 in the account field opens the chart; the warehouse's account is
  // kept in MGRUPO, which no lookup knows by name.
  xb::SetKeyGuard keys;
  xb::set_key(xb::K_F4, xb::native_block([](xb::Args& a) {
    // The handler's third argument is the name of the variable being edited; only MGRUPO opens the
    // lookup, and F4 does nothing in the other fields.
    if (a.size() > 2 && a[2].is_str() && xb::upper_name(a[2].s()) == "MGRUPO") account_lookup();
    return Value();
  }));
  kit::Dialog dlg("FICHABOD", "Ficha de Bodega");
  dlg.say(10, "Código Bodega:");
  dlg.get(11, kit::bind_var("MCODBOD")).picture("@!").valid([old_code] { return code_ok(old_code); });
  dlg.say(12, "Nombre Bodega:");
  dlg.get(13, kit::bind_var("MNOMBOD")).picture("@!");
  dlg.say(14, "Código Contable:");
  dlg.get(15, kit::bind_var("MGRUPO")).picture("@!").valid(account_ok);
  dlg.say(16, "Tipo Bodega:");
  dlg.combo(17, warehouse_kinds(), kit::bind_value(kind));
  bool accepted = false;
  dlg.button(1, "&Aceptar", [&] {
    // Both checks run again here, so the card is accepted only when the code and the account pass
    // at that moment.
    if (!code_ok(old_code) || !account_ok()) return;
    accepted = true;
    dlg.end(1);
  });
  dlg.button(2, "&Cancelar", [&] { dlg.end(0); }).cancel();
  dlg.activate();
  // On cancel MTIPO_BD stays as it was; the other variables keep whatever was typed, but callers
  // write nothing when false is returned.
  if (accepted) xb::set_var("MTIPO_BD", Value::str(kind.s().substr(0, 2)));
  return accepted;
}

void ZQCON34() {
  if (ui::may_run("ZQCON34")) ZQEDBOD();
}

void ZQEDBOD() {
  // The right is checked here too, because ZQEDBOD can be called without going through ZQCON34.
  if (!ui::may_run("ZQCON34")) return;
  if (!W().find_alias("MAESTRO")) common::ZQABRE();
  // A table already open under BOD is closed so that it is reopened afresh with its index, and
  // area 0 takes the next free area.
  if (dbf::WorkArea* open = warehouses()) W().close(open->number());
  W().select(0);
  runner::DbUseArgs a;
  a.file = common::company_table("ZQBOD", "ZQBOD.DBF");
  a.alias = kAlias;
  a.bags = Value::array({Value::str(common::company_table("ZQBODX1", "ZQBODX1.CDX"))});
  a.keys = Value::array({Value::str("CODBOD")});
  if (!runner::DBUSE(a)) return;
  // Order 1 is the CODBOD key from the bag, which is the order the seek in code_taken works on.
  warehouses()->set_order(1);
  warehouses()->go_top();
  // XAPL holds BOD, the suffix of this table's add, modify and delete routines.
  xb::declare_private("XAPL", Value::str("BOD"));
  // The kind column shows the kind with its name, through a closure.
  xb::declare_private("BTIPOBOD", xb::native_block([](xb::Args&) {
                        return Value::str(warehouse_kind_text(common::field_value(*warehouses(), "TIPO_BD").s()));
                      }));
  show_record_card({"BROWFICHA",
                    {"BOD->CODBOD", "BOD->NOMBOD", "BOD->GRUPO", "BTIPOBOD"},
                    {"Bd", "Nombre de la Bodega", "Código Contable", "Tp.Bd.                       "},
                    "Fichas de Bodegas",
                    {}});
  if (dbf::WorkArea* open = warehouses()) W().close(open->number());
  if (ask_si_no("Se recomienda cuadrar saldos si incluyó bodegas.;;Desea Cuadrar saldos ?"))
    runner::EJECUTAR("ZQdabod");
}

void ZQINCBOD() {
  if (!ui::may_run("ZQCON34")) return;
  declare_fields();
  // An empty old code makes any code another warehouse already holds a clash.
  if (!FICHABOD("")) return;
  dbf::WorkArea* b = warehouses();
  if (!b) return;
  dbf::AreaSelect here(W(), b->number());
  // When the append lock fails, nothing is written and the card's entries are dropped.
  if (!runner::APPENDLOCK()) return;
  write_fields(*b);
  b->commit();
  b->unlock_all();
}

void ZQMODBOD() {
  if (!ui::may_run("ZQCON34")) return;
  dbf::WorkArea* b = warehouses();
  if (!b || b->eof()) return;
  declare_fields();
  for (const char* f : {"CODBOD", "NOMBOD", "GRUPO", "TIPO_BD"})
    xb::set_var(std::string("M") + f, common::field_value(*b, f));
  // The record number is kept across the card, whose lookups may move the pointer or select
  // another area, and the record is gone back to before it is locked.
  const uint32_t record = b->recno();
  // The stored code is passed as the old code, so keeping it does not count as a clash with
  // itself.
  if (!FICHABOD(var_text("MCODBOD"))) return;
  dbf::AreaSelect here(W(), b->number());
  b->go_to(record);
  if (!runner::LOCKR()) return;
  write_fields(*b);
  b->commit();
  b->unlock_all();
}

void ZQELIBOD() {
  if (!ui::may_run("ZQCON34")) return;
  dbf::WorkArea* b = warehouses();
  if (!b || b->eof()) return;
  if (!ask_si_no("Seguro desea eliminar Bodega ?")) return;
  dbf::AreaSelect here(W(), b->number());
  if (!runner::LOCKR()) return;
  // The record is only marked deleted; the commit then writes the mark before the lock is
  // released.
  b->delete_record();
  b->commit();
  b->unlock_all();
}

}  // namespace accounting
