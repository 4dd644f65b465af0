#include "accounting/statement_by_format.h"

#include <map>
#include <memory>
#include <set>

#include "accounting/journal_line.h"
#include "accounting/ledger_tables.h"
#include "accounting/report_text.h"
#include "accounting/statement_format_dialogs.h"
#include "accounting/statement_format_files.h"
#include "accounting/statement_print.h"
#include "accounting/statements.h"
#include "common/company_table.h"
#include "common/messages.h"
#include "common/variables.h"
#include "data/companies.h"
#include "data/terminal_registry.h"
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "forms/radio_choice.h"
#include "kit/msgbox.h"
#include "migration/migration.h"
#include "runner/net.h"
#include "ui/option_rights.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/output_streams.h"
#include "xbase/paths.h"
#include "xbase/std_files.h"
#include "xbase/std_strings.h"

namespace accounting {

using xb::Value;

namespace {

constexpr const char* kAttention = "Atención.....";
constexpr const char* kBalances = "SALDOFMT";     // the last period's balances
constexpr const char* kFirstBalances = "SALDOFMT2";  // the first period's, for a range

dbf::WorkAreas& W() { return dbf::workareas(); }

bool exists(const std::string& path) { return xb::is_file(xb::resolve_path(path)); }

FormatKind kind_of(bool balance_sheet, bool consolidated) {
  FormatKind k;
  k.balance_sheet = balance_sheet;
  k.consolidated = consolidated;
  return k;
}

std::string definition_of(const FormatKind& k, const std::string& name) {
  return definition_path(format_folder(k), name);
}

// The balance of a leaf's card in the balance files open under kBalances
// (and kFirstBalances for a range of periods): a balance sheet's closing
// balance; a profit and loss's movement, of the period (debits - credits)
// or of the range (last closing - first opening). 0 for a code that is
// not an accounting card.
std::optional<Cents> card_amount(dbf::WorkArea& chart, const std::string& code, bool balance_sheet) {
  if (!seek_card(chart, code)) return 0;
  const BalanceAmounts last = card_balance(chart, kBalances);
  if (!last.found) return 0;
  auto negated = [](std::optional<Cents> c) { return c ? std::optional<Cents>(-*c) : std::nullopt; };
  CentsSum s;
  const bool range = W().find_alias(kFirstBalances) != 0;
  if (balance_sheet || range) s.add(last.opening);
  s.add(last.debits);
  s.add(negated(last.credits));
  if (!balance_sheet && range) s.add(negated(card_balance(chart, kFirstBalances).opening));
  return s.overflow() ? std::nullopt : std::optional<Cents>(s.value());
}

// What one print needs, from the dialog to the detail part.
struct FormatPrint {
  bool balance_sheet = true;
  bool consolidated = false;
  FormatRequest request;
  std::vector<data::CompanyRow> catalogue;
  bool overflow = false;
};
FormatPrint& current_print() {
  static FormatPrint p;
  return p;
}

// The books of the company folders a consolidated format names, one folder
// open at a time, each table under an alias of this print.
class FolderBooks {
 public:
  explicit FolderBooks(const FormatPrint& p) : print_(p) {}

  // The chart of `folder`'s books, with its balance files open; nullptr
  // when the folder cannot be read (told once per folder).
  dbf::WorkArea* chart_of(const std::string& folder) {
    const std::string key = xb::upper_text(xb::alltrim_text(folder));
    if (key.empty()) return nullptr;
    if (key != open_folder_) open(key);
    return chart_area_ ? W().area(chart_area_) : nullptr;
  }

 private:
  void open(const std::string& key) {
    books_.reset();
    chart_area_ = 0;
    open_folder_ = key;
    const std::string reason = try_open(key);
    if (!reason.empty() && told_.insert(key).second)
      kit::msg_alert("Las líneas de la carpeta " + key + " valen 0 en el estado consolidado: " + reason, kAttention);
  }

  std::string try_open(const std::string& key) {
    const data::CompanyRow* company = nullptr;
    for (const data::CompanyRow& r : print_.catalogue)
      if (xb::upper_text(xb::alltrim_text(r.camino)) == key) company = &r;
    if (!company) return "no está en el catálogo de empresas.";
    std::string folder = xb::alltrim_text(company->camino);
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    if (!exists(folder + "ZQMAE.DBF")) return "no tiene plan de cuentas.";
    const FormatRequest& r = print_.request;
    const std::string last = print_.balance_sheet ? r.period : r.last_period;
    if (!exists(folder + "ZQDAACON." + last)) return "no tiene el período " + last + ".";
    const int selected = W().selected();
    books_ = std::make_unique<LedgerTables>();
    if (!books_->open(folder + "ZQMAE.DBF", "MAECONS", {folder + "ZQMAEX1.CDX"}, {"APLICA+CODIGO"}, false) ||
        !books_->open(folder + "ZQDAACON." + last, kBalances, {}, {}, false)) {
      books_.reset();
      W().select(selected);
      return "no se pudo abrir.";
    }
    chart_area_ = W().find_alias("MAECONS");
    if (!print_.balance_sheet && r.first_period != r.last_period && exists(folder + "ZQDAACON." + r.first_period))
      (void)books_->open(folder + "ZQDAACON." + r.first_period, kFirstBalances, {}, {}, false);
    W().area(chart_area_)->set_order(1);
    W().select(selected);
    return {};
  }

  const FormatPrint& print_;
  std::unique_ptr<LedgerTables> books_;
  std::string open_folder_;
  int chart_area_ = 0;
  std::set<std::string> told_;
};

std::vector<FormatLine> read_rows(dbf::WorkArea& def) {
  std::vector<FormatLine> rows;
  for (def.go_top(); !def.eof(); def.skip(1)) {
    FormatLine l;
    l.level = static_cast<int>(common::field_value(def, "NIVEL").n());
    l.code = xb::alltrim_text(common::field_value(def, "CODIGO").s());
    l.text = common::field_value(def, "NOMBRE").s();
    const Value folder = common::field_value(def, "DIRECTORIO");
    l.folder = folder.is_str() ? folder.s() : std::string();
    l.record = def.recno();
    rows.push_back(l);
  }
  return rows;
}

// VALOR of every row: the amount it printed, 0 for the rest.
void write_values(dbf::WorkArea& def, const std::vector<std::pair<uint32_t, Cents>>& values) {
  const std::map<uint32_t, Cents> by_record(values.begin(), values.end());
  for (def.go_top(); !def.eof(); def.skip(1)) {
    const auto it = by_record.find(def.recno());
    runner::lock_record_waiting(def, def.recno());
    common::put_field(def, "VALOR", cents_value(it == by_record.end() ? 0 : it->second, 17));
    def.commit();
    def.unlock_all();
  }
}

// The detail part: the whole statement, from the definition selected; the
// printer is back to expanded print, and the page ended, after it.
void ZQDBALREP() {
  FormatPrint& p = current_print();
  dbf::WorkArea* def = W().current();
  if (!def) return;
  use_statement_page();
  const std::vector<FormatLine> rows = read_rows(*def);
  // Off the end while the statement prints: a page break ends the page
  // with a form feed only while the report's table has records to go.
  def->go_top();
  FolderBooks folders(p);
  const int chart_area = W().find_alias("MAESTRO");
  const auto layout = lay_out_statement(
      rows, p.request.levels, p.balance_sheet,
      [&](const FormatLine& row, const std::string& code) -> std::optional<Cents> {
        if (code == "@") return PEDIR_VALOR(row.text).value_or(0);
        if (code.empty()) return 0;
        dbf::WorkArea* chart = p.consolidated ? folders.chart_of(row.folder)
                                              : chart_area ? W().area(chart_area) : nullptr;
        return chart ? card_amount(*chart, code, p.balance_sheet) : std::optional<Cents>(0);
      });
  for (const std::string& line : layout.lines) ZQESCBAL(line);
  print_printer_code("EXPANDE");
  if (report_flag("IMPRE")) xb::qqout("\x0C");
  if (!p.consolidated) write_values(*def, layout.values);
  p.overflow = layout.overflow;
  def->go_bottom();
}

// The definition's name and what the statement reads (only the name when
// `name_only`), asked until a definition that exists is named; false when
// the user cancelled.
bool ask_format(FormatPrint& p, bool name_only = false) {
  const FormatKind k = kind_of(p.balance_sheet, p.consolidated);
  // The list stays open under LISBAL while the name is asked: the name
  // dialogs look it up there.
  const int list_area = open_format_list(format_list_path(k), "LISBAL");
  struct CloseList {
    int area;
    ~CloseList() {
      if (area) W().close(area);
    }
  } close_list{list_area};
  dbf::WorkArea* list = list_area ? W().area(list_area) : nullptr;
  FormatRequest& r = p.request;
  r = FormatRequest();
  if (list) {
    const std::vector<std::string> names = format_names(*list);
    if (!names.empty()) r.name = names.front();
  }
  r.period = p.consolidated ? "00" : current_period();
  r.first_period = r.last_period = current_period();
  for (;;) {
    const bool named = name_only         ? GETNOMBAL1(r)
                       : p.balance_sheet ? GETNOMBAL2(r, p.consolidated)
                                         : GETNOMBAL3(r, p.consolidated);
    if (!named) return false;
    const common::Done name_ok = check_format_name(r.name, format_folder(k), k, list && is_listed(*list, r.name));
    if (!name_ok) {
      kit::msg_stop(name_ok.why, kAttention);
      continue;
    }
    if (!exists(definition_of(k, r.name))) {
      common::ZQMENSAJ("<< No encontrado >>");
      continue;
    }
    if (name_only) return true;
    if (!p.balance_sheet && !p.consolidated && !(period_exists(r.first_period) && period_exists(r.last_period))) {
      kit::msg_stop("Período no encontrado", kAttention);
      continue;
    }
    if (p.balance_sheet && !p.consolidated && !period_exists(r.period)) {
      kit::msg_stop("Período no encontrado", kAttention);
      continue;
    }
    return true;
  }
}

bool is_definition(dbf::WorkArea& def, bool consolidated) {
  for (const char* f : {"NIVEL", "CODIGO", "NOMBRE", "VALOR"})
    if (def.field_index(f) < 0) return false;
  return !consolidated || def.field_index("DIRECTORIO") >= 0;
}

// A definition written by an older release lacks fields of today's
// template: it takes the template's structure, its lines kept, once it is
// known to be a table at all. False when it cannot be read (told).
bool bring_to_template(const std::string& path, const FormatKind& kind) {
  {
    common::OpenedTable readable(path, "DEF");
    if (!readable.ok()) return false;
  }
  common::CREA_FIC(Value::str(definition_template(kind)), path);
  return true;
}

bool usable_definition(dbf::WorkArea& def, const std::string& path, bool consolidated) {
  if (is_definition(def, consolidated)) return true;
  kit::msg_stop("El archivo " + path + " no es una definición de estado financiero.", kAttention);
  return false;
}

// Prints the statement asked for; false when nothing was printed.
bool print_by_format() {
  FormatPrint& p = current_print();
  p = FormatPrint();
  p.balance_sheet = report_flag("BALANCE");
  p.consolidated = report_flag("CONSOLIDACION");
  if (!ask_format(p)) return false;
  if (p.consolidated) p.catalogue = data::read_catalogue();
  const FormatKind kind = kind_of(p.balance_sheet, p.consolidated);
  const std::string path = definition_of(kind, p.request.name);
  if (!bring_to_template(path, kind)) return false;
  common::OpenedTable def(path, "DEF");
  if (!def.ok() || !usable_definition(def.area(), path, p.consolidated)) return false;
  LedgerTables books;
  if (!p.consolidated) {
    const FormatRequest& r = p.request;
    const std::string last = p.balance_sheet ? r.period : r.last_period;
    if (!books.open_chart() || !books.open_balances(last, kBalances)) {
      kit::msg_stop("Período no encontrado", kAttention);
      return false;
    }
    if (!p.balance_sheet && r.first_period != r.last_period && period_exists(r.first_period))
      (void)books.open_balances(r.first_period, kFirstBalances);
  }
  set_statement_heading(p.balance_sheet, p.balance_sheet ? p.request.period : p.request.last_period);
  set_report_var("XINI_PER", Value::date(p.request.first_date));
  set_report_var("XFIN_PER", Value::date(p.request.last_date));
  set_report_var("MAX_NIV", Value::integer(p.request.levels));
  W().select(def.area().number());
  def.area().go_top();
  set_report_var("TITULO", Value::str(""));
  accounting_report_vars("BALREP", p.balance_sheet ? 5 : 6, 130, ".F.");
  set_report_var("SI_TOTALD", Value::logical(false));
  set_report_var("SI_TOTALF", Value::logical(false));
  run_report_runner();
  if (p.overflow) warn_overflow(p.balance_sheet ? "el balance general" : "el estado de ganancias y pérdidas");
  return true;
}

// The detail part of a statement printed by the output's scripts: the
// output's detail script prints the definition's line in hand.
void ZQDBALFMT() {
  if (output_scripts_on()) {
    run_output_script("ZQD", ".");
    return;
  }
  print_line("La salida elegida no tiene formato de usuario para este informe.");
  if (dbf::WorkArea* def = W().current()) def->go_bottom();
}

// The header's range of dates: the period the company's parameters keep.
void set_heading_dates_from_parameters() {
  const int params = open_company_parameters(false);
  if (!params) return;
  dbf::WorkArea& a = *W().area(params);
  set_report_var("XINI_PER", common::field_value(a, "INI_PER"));
  set_report_var("XFIN_PER", common::field_value(a, "FIN_PER"));
  W().close(params);
}

// After a consolidated print the company is chosen again, as after any
// print that ranged over other companies' books.
void choose_company_again() {
  const std::string camino = xb::alltrim_text(report_text("G_CAMINO"));
  const std::string user = report_text("USER");
  if (!camino.empty() && !xb::alltrim_text(user).empty()) {
    // A mark that cannot be cleared only shows this terminal active there
    // until it enters again.
    (void)data::set_terminal_active(camino, user, false);
  }
  set_report_var("LSELEEMPRE", Value::logical(false));
  data::ZQINI31();
}

}  // namespace

void ZQBALREP() { (void)print_by_format(); }

void print_format_by_output(bool balance_sheet) {
  FormatPrint& p = current_print();
  p = FormatPrint();
  p.balance_sheet = balance_sheet;
  if (!ask_format(p, true)) return;
  const FormatKind kind = kind_of(balance_sheet, false);
  const std::string path = definition_of(kind, p.request.name);
  if (!bring_to_template(path, kind)) return;
  common::OpenedTable def(path, "DEF");
  if (!def.ok() || !usable_definition(def.area(), path, false)) return;
  set_statement_heading(balance_sheet, current_period());
  set_heading_dates_from_parameters();
  W().select(def.area().number());
  def.area().go_top();
  // Report key "5" is asked of the output script for this run only: other
  // options read the key as their own.
  const Value key = xb::get_var("CKEYINF1");
  common::assign_or_publish("CKEYINF1", Value::str("5"));
  set_report_var("TITULO", Value::str(""));
  accounting_report_vars("BALFMT", balance_sheet ? 5 : 6, 180, ".T.");
  set_report_var("OBJETOS", Value::str("niveles"));
  set_report_var("BLANCOS", Value::integer(2));
  set_report_var("SI_TOTALD", Value::logical(false));
  set_report_var("SI_TOTALF", Value::logical(false));
  run_report_runner();
  common::assign_or_publish("CKEYINF1", key);
}

void ZQINI43() {
  if (!ui::may_run("ZQINI43")) return;
  common::RadioChoice c;
  c.title = "Impresión de";
  c.items = {" Balance General Consolidado      ", " Ganancias y Pérdidas Consolidado "};
  const int chosen = common::choose_item(c, false);
  set_report_var("LCANCSELE", Value::logical(false));
  if (chosen == 0) return;
  set_report_var("N_MENU", Value::integer(2));
  set_report_var("OPCION", Value::integer(chosen));
  set_report_var("BALANCE", Value::logical(chosen == 1));
  set_report_var("CONSOLIDACION", Value::logical(true));
  set_report_var("ZQARCH", Value::str(format_list_path(kind_of(chosen == 1, true))));
  const bool printed = print_by_format();
  set_report_var("CONSOLIDACION", Value::logical(false));
  set_report_var("LCANCSELE", Value::logical(false));
  if (!printed) return;
  W().close_all();
  choose_company_again();
}

void register_statement_by_format() {
  register_statement_format_dialogs();
  xb::register_functions({
      {"ZQBALREP", [](xb::Args&) { return ZQBALREP(), Value(); }},
      {"ZQINI43", [](xb::Args&) { return ZQINI43(), Value(); }},
      {"ZQHBALREP", [](xb::Args&) { return ZQHCON55(), Value(); }},
      {"ZQDBALREP", [](xb::Args&) { return ZQDBALREP(), Value(); }},
      {"ZQHBALFMT", [](xb::Args&) { return print_statement_heading(), Value(); }},
      {"ZQDBALFMT", [](xb::Args&) { return ZQDBALFMT(), Value(); }},
  });
}

}  // namespace accounting
