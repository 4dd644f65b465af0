#include "accounting/voucher_print.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "accounting/cents.h"
#include "accounting/journal_line.h"
#include "common/account_lookups.h"
#include "common/container_members.h"
#include "common/core_tables.h"
#include "common/failure_report.h"
#include "common/output_names.h"
#include "common/variables.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "kit/timer.h"
#include "runner/script_runner.h"
#include "terminal/port_map.h"
#include "terminal/terminal_params.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace accounting {

namespace {

using xb::Value;

constexpr const char* kTitle = "Atención.....";

struct PrintedLine {
  std::string code, party, type, number, detail;
  Cents amount = 0;
  int32_t due = 0, date = 0;
};

std::string cell(std::string text, size_t width) {
  text = xb::rtrim_text(text);
  text.resize(width, ' ');
  return text;
}

std::string right(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

using xb::var_text;

// The pending lines of `key`, in the order they were saved; nothing, with
// the reason, when the journal cannot be read.
struct PendingLines {
  std::vector<PrintedLine> lines;
  std::optional<std::string> unreadable;
};

PendingLines pending_lines_of(const std::string& key) {
  std::vector<PrintedLine> out;
  const std::string path = dbf::resolve_file(pending_journal_path(), ".dbf");
  try {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {};
    auto t = dbf::Table::open(path, true, true);
    auto field = [&](const std::string& image, const char* name) {
      const int i = t->header().field_index(name);
      return i < 0 ? Value() : dbf::decode_field(t->fields()[static_cast<size_t>(i)], image.data(), nullptr);
    };
    auto text = [&](const std::string& image, const char* name) {
      const Value v = field(image, name);
      return v.is_str() ? v.s() : std::string();
    };
    auto day = [&](const std::string& image, const char* name) {
      const Value v = field(image, name);
      return v.is_date() ? v.d() : 0;
    };
    std::string image;
    const uint32_t n = t->refresh_count();
    for (uint32_t r = 1; r <= n; ++r) {
      if (!t->read_record(r, image) || image[0] == '*') continue;
      if (text(image, "TIPO_COMP") + text(image, "COMPROBA") != key) continue;
      PrintedLine l{text(image, "CODIGO"), text(image, "CTA_DIR"), text(image, "TIPO"),   text(image, "NUMERO"),
                    text(image, "DETALLE"), to_cents(field(image, "MONTO")).value_or(0), day(image, "VENCE"),
                    day(image, "FECHA_COM")};
      out.push_back(std::move(l));
    }
  } catch (const dbf::DbfError& e) {
    return {{}, "No se pudo leer el pendiente de contabilidad: " + std::string(e.what())};
  }
  return {std::move(out), std::nullopt};
}

// Writes `text` to the spool file the output script named; false (told
// through the error handler, so it is also logged) when it cannot.
[[nodiscard]] bool write_spool(const char* routine, const std::string& file, const std::string& text) {
  std::ofstream out(xb::resolve_path(file), std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();
  if (out) return true;
  common::report_failure(routine, "No se pudo escribir el comprobante en " + file + ".");
  return false;
}

bool viewer_open() { return xb::function_exists("EXISTEWIND") && xb::call_function("EXISTEWIND").l(); }

}  // namespace

VoucherListing voucher_listing(const std::string& key) {
  const PendingLines pending = pending_lines_of(key);
  if (pending.unreadable) return {VoucherListing::Outcome::Unreadable, *pending.unreadable};
  const std::vector<PrintedLine>& lines = pending.lines;
  if (lines.empty()) return {VoucherListing::Outcome::NoLines, {}};
  // A rule of '=': the viewer takes a line of dashes for a number and
  // aligns it right.
  const std::string rule(124, '=');
  std::string t;
  const std::string company = xb::alltrim_text(var_text("G_EMPRESA"));
  if (!company.empty()) t += company + "\r\n";
  t += "ASIENTO CONTABLE  " + key.substr(0, 2) + " " + xb::alltrim_text(key.substr(2)) +
       "    Fecha: " + (lines.front().date ? xb::day_to_text(lines.front().date) : std::string()) + "\r\n\r\n";
  t += cell("Código Contable", 21) + cell("Nombre de la cuenta", 26) + cell("Tercero", 8) + cell("Td", 3) +
       cell("No.Dcto", 9) + cell("Detalle ó Concepto", 31) + right("Débitos", 13) + right("Créditos", 13) + "\r\n";
  t += rule + "\r\n";
  Cents debits = 0, credits = 0;
  for (const PrintedLine& l : lines) {
    const bool debit = l.amount > 0;
    (debit ? debits : credits) += debit ? l.amount : -l.amount;
    const std::string amount = cents_text(debit ? l.amount : -l.amount);
    t += cell(l.code, 21) + cell(common::BUSNOM(l.code, " "), 26) + cell(l.party, 8) + cell(l.type, 3) +
         cell(l.number, 9) + cell(l.detail.substr(0, 30), 31) + right(debit ? amount : "", 13) +
         right(debit ? "" : amount, 13) + "\r\n";
  }
  t += rule + "\r\n";
  t += cell("", 88) + cell("Totales", 10) + right(cents_text(debits), 13) + right(cents_text(credits), 13) + "\r\n";
  if (debits != credits)
    t += "\r\nEl asiento no cuadra: diferencia " + cents_text(debits > credits ? debits - credits : credits - debits) +
         ".\r\n";
  return {VoucherListing::Outcome::Listed, std::move(t)};
}

void print_pending_document(const DocumentPrint& how, const std::function<void()>& open_tables) {
  common::assign_or_publish("CKEYINF1", Value::str(how.report_key));
  common::assign_or_publish("CKEYINF3", Value::str(how.form_key));
  // What the output script answers must outlive the script's own frame.
  for (const char* name : {"SAL_", "B_TXT", "SAL_DSK"})
    if (!xb::public_exists(name)) xb::declare_public(name, Value::str(""));
  common::assign_or_publish("LCANCSELE", Value::logical(false));
  runner::EJECUTAR("zqInfor");
  if (runner::script_cancelled()) return;
  const Value doc = common::container_member("OAP99", "cElDocImp");
  const std::string key = doc.is_str() ? doc.s() : std::string();
  if (open_tables) open_tables();
  const VoucherListing listing = how.listing(key);
  dbf::workareas().close_all();
  switch (listing.outcome) {
    case VoucherListing::Outcome::Unreadable:
      common::report_failure(how.routine, listing.text, xb::EG_READ);
      return;
    case VoucherListing::Outcome::NoLines:
      // News, not a failure: there is nothing to print.
      kit::msg_stop(std::string(how.called) + " " + xb::rtrim_text(key) + " no está en el pendiente; no hay qué imprimir.",
                    kTitle);
      return;
    case VoucherListing::Outcome::Listed: break;
  }
  const std::string& text = listing.text;
  std::string spool = xb::alltrim_text(var_text("B_TXT"));
  if (spool.empty()) spool = xb::alltrim_text(var_text("SAL_DSK"));
  if (spool.empty()) spool = xb::alltrim_text(var_text("G_CAMINO")) + how.spool_name;
  // The output script's file, whatever script named it, is written only
  // where a typed name may be.
  else if (const std::string problem = common::output_file_problem(spool); !problem.empty()) {
    common::report_failure(how.routine, "El documento no se puede escribir.\n" + problem);
    return;
  }
  if (!write_spool(how.routine, spool, text)) return;
  if (var_text("SAL_").find('1') != std::string::npos) {
    const Value port = xb::get_var("P_LIS");
    const std::string failure =
        common::send_to_port(common::PUERTO(port.is_num() ? static_cast<int>(port.n()) : 0), text);
    if (!failure.empty()) common::report_failure(how.routine, failure);
  }
  if (!xb::function_exists("LEAME")) return;
  xb::call_function("LEAME", {Value::str(spool)});
  // As every area's printing does, the next question waits while this
  // terminal's viewer shows the document.
  kit::Timer tick(100, [] {});
  tick.start();
  kit::wait_until([] { return !viewer_open(); });
}

void SELECFRMCNT() {
  // The account names come with the core tables.
  print_pending_document({"SELECFRMCNT", "25", "ASCNT", "ASIENTO.TXT", "El asiento", voucher_listing},
                         [] { common::ZQABRE(); });
}

}  // namespace accounting
