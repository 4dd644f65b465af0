/*
 * Keeps the seventeen complementary accounts in the one record of the company table ZQWOR10.
 * read_complementary_accounts and save_complementary_accounts move them between that record and
 * ComplementaryAccounts, indexed by Account through account_fields. ask_complementary_accounts
 * runs the set-up: it either asks whether to edit or, when every code is empty, goes straight to
 * the dialog. It builds a LEER_DATOS mask from account_rows over private variables named "X" +
 * field and reads the edited values back trimmed and uppercased. The whole set is refused when any
 * code fails VALIDCODCNTFAC2.
 */
#include "posting/complementary_accounts.h"

#include "accounting/account_validators.h"
#include "common/company_table.h"
#include "common/field_reads.h"
#include "common/messages.h"
#include "dbf/engine_error.h"
#include "dbf/workareas.h"
#include "forms/prompt_dialog.h"
#include "kit/msgbox.h"
#include "runner/net.h"
#include "ui/alert.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace posting {

namespace {

using xb::Value;

constexpr const char* kTitle = "Atención.....";
constexpr size_t kCodeWidth = 20;
constexpr const char* kDialogTitle = "Parametrización de Códigos Contables complementarios para Facturación";

std::string settings_path() { return common::company_table("ZQWOR10", "ZQWOR10.DBF"); }

// The variable the dialog edits for an account: "X" + its field.
std::string var_of(Account a) { return std::string("X") + account_fields()[static_cast<size_t>(a)]; }

}  // namespace

// The order must match Account, since every lookup casts the enum to an index into this array:
// Account::RetIva is 10 and reads "RET_IVA".
const std::array<const char*, kAccountCount>& account_fields() {
  static const std::array<const char*, kAccountCount> fields = {
      "CAJA",    "CTO_VENTA", "VENTAS",  "DV_COMPRA", "DV_VENTA", "SOPORTADO", "IMPUESTO",  "RET_ENT", "RET_VEN",
      "RET_IVAC", "RET_IVA",  "RET_ICAC", "RET_ICA",  "RET_CAR",  "GASTO_DES", "RECARGO", "TRANSPOR"};
  return fields;
}

// Twelve rows cover all seventeen accounts, each once; their order is the dialog's order and the
// order VALIDCODCNTFAC reports failures in.
const std::vector<AccountRow>& account_rows() {
  static const std::vector<AccountRow> rows = {
      {"Caja/Banco/Otros", {Account::Caja}},
      {"Costo de Ventas (Compras)", {Account::CtoVenta}},
      {"Ingresos por venta", {Account::Ventas}},
      {"Devolución en Compra/Venta", {Account::DvCompra, Account::DvVenta}},
      {"I.V.A. en Compra/Venta", {Account::Soportado, Account::Impuesto}},
      {"Retención en Compra/Venta", {Account::RetEnt, Account::RetVen}},
      {"Retención I.V.A. Compra/Venta", {Account::RetIvac, Account::RetIva}},
      {"Retención I.C.A. Compra/Venta", {Account::RetIcac, Account::RetIca}},
      {"Retención Otros Cargos", {Account::RetCar}},
      {"Gastos por Descuento", {Account::GastoDes}},
      {"Recargo en Ventas", {Account::Recargo}},
      {"Cuenta de Intereses", {Account::Transpor}},
  };
  return rows;
}

ComplementaryAccounts read_complementary_accounts() {
  ComplementaryAccounts a;
  common::OpenedTable settings(settings_path(), "WOR10GES");
  // A table that will not open, or has no record, gives every code empty; only the first record is
  // ever read.
  if (!settings.ok()) return a;
  dbf::WorkArea& s = settings.area();
  // The settings area stays selected for the scope, so the field reads below go to it.
  dbf::AreaSelect here(dbf::workareas(), s.number());
  s.go_top();
  if (s.eof()) return a;
  for (size_t i = 0; i < kAccountCount; ++i) a.codes[i] = common::field_trimmed(s, account_fields()[i]);
  return a;
}

common::Done save_complementary_accounts(const ComplementaryAccounts& a) {
  common::OpenedTable settings(settings_path(), "WOR10GES");
  if (!settings.ok()) return common::Done::failed("No se pudo abrir " + settings_path() + ".");
  dbf::WorkArea& s = settings.area();
  dbf::AreaSelect here(dbf::workareas(), s.number());
  try {
    s.go_top();
    // An empty table gets a new record appended and locked, otherwise the first record is locked;
    // if either lock fails, nothing is written.
    if (!(s.eof() ? runner::APPENDLOCK() : runner::LOCKR()))
      return common::Done::failed("No se pudo bloquear " + settings_path() + ".");
    // All seventeen fields are written, empty codes included, so a save replaces the whole set.
    for (size_t i = 0; i < kAccountCount; ++i) common::put_field(s, account_fields()[i], Value::str(a.codes[i]));
    s.commit();
    s.unlock_all();
  } catch (const dbf::DbfError& e) {
    return common::Done::failed("No se guardaron las cuentas complementarias en " + settings_path() + ": " + e.what());
  }
  return {};
}

bool CHEZQWOR10(const ComplementaryAccounts& a) {
  for (const std::string& c : a.codes)
    if (!c.empty()) return true;
  return false;
}

bool VALIDCODCNTFAC2(const std::string& code) {
  // Trailing blanks of a padded field are cut first. Once the all-blank case has passed, c holds a
  // non-blank character, so front() and back() are defined. ".1105", "11..05" and "1105." fail
  // without a chart lookup, while "11.05" goes on to the lookup.
  const std::string c = xb::rtrim_text(code);
  if (xb::alltrim_text(c).empty()) return true;
  if (c.front() == '.' || c.find("..") != std::string::npos || c.back() == '.') return false;
  // Index 19 is the twentieth character, the last one of a full-width code.
  if (c.size() >= kCodeWidth && c[kCodeWidth - 1] == '.') return false;
  return accounting::is_account_card(xb::upper_text(c));
}

std::vector<FailedEntry> VALIDCODCNTFAC(const ComplementaryAccounts& a) {
  std::vector<FailedEntry> failed;
  for (const AccountRow& row : account_rows())
    for (Account acc : row.accounts)
      if (!VALIDCODCNTFAC2(a[acc])) failed.push_back({row.prompt, a[acc]});
  return failed;
}

std::string failed_entries_text(const std::vector<FailedEntry>& failed) {
  std::string t = "Verifique su Codificación Contable en los siguientes Items:\r\n\r\n";
  // Each failure is indented 15 spaces, with its prompt padded to 35 columns so the codes line up.
  for (const FailedEntry& f : failed) t += std::string(15, ' ') + xb::padr_text(f.prompt, 35) + ":   " + f.code + "\r\n";
  t += "\r\nPor favor vuelva a contabilizar su(s) transacción(es) e ingrese los Códigos Contables\r\n";
  t += "correctos en \"Códigos Contables Complemetarios para Facturación\".\r\n\r\n";
  return t;
}

std::optional<ComplementaryAccounts> ask_complementary_accounts(const ComplementaryAccounts& offered) {
  // With every code empty there is no question: the notice is shown and the dialog opens.
  if (!CHEZQWOR10(offered)) {
    kit::msg_info("Debe parametrizar Códigos Contables complementarios para Facturación", kTitle);
  } else {
    ui::AlertOptions o;
    o.message = "Desea parametrizar Códigos Contables complementarios para Facturación ?";
    o.buttons = {"  &No  ", "  &Si  "};
    o.title = kTitle;
    const int answer = ui::ALERT(o);
    // An answer of 0 cancels. Any answer other than 0 and 2 keeps the offered accounts without
    // opening the dialog.
    if (answer == 0) return std::nullopt;
    if (answer != 2) return offered;
  }
  // The frame's private variables live until the function returns, so they can still be read after
  // LEER_DATOS closes.
  xb::PrivateFrame frame("ZQGES47");
  std::vector<Value> mask;
  for (const AccountRow& row : account_rows()) {
    std::vector<Value> specs;
    for (Account acc : row.accounts) {
      // Each variable starts as the offered code padded to 20, so the field shows its full width.
      frame.declare(var_of(acc), Value::str(xb::padr_text(offered[acc], kCodeWidth)));
      specs.push_back(Value::str(var_of(acc) + ",@!;VALIDCODCONT(" + var_of(acc) + ")"));
    }
    mask.push_back(Value::array({Value::str(row.prompt), Value::array(std::move(specs)), Value::str("G1")}));
  }
  bool confirmed = false;
  {
    // The status text is shown only while the dialog is open.
    common::StatusText status("Indique asiento y códigos contables");
    confirmed = common::LEER_DATOS(Value::array(std::move(mask)), kDialogTitle);
  }
  if (!confirmed) return std::nullopt;
  ComplementaryAccounts a;
  // Values come back by enum index. One failed entry discards the whole set after the list is
  // shown, so a partial set is never returned.
  for (size_t i = 0; i < kAccountCount; ++i)
    a.codes[i] = xb::upper_text(xb::alltrim_text(xb::var_text(var_of(static_cast<Account>(i)))));
  const std::vector<FailedEntry> failed = VALIDCODCNTFAC(a);
  if (!failed.empty()) {
    kit::msg_info(failed_entries_text(failed), kTitle);
    return std::nullopt;
  }
  return a;
}

}  // namespace posting
