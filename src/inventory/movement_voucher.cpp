/*
 * Runs the inventory movement voucher options: entries, exits and adjustments, with transfers
 * passing through the same dialog. ZQINV41, ZQINV42 and ZQINV43 call run_option, which checks
 * rights, declares the working variables private, and repeats DLGASTINV per voucher, printing or
 * posting afterwards. DLGASTINV fills header defaults, opens the tables and a per-terminal buffer,
 * and lets the user pick a pending document to change or delete, or start a new one. It then runs
 * the entry dialog and closes everything again. FINASIENTINV ends the entry: it stores through
 * GRABAASIINV and leaves its print and post choices in the shared voucher_run(), which run_option
 * reads afterwards.
 */
#include "inventory/movement_voucher.h"

#include <filesystem>
#include <string>

#include "accounting/cents.h"
#include "accounting/voucher_menus.h"
#include "accounting/voucher_print.h"
#include "accounting/work_files.h"
#include "common/account_lookups.h"
#include "common/company_table.h"
#include "common/container_members.h"
#include "common/core_tables.h"
#include "common/failure_report.h"
#include "common/field_reads.h"
#include "common/record_image.h"
#include "common/variables.h"
#include "counters/doc_counters.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "inventory/archive.h"
#include "inventory/item_tables.h"
#include "inventory/movement_dialog.h"
#include "inventory/movement_lines.h"
#include "inventory/stock_pending.h"
#include "inventory/transfer_entry_side.h"
#include "migration/migration.h"
#include "runner/dbuse.h"
#include "ui/alert.h"
#include "ui/option_rights.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/references.h"
#include "xbase/std_strings.h"

namespace inventory {

namespace {

using xb::Value;

dbf::WorkAreas& W() { return dbf::workareas(); }

void set_var(const char* name, const Value& v) { common::assign_or_publish(name, v); }

// Per-terminal work files: the buffer table, its line-order index and the picker's index.
std::string buffer_file() { return accounting::terminal_file("ZQwo1inv.dbf"); }
std::string buffer_index() { return accounting::terminal_file("a.cdx"); }
std::string list_index() { return accounting::terminal_file("b.cdx"); }

// The working variables a voucher shares with its scripts, private to the
// option that runs it.
const char* const kWorkingVariables[] = {"XTIPO",   "XNUMERO",  "XFECHA_TRA", "XPROV_CLI", "XORDEN_PROD",
                                         "XNPEDIDO", "XNOMBRE", "XNIT",       "XCOSTO",    "XDESCRIP",
                                         "XEXACT",  "XDISPON",  "NSUMDOCI",   "LCONTBTRN", "MBODENT",
                                         "XNUMREG", "LCANCTODO", "XAPL"};

// Title of the voucher dialog and the word naming its pending documents in the picker's title.
struct KindText {
  const char* title;
  const char* pending;
};

// Production is checked before transfer, and both share the "Transferencias" picker word; the kind
// compares exactly, so anything but "EN" or "SA" reads as an adjustment.
KindText texts(const std::string& kind, bool transfer, bool production) {
  if (production) return {"Ajustes a la Producción", "Transferencias"};
  if (transfer) return {"Transferencia de Inventario", "Transferencias"};
  if (kind == "EN") return {"Entrada de Inventario", "Entradas"};
  if (kind == "SA") return {"Salida de Inventario", "Salidas"};
  return {"Ajuste de Inventario", "Ajustes"};
}

// G_FECHA is used as a date, converted when it is text, and today's date is used when it is
// neither.
Value working_date() {
  const Value g = xb::get_var("G_FECHA");
  if (g.is_date()) return g;
  if (g.is_str()) return Value::date(xb::text_to_day(g.s()));
  return Value::date(xb::today());
}

// The number set here is only the one shown; GRABAASIINV claims the real one at store time. An
// empty counter shows "00000001", and the header fields get their stored widths (5, 8, 8).
void header_defaults(int slot) {
  std::string number = common::INICIDOC(slot);
  if (xb::alltrim_text(number).empty()) number = "00000001";
  set_var("XNUMERO", Value::str(xb::padr_text(number, 8)));
  set_var("XPROV_CLI", Value::str(std::string(5, ' ')));
  set_var("XORDEN_PROD", Value::str(std::string(8, ' ')));
  set_var("XNPEDIDO", Value::str(std::string(8, ' ')));
  set_var("XFECHA_TRA", working_date());
  set_var("XNOMBRE", Value::str(""));
  set_var("XNIT", Value::str(""));
  set_var("XEXACT", Value::num(0, 14, 2));
  set_var("NSUMDOCI", Value::num(0, 18, 2));
  set_var("LCONTBTRN", Value::logical(false));
  set_var("MBODENT", Value::str("  "));
}

}  // namespace

// The order matters: a dead archive and a half-made transfer entry side are settled before the
// pending file is opened and its cut-short store settled, so nothing is read from a half-finished
// state.
bool open_voucher_tables() {
  // What an archive that died had taken is no longer pending: it is
  // finished before the pending documents are listed or changed.
  if (!settle_dead_archive()) return false;
  if (!common::ZQABRE()) return false;
  bring_item_tables_up_to_date();
  if (!open_item_balances() || !open_item_master()) return false;
  if (!open_table(common::company_table("ZQBOD", "ZQBOD.DBF"), "bod",
                  {common::company_table("ZQBODX1", "ZQBODX1.CDX")}, {"CODBOD"}))
    return false;
  // The pending file and the buffer both come from the ZQtrainv.org template, so rows copy between
  // them field for field.
  common::CREA_FIC(Value::str("ZQtrainv.org"), pending_path());
  // A transfer's entry side another run left half made goes first: the
  // pack below needs the file alone.
  if (!settle_transfer_entry_side()) return false;
  W().select(0);
  runner::DbUseArgs a;
  a.file = pending_path();
  a.alias = kMovementPendingAlias;
  a.bags = Value::str(common::company_table("ZQPDINX1", "ZQPDINX1.CDX"));
  a.keys = Value::str("TIPO+NUMERO");
  a.mode = 0;
  if (!runner::DBUSE(a)) return false;
  dbf::WorkArea& p = *W().current();
  // Order 1 is TIPO+NUMERO, which every seek on the pending file in this file and in movement_save
  // relies on.
  p.set_order(1);
  // A store another terminal left cut short is settled before anything is
  // read.
  return accounting::settle_save_on_open(p);
}

// find_alias gives 0 for an alias not open, so only open areas are closed; errors while removing
// the index files are ignored.
void close_movement_buffer() {
  for (const char* alias : {kMovementBufferAlias, "BUFFER2"})
    if (const int n = W().find_alias(alias)) W().close(n);
  accounting::remove_work_table(buffer_file());
  accounting::remove_work_table(accounting::terminal_file("BUFFER2.DBF"));
  std::error_code ec;
  std::filesystem::remove(buffer_index(), ec);
  std::filesystem::remove(list_index(), ec);
}

// Any leftover buffer from an earlier voucher is closed and removed first, so each voucher starts
// from a freshly made file; the selected area is put back.
bool open_movement_buffer() {
  close_movement_buffer();
  try {
    common::CREA_FIC(Value::str("ZQtrainv.org"), buffer_file());
  } catch (const std::exception& e) {
    common::report_failure("DLGASTINV", "No se pudo crear el archivo de trabajo " + buffer_file() + ".\n" + e.what(),
                           xb::EG_CREATE);
    return false;
  }
  const int previous = W().selected();
  W().select(0);
  W().open(buffer_file(), kMovementBufferAlias, {true, false, false});
  W().select(previous);
  return true;
}

namespace {

dbf::WorkArea& buffer() { return *W().area(W().find_alias(kMovementBufferAlias)); }
dbf::WorkArea& pending() { return *W().area(W().find_alias(kMovementPendingAlias)); }

using common::field_flag;
using common::field_text;

// The buffer emptied, for a fresh load from the pending file.
dbf::WorkArea& empty_buffer() {
  dbf::WorkArea& b = buffer();
  b.order_list_clear();
  b.zap();
  return b;
}

// Indexes the buffer afresh in `index` (the old file goes: its keys named
// the rows before) and stands it on its first row.
void index_buffer(const std::string& index, const char* tag, const char* key, bool unique) {
  dbf::WorkArea& b = buffer();
  std::error_code ec;
  std::filesystem::remove(index, ec);
  b.order_create(index, tag, key, "!DELETED()", unique);
  b.go_top();
}

// The buffer's lines in the order they were typed.
void index_buffer_lines() { index_buffer(buffer_index(), "RECNO", "STR(RECNO())", false); }

// One buffer row per pending document of the kind (and transfer mark) of
// the voucher, for the picker; true when there is any.
bool load_pending_list(const std::string& kind, bool transfer) {
  dbf::WorkArea& b = empty_buffer();
  dbf::WorkArea& p = pending();
  {
    dbf::AreaSelect here(W(), p.number());
    accounting::RowCopier copy(p, b);
    std::string last;
    if (p.seek(Value::str(kind), true))
      for (; !p.eof() && field_text(p, "TIPO") == kind; p.skip(1)) {
        if (p.deleted() || field_flag(p, "TRNSF") != transfer) continue;
        const std::string key = field_text(p, "TIPO") + field_text(p, "NUMERO");
        if (key == last) continue;
        last = key;
        copy.append_current();
      }
  }
  b.commit();
  b.unlock_all();
  index_buffer(list_index(), "DOCUM", "TIPO+NUMERO", true);
  return b.record_count() > 0;
}

// B_M gives the picker its columns as {title, field, nil, nil, width}.
void pending_list_columns() {
  auto col = [](const char* title, const char* field, int width) {
    return Value::array({Value::str(title), Value::str(field), Value(), Value(), Value::integer(width)});
  };
  set_var("B_M", Value::array({col("Tp.Comp", "TIPO", 10), col("Comprobante", "NUMERO", 13),
                               col("Fecha Comp.", "FECHA_TRA", 13)}));
}

}  // namespace

// Only lines of the document's own kind and transfer mark are loaded, so a transfer's entry side
// stays out of the buffer. With no row found the header variables keep their defaults. Otherwise
// they come from the first line in typing order, with XNPEDIDO read from ART_AJUST for a
// production adjustment, as stamp_buffer writes it.
void load_document(const MovementDocument& doc) {
  dbf::WorkArea& b = empty_buffer();
  dbf::WorkArea& p = pending();
  {
    dbf::AreaSelect here(W(), p.number());
    accounting::RowCopier copy(p, b);
    const std::string key = xb::padr_text(doc.kind, 2) + xb::padr_text(doc.number, 8);
    if (p.seek(Value::str(key), false))
      for (; !p.eof() && field_text(p, "TIPO") + field_text(p, "NUMERO") == key; p.skip(1))
        if (!p.deleted() && field_flag(p, "TRNSF") == doc.transfer) copy.append_current();
  }
  b.commit();
  b.unlock_all();
  index_buffer_lines();
  if (b.eof()) return;
  set_var("XNUMERO", common::field_value(b, "NUMERO"));
  set_var("XFECHA_TRA", common::field_value(b, "FECHA_TRA"));
  set_var("XPROV_CLI", common::field_value(b, "PROV_CLI"));
  set_var("XORDEN_PROD", common::field_value(b, "ORDEN_PROD"));
  set_var("XNPEDIDO", common::field_value(b, xb::var_flag("LESAJUSPRD") ? "ART_AJUST" : "NPEDIDO"));
  set_var("LCONTBTRN", Value::logical(field_flag(b, "LCONTB")));
  if (doc.transfer) {
    set_var("MBODEGA", common::field_value(b, "BODEGA"));
    set_var("MFECHA", common::field_value(b, "FECHA"));
    set_var("MHORA", common::field_value(b, "HORA"));
  }
}

namespace {

void fresh_buffer_index() {
  empty_buffer();
  index_buffer_lines();
}

// End finishes this voucher but lets the option offer another; Leave ends the option.
enum class Start { New, Change, End, Leave };

// The shared state is reset first, so a new document is assumed unless a pending one is chosen;
// with no pending documents the picker is skipped.
Start choose_document(const std::string& kind, bool transfer, const std::string& title) {
  VoucherRun& run = voucher_run();
  run.state = MovementState{};
  if (!load_pending_list(kind, transfer)) return Start::New;
  pending_list_columns();
  W().select(buffer().number());
  switch (accounting::MUESTRAPEND(title)) {
    case accounting::PendingChoice::Leave: return Start::Leave;
    case accounting::PendingChoice::New: return Start::New;
    case accounting::PendingChoice::Chosen: break;
  }
  dbf::WorkArea& b = buffer();
  const MovementDocument doc{field_text(b, "TIPO"), field_text(b, "NUMERO"), transfer, field_text(b, "FECHA"), field_text(b, "HORA")};
  // RESPU 2 deletes the chosen document and ends the voucher, 1 opens it for change, and any other
  // value ends the voucher.
  const int respu = static_cast<int>(xb::get_var("RESPU").n());
  if (respu == 2) {
    (void)delete_pending_document(doc);
    return Start::End;
  }
  if (respu != 1) return Start::End;
  run.state.is_new = false;
  run.state.old = doc;
  return Start::Change;
}

void set_output(const char* member, bool on) { common::set_container_member("OAP99", member, Value::logical(on)); }

// True only for the first button, "Si"; closing the alert counts as no.
bool ask(const char* question) {
  ui::AlertOptions o;
  o.message = question;
  o.buttons = {"  &Si  ", "  &No  "};
  o.title = "Atención......";
  return ui::ALERT(o) == 1;
}

// The option's loop over vouchers of one kind.
void run_option(const char* routine, const std::string& kind) {
  // A transfer is its own option, with its own right.
  if (!ui::may_run(xb::var_flag("TRANSINV") ? "TRANSINV" : routine) || !common::ALERTDOC()) return;
  xb::PrivateFrame frame(routine);
  for (const char* name : kWorkingVariables) frame.declare(name);
  set_var("XTIPO", Value::str(kind));
  set_var("LCANCTODO", Value::logical(false));
  for (;;) {
    set_output("lPrint", false);
    set_output("lContabilz", false);
    bool cancel_all = false;
    DLGASTINV(cancel_all);
    set_var("LCANCTODO", Value::logical(cancel_all));
    if (cancel_all) break;
    const VoucherRun& run = voucher_run();
    if (run.print) {
      set_output("lNoCrit", true);
      set_output("lNoParar", true);
      // The module name is "INV" followed by the routine's text from its sixth character, e.g.
      // "ZQINV41" gives "INV41".
      common::set_container_member("OAP99", "cModulo", Value::str(std::string("INV") + (routine + 5)));
      set_var("LNOWAITINF", Value::logical(true));
      SELECFRMINV();
    }
    // Posting runs only when the script function ZQINV45 exists; otherwise the post choice is
    // dropped silently.
    if (run.post && xb::function_exists("ZQINV45")) {
      set_output("lContabilz", true);
      xb::call_function("ZQINV45");
    }
    if (!ask("¿ Desea trabajar con otro comprobante ?")) break;
  }
  W().close_all();
  close_movement_buffer();
  set_var("_ME", Value());
  set_var("_MP", Value());
}

// Right-trimmed, then padded or cut to exactly `width` characters.
std::string cell(std::string s, size_t width) {
  s = xb::rtrim_text(s);
  s.resize(width, ' ');
  return s;
}

// Right-aligns to `width` but never cuts a longer text.
std::string right(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// The printed document: its lines as the pending file holds them.
accounting::VoucherListing movement_listing(const std::string& key) {
  const std::string path = dbf::resolve_file(pending_path(), ".dbf");
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return {};
  std::string rows;
  accounting::Cents total = 0;
  std::string date;
  try {
    auto t = dbf::Table::open(path, true, true);
    auto field = [&](const std::string& image, const char* name) {
      const int i = t->header().field_index(name);
      // A field missing from the file reads as nil.
      return i < 0 ? Value() : dbf::decode_field(t->fields()[static_cast<size_t>(i)], image.data(), nullptr);
    };
    std::string image;
    const uint32_t n = t->refresh_count();
    for (uint32_t r = 1; r <= n; ++r) {
      if (!t->read_record(r, image) || image[0] == '*') continue;
      if (field(image, "TIPO").s() + field(image, "NUMERO").s() != key) continue;
      if (date.empty() && field(image, "FECHA_TRA").is_date()) date = xb::day_to_text(field(image, "FECHA_TRA").d());
      const std::string code = field(image, "NO_PARTE").s();
      const double quantity = field(image, "CANTIDAD").n();
      const accounting::Cents cost = accounting::to_cents(field(image, "COSTO_TOT")).value_or(0);
      // A total that cannot take another amount keeps its previous value instead of failing the
      // listing.
      total = accounting::add_cents(total, cost).value_or(total);
      rows += cell(code, 16) + cell(common::BUSNOMIN(code), 36) + cell(field(image, "BODEGA").s(), 4) +
              right(xb::alltrim_text(xb::call_function("TRANSFORM", {Value::num(quantity, 14, 2),
                                                                      Value::str("9,999,999.99")})
                                         .s()),
                    13) +
              right(accounting::cents_text(cost), 22) + "\r\n";
    }
  } catch (const dbf::DbfError& e) {
    return {accounting::VoucherListing::Outcome::Unreadable,
            "No se pudo leer el pendiente de inventarios: " + std::string(e.what())};
  }
  if (rows.empty()) return {};
  // 91 is the row width: 16 + 36 + 4 + 13 + 22.
  const std::string rule(91, '=');
  std::string t;
  const std::string company = xb::alltrim_text(var_text("G_EMPRESA"));
  if (!company.empty()) t += company + "\r\n";
  t += "MOVIMIENTO DE INVENTARIO  " + key.substr(0, 2) + " " + xb::alltrim_text(key.substr(2)) + "    Fecha: " +
       date + "\r\n\r\n";
  t += cell("Código", 16) + cell("Descripción", 36) + cell("BD", 4) + right("Cantidad", 13) +
       right("Costo Total", 22) + "\r\n" + rule + "\r\n" + rows + rule + "\r\n";
  // The 56 blank columns put "Total" under the quantity column and the sum under the cost column.
  t += cell("", 56) + cell("Total", 13) + right(accounting::cents_text(total), 22) + "\r\n";
  return {accounting::VoucherListing::Outcome::Listed, std::move(t)};
}

}  // namespace

// One instance shared by DLGASTINV, FINASIENTINV, run_option and the script entry GRABAASIINV, so
// the document chosen and the print and post choices pass between them.
VoucherRun& voucher_run() {
  static VoucherRun run;
  return run;
}

void DLGASTINV(bool& cancel_all) {
  cancel_all = false;
  const std::string kind = xb::upper_text(var_text("XTIPO"));
  const bool transfer = xb::var_flag("TRANSINV");
  // Here a production adjustment is only a transfer flagged LESAJUSPRD; the flag alone does not
  // change the counter slot, title or option.
  const bool production = transfer && xb::var_flag("LESAJUSPRD");
  if (!ui::may_run(movement_option(kind, transfer))) {
    cancel_all = true;
    return;
  }
  set_var("G_APL", Value::str("INV"));
  set_var("XAPL", Value::str("INV"));
  const int slot = movement_counter(kind, transfer, production);
  header_defaults(slot);
  VoucherRun& run = voucher_run();
  run.print = run.post = false;
  // Every exit after this point closes all areas and the buffer, success or not.
  if (!open_voucher_tables() || !open_movement_buffer()) {
    cancel_all = true;
    W().close_all();
    close_movement_buffer();
    return;
  }
  W().select(pending().number());
  set_var("_ME", Value());
  common::INIC_VAR();
  ENCERAVARINV();
  const KindText names = texts(kind, transfer, production);
  const Start start = choose_document(kind, transfer, std::string(names.pending) + " pendientes en Inventarios");
  if (start == Start::Leave || start == Start::End) {
    cancel_all = start == Start::Leave;
    W().close_all();
    close_movement_buffer();
    return;
  }
  if (start == Start::Change) {
    load_document(run.state.old);
    if (transfer) {
      const MovementDocument& old = run.state.old;
      // A changed transfer shows the destination warehouse read from its entry side, found by
      // number and stamp.
      set_var("MBODENT", Value::str(entry_side_destination(pending(), old.number, {old.stamp_date, old.stamp_time})));
    }
  } else {
    fresh_buffer_index();
  }
  // NSUMDOCI is recomputed from the buffer, since a loaded document brings lines but no running
  // total.
  total_buffer();
  EXISTEN();
  // A transfer runs only when the script WTRANSF exists; its first argument comes back by
  // reference as cancel_all.
  if (transfer && xb::function_exists("WTRANSF")) {
    xb::Args args{Value::logical(false), Value::str(names.title)};
    xb::call_function("WTRANSF", args);
    cancel_all = args[0].is_logical() && args[0].l();
  } else if (!transfer) {
    WENTSALAJS(cancel_all, names.title);
  }
  W().close_all();
  close_movement_buffer();
}

bool FINASIENTINV() {
  // An empty voucher ends without asking anything.
  if (movement_lines() == 0) return true;
  VoucherRun& run = voucher_run();
  const accounting::EndChoice c = accounting::FINASIENTO(true);
  run.print = run.post = false;
  set_output("lPrint", false);
  set_output("lContabilz", false);
  switch (c) {
    // Resume returns false, so the dialog stays open; Close and Drop end it without storing.
    case accounting::EndChoice::Resume: return false;
    case accounting::EndChoice::Close:
    case accounting::EndChoice::Drop: return true;
    case accounting::EndChoice::Save:
    case accounting::EndChoice::Post: break;
  }
  // A failed store keeps the dialog open with its lines; GRABAASIINV has already told the user
  // why.
  if (!GRABAASIINV(run.state)) return false;
  if (xb::var_flag("TRANSINV") && xb::function_exists("ZQ0TRASL")) xb::call_function("ZQ0TRASL");
  ENCERAVARINV();
  // The document to print is named by the number as stored, which may differ from the one shown
  // before the store.
  common::set_container_member("OAP99", "cElDocImp", Value::str(var_text("XTIPO") + xb::get_var("XNUMERO").s()));
  run.post = c == accounting::EndChoice::Post;
  run.print = ask(run.post ? " ¿ Desea imprimir Comprobante ?" : " ¿ Desea imprimir Movimiento ?");
  set_output("lPrint", run.print);
  set_output("lContabilz", run.post);
  return true;
}

void SELECFRMINV() {
  // Reopens the common tables and the item master through the lambda, ignoring whether they
  // opened.
  accounting::print_pending_document(
      {"SELECFRMINV", "25", "MVINV", "MOVINV.TXT", "El documento", movement_listing}, [] {
        (void)common::ZQABRE();
        (void)open_item_master();
      });
}

void ZQINV41() { run_option("ZQINV41", "EN"); }

void ZQINV42() {
  run_option("ZQINV42", "SA");
  // TRANSINV is cleared after the option so a later option does not run as a transfer.
  set_var("TRANSINV", Value());
}

void ZQINV43() { run_option("ZQINV43", "AJ"); }

void register_movement_voucher_functions() {
  // Runs a void routine and returns nil to the script.
  auto nil_after = [](void (*f)()) {
    f();
    return Value();
  };
  xb::register_functions({
      {"ZQINV41", [nil_after](xb::Args&) { return nil_after(ZQINV41); }},
      {"ZQINV42", [nil_after](xb::Args&) { return nil_after(ZQINV42); }},
      {"ZQINV43", [nil_after](xb::Args&) { return nil_after(ZQINV43); }},
      {"DLGASTINV", [](xb::Args& a) {
         bool cancel_all = false;
         DLGASTINV(cancel_all);
         if (!a.empty()) xb::set_ref_arg(a, 0, Value::logical(cancel_all));
         return Value();
       }},
      {"WENTSALAJS", [](xb::Args& a) {
         bool cancel_all = false;
         // A title passed as text in the second argument is used; otherwise a generic one.
         WENTSALAJS(cancel_all, a.size() > 1 && a[1].is_str() ? a[1].s() : std::string("Movimiento de Inventario"));
         if (!a.empty()) xb::set_ref_arg(a, 0, Value::logical(cancel_all));
         return Value();
       }},
      {"TVALINV", [](xb::Args&) { return Value::logical(TVALINV()); }},
      {"TVALCAN", [](xb::Args&) { return Value::logical(TVALCAN()); }},
      {"GRABAITEMINV", [](xb::Args&) { return Value::logical(GRABAITEMINV()); }},
      {"ENCERAVARINV", [nil_after](xb::Args&) { return nil_after(ENCERAVARINV); }},
      {"MODIITEMINV", [](xb::Args&) {
         // Works on the buffer's current record, returning 0 when the buffer is not open.
         const int n = W().find_alias(kMovementBufferAlias);
         return Value::integer(n ? MODIITEMINV(W().area(n)->recno()) : 0);
       }},
      {"ACCBTN3INV", [nil_after](xb::Args&) { return nil_after(ACCBTN3INV); }},
      {"FINASIENTINV", [](xb::Args&) { return Value::logical(FINASIENTINV()); }},
      {"GRABAASIINV", [](xb::Args&) { return Value::logical(GRABAASIINV(voucher_run().state)); }},
      {"SELECFRMINV", [nil_after](xb::Args&) { return nil_after(SELECFRMINV); }},
  });
}

}  // namespace inventory
