// A full disk at each write of a business operation in turn: the user is
// told (the error handler, or the operation's own message), the books stay
// sound, and with the disk back the same operation goes through once.
//
// Each row is one operation on a small company: how its books start, how it
// is run (from a script line, as a menu option runs it, so that an error
// reaches the error handler), what must hold after a failed run and what
// after the run that goes through. A new operation is one more row.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "accounting/chart_add.h"
#include "accounting/entry_save.h"
#include "accounting/ledger_checker.h"
#include "accounting/ledger_folder.h"
#include "dbf/os_file.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"
#include "engine_faults.h"

namespace {

using ledgertest::LedgerFolder;
using ledgertest::Line;
using xb::Value;

std::string joined(const std::vector<std::string>& v) {
  std::string t;
  for (const auto& s : v) t += s + "\n";
  return t;
}

std::vector<std::string> ledger_faults() { return ledgertest::check_ledger("EMP/", {}); }

// The text field `field` of record `r`, trimmed of trailing blanks.
std::string text_at(const std::string& file, uint32_t r, const char* field) {
  auto t = dbf::Table::open(file, true, true);
  std::string image;
  if (r > t->record_count() || !t->read_record(r, image)) return "<sin registro>";
  const auto& f = t->fields().at(static_cast<size_t>(t->header().field_index(field)));
  std::string v = dbf::decode_field(f, image.data(), nullptr).s();
  while (!v.empty() && v.back() == ' ') v.pop_back();
  return v;
}

struct FaultRow {
  const char* name;
  std::function<void(LedgerFolder&)> setup;
  std::function<void(LedgerFolder&)> run;
  // After a run one of whose writes failed: empty when the books are sound.
  std::function<std::string(LedgerFolder&)> after_fault;
  // After the run that went through.
  std::function<void(LedgerFolder&)> after_success;
};

// One voucher on two accounts of one level each.
void one_voucher(LedgerFolder& f) {
  f.add_account("11");
  f.add_account("41");
  Line debit, credit;
  debit.code = "11";
  debit.amount = 100;
  credit.code = "41";
  credit.amount = -100;
  f.add_voucher({debit, credit});
}

void post_by_script(LedgerFolder&) { LedgerFolder::post_here(1, {}, "CON", false, true); }

std::string posting_after_fault(LedgerFolder& f) {
  // Half done, the run's intent record is there for the next run to finish.
  if (std::filesystem::exists("EMP/ZQPDTCON.PST")) return {};
  const auto faults = ledger_faults();
  if (!faults.empty()) return joined(faults);
  const size_t pending = f.live_records("EMP/ZQPDTCON.DBF");
  const size_t posted = std::filesystem::exists("EMP/ZQTRACON.01") ? f.live_records("EMP/ZQTRACON.01") : 0;
  if (pending + posted != 2) return "líneas: " + std::to_string(pending) + " pendientes, " + std::to_string(posted) + " archivadas";
  return {};
}

void posting_after_success(LedgerFolder& f) {
  EXPECT_FALSE(std::filesystem::exists("EMP/ZQPDTCON.PST"));
  EXPECT_EQ(f.live_records("EMP/ZQPDTCON.DBF"), 0u);
  EXPECT_EQ(f.live_records("EMP/ZQTRACON.01"), 2u);
  EXPECT_EQ(f.debits("11"), 10000);
  EXPECT_EQ(f.credits("41"), 10000);
  const auto faults = ledger_faults();
  EXPECT_TRUE(faults.empty()) << joined(faults);
}

// AREG appends one pending line from a value list (by type order) to the
// table its caller opened (and closes: the close is not AREG's write).
void areg_line(LedgerFolder&) {
  dbf::workareas().close_all();
  dbf::workareas().select(0);
  dbf::workareas().open("EMP/ZQPDTCON.DBF", "PENDIENTE", {true, true, false});
  xb::eval(
      "AREG({\"11\", \"NT\", \"00000009\", STOD(\"20260115\"), \"\", \"\", \"\", \"PRUEBA\", 5.00, "
      "STOD(\"\"), \" \", \"\", \"CON\"})");
}

std::string areg_after_fault(LedgerFolder& f) {
  const auto codes = f.codes_in("EMP/ZQPDTCON.DBF", "COMPROBA");
  return codes.empty() ? std::string() : "quedó una línea viva: " + joined(codes);
}

void areg_after_success(LedgerFolder& f) {
  EXPECT_EQ(f.codes_in("EMP/ZQPDTCON.DBF", "COMPROBA"), std::vector<std::string>{"00000009"});
  EXPECT_EQ(f.codes_in("EMP/ZQPDTCON.DBF", "DETALLE"), std::vector<std::string>{"PRUEBA"});
}

// The counters table: record 20 (accounting notes) gives 00000007 next.
void counters(LedgerFolder&) {
  dbf::Table::create("EMP/ZQDOCUM.DBF", {{"TEXTO", 'C', 45, 0, 0}, {"NUM_INI", 'C', 8, 0, 0}, {"USO_POS", 'L', 1, 0, 0}});
  dbf::workareas().select(0);
  dbf::WorkArea& w = dbf::workareas().open("EMP/ZQDOCUM.DBF", "CONTADORES", {true, false, false});
  for (uint32_t r = 1; r <= 22; ++r) {
    ASSERT_TRUE(w.append_blank());
    w.put(w.field_index("NUM_INI"), Value::str(r == 20 ? "00000007" : "00000001"));
  }
  w.commit();
  dbf::workareas().close(w.number());
}

// Every counter at 00000001.
void counters_from_one(LedgerFolder&) {
  dbf::Table::create("EMP/ZQDOCUM.DBF", {{"TEXTO", 'C', 45, 0, 0}, {"NUM_INI", 'C', 8, 0, 0}, {"USO_POS", 'L', 1, 0, 0}});
  dbf::workareas().select(0);
  dbf::WorkArea& w = dbf::workareas().open("EMP/ZQDOCUM.DBF", "CONTADORES", {true, false, false});
  for (uint32_t r = 1; r <= 22; ++r) {
    ASSERT_TRUE(w.append_blank());
    w.put(w.field_index("NUM_INI"), Value::str("00000001"));
  }
  w.commit();
  dbf::workareas().close(w.number());
}

void take_number(LedgerFolder&) {
  xb::declare_public("XNUMERO", Value::str(""), true);
  xb::declare_public("XTIPO", Value::str("NT"), true);
  xb::declare_public("MODIFICA", Value::logical(false), true);
  xb::eval("ACTUALDOC(20)");
}

std::string counter_after_fault(LedgerFolder&) {
  const std::string next = text_at("EMP/ZQDOCUM.DBF", 20, "NUM_INI");
  const std::string taken = xb::get_var("XNUMERO").s();
  if (next == "00000007" && taken.empty()) return {};
  return "consecutivo " + next + ", número tomado \"" + taken + "\"";
}

void counter_after_success(LedgerFolder&) {
  EXPECT_EQ(text_at("EMP/ZQDOCUM.DBF", 20, "NUM_INI"), "00000008");
  EXPECT_EQ(xb::get_var("XNUMERO").s(), "00000007");
}

// The journal entry's save of a voucher typed on 11 and 41: a new "NT"
// voucher of 1000.00, or NT00000009 (100.00 pending) changed to 25.00.
// Run as the menu option runs it, from a script line.
void save_voucher(bool change) {
  ledgertest::EntryVoucher v;
  if (change) {
    v.number = "00000009";
    v.changing = "NT00000009";
  }
  const double amount = change ? 25.0 : 1000.0;
  v.lines = {{"11", amount}, {"41", -amount}};
  ledgertest::save_in_journal_entry(v);
}

void run_save(bool change) {
  static bool registered = false;
  if (!registered) {
    registered = true;
    xb::register_function("PRUEBAGRABA", [](xb::Args& a) {
      save_voucher(!a.empty() && a[0].is_logical() && a[0].l());
      return Value();
    });
  }
  xb::eval(change ? "PRUEBAGRABA(.T.)" : "PRUEBAGRABA(.F.)");
}

// The live pending lines as "KEY CODE CENTS", in record order.
std::vector<std::string> pending_lines() {
  std::vector<std::string> rows;
  auto t = dbf::Table::open("EMP/ZQPDTCON.DBF", true, true);
  for (uint32_t r = 1; r <= t->record_count(); ++r) {
    std::string image;
    if (!t->read_record(r, image) || image[0] == '*') continue;
    auto field = [&](const char* name) {
      const auto& f = t->fields().at(static_cast<size_t>(t->header().field_index(name)));
      return dbf::decode_field(f, image.data(), nullptr);
    };
    rows.push_back(field("TIPO_COMP").s() + field("COMPROBA").s() + " " + xb::rtrim_text(field("CODIGO").s()) + " " +
                   std::to_string(std::llround(field("MONTO").n() * 100)));
  }
  return rows;
}

// The new vouchers: each whole, numbered 00000001 on without a gap or a
// repeat, and the counter on the number after the last.
std::string new_vouchers_whole(size_t at_least) {
  const auto rows = pending_lines();
  if (rows.size() % 2 || rows.size() / 2 < at_least) return "líneas: " + joined(rows);
  for (size_t i = 0; i < rows.size(); i += 2) {
    char number[32];
    std::snprintf(number, sizeof number, "NT%08zu", i / 2 + 1);
    if (rows[i] != std::string(number) + " 11 100000" || rows[i + 1] != std::string(number) + " 41 -100000")
      return "líneas: " + joined(rows);
  }
  char next[32];
  std::snprintf(next, sizeof next, "%08zu", rows.size() / 2 + 1);
  const std::string counter = text_at("EMP/ZQDOCUM.DBF", 20, "NUM_INI");
  if (counter != next) return "consecutivo " + counter + " con " + std::to_string(rows.size() / 2) + " asientos";
  if (std::filesystem::exists("EMP/ZQPDTCON.SAV")) return "quedó el registro de grabación";
  return {};
}

void new_voucher_setup(LedgerFolder& f) {
  f.add_account("11");
  f.add_account("41");
  counters_from_one(f);
}

std::string changed_voucher_after_fault(LedgerFolder&) {
  const auto rows = pending_lines();
  const std::vector<std::string> old = {"NT00000009 11 10000", "NT00000009 41 -10000"};
  const std::vector<std::string> changed = {"NT00000009 11 2500", "NT00000009 41 -2500"};
  if (rows != old && rows != changed) return "líneas: " + joined(rows);
  if (std::filesystem::exists("EMP/ZQPDTCON.SAV")) return "quedó el registro de grabación";
  return text_at("EMP/ZQDOCUM.DBF", 20, "NUM_INI") == "00000001" ? "" : "el cambio tomó un número";
}

void changed_voucher_after_success(LedgerFolder& f) {
  EXPECT_EQ(pending_lines(), (std::vector<std::string>{"NT00000009 11 2500", "NT00000009 41 -2500"}));
  EXPECT_EQ(text_at("EMP/ZQDOCUM.DBF", 20, "NUM_INI"), "00000001");
  f.post();
  EXPECT_EQ(f.debits("11"), 2500);
  EXPECT_TRUE(ledger_faults().empty()) << joined(ledger_faults());
}

// The chart's "include account": the user fills the card of 51 in the
// chart of accounts (the chart, its names and the current balances open as
// its browse leaves them), and the account is written with one balance
// record in the files of periods 00 and 01.
void chart_setup(LedgerFolder& f) {
  f.add_account("11");
  ledgertest::prepare_chart(f);
}

void add_account_in_chart(LedgerFolder& f) { ledgertest::add_in_chart("51", "GASTOS GENERALES", f.messages()); }

LedgerFolder* adding_in = nullptr;

void run_add_account(LedgerFolder& f) {
  static bool registered = false;
  if (!registered) {
    registered = true;
    xb::register_function("PRUEBACUENTA", [](xb::Args&) {
      add_account_in_chart(*adding_in);
      return Value();
    });
  }
  adding_in = &f;
  xb::eval("PRUEBACUENTA()");
}

// Live records of a table whose CODIGO (or ID) is `code`, as "recno
// field=value ..." of the fields asked.
std::vector<std::string> live_with_code(const std::string& file, const char* key, const std::string& code,
                                        const std::vector<const char*>& fields) {
  std::vector<std::string> rows;
  auto t = dbf::Table::open(file, true, true);
  for (uint32_t r = 1; r <= t->record_count(); ++r) {
    std::string image;
    if (!t->read_record(r, image) || image[0] == '*') continue;
    auto field = [&](const char* name) {
      const auto& f = t->fields().at(static_cast<size_t>(t->header().field_index(name)));
      return dbf::decode_field(f, image.data(), nullptr);
    };
    if (xb::rtrim_text(field(key).s()) != code) continue;
    std::string row = std::to_string(r);
    for (const char* f : fields) {
      const Value v = field(f);
      row += std::string(" ") + f + "=" + (v.is_num() ? std::to_string(std::llround(v.n())) : xb::rtrim_text(v.s()));
    }
    rows.push_back(row);
  }
  return rows;
}

std::string account_after_fault(LedgerFolder&) {
  const auto faults = ledger_faults();
  if (!faults.empty()) return joined(faults);
  std::string left;
  for (const char* file : {"EMP/ZQMAE.DBF", "EMP/ZQNOM.DBF"})
    for (const auto& r : live_with_code(file, "CODIGO", "51", {})) left += std::string(file) + " " + r + "\n";
  for (const char* file : {"EMP/ZQDAACON.00", "EMP/ZQDAACON.01"}) {
    auto t = dbf::Table::open(file, true, true);
    if (t->record_count() != 1) left += std::string(file) + ": " + std::to_string(t->record_count()) + " registros\n";
  }
  return left.empty() ? std::string() : "quedó parte de la cuenta:\n" + left;
}

void account_after_success(LedgerFolder&) {
  // One card, on balance record 2 of every file and on its name (a name or
  // card taken back earlier stays behind, deleted).
  const auto cards = live_with_code("EMP/ZQMAE.DBF", "CODIGO", "51", {"APU_DAA", "APU_NOM"});
  ASSERT_EQ(cards.size(), 1u);
  const size_t nom = cards[0].find("APU_NOM=");
  EXPECT_NE(cards[0].find(" APU_DAA=2 "), std::string::npos) << cards[0];
  EXPECT_EQ(live_with_code("EMP/ZQNOM.DBF", "CODIGO", "51", {"NOMBRE"}),
            std::vector<std::string>{cards[0].substr(nom + 8) + " NOMBRE=GASTOS GENERALES"});
  for (const char* file : {"EMP/ZQDAACON.00", "EMP/ZQDAACON.01"})
    EXPECT_EQ(live_with_code(file, "ID", "51", {}), std::vector<std::string>{"2"}) << file;
  const auto faults = ledger_faults();
  EXPECT_TRUE(faults.empty()) << joined(faults);
}

const std::vector<FaultRow>& rows() {
  static const std::vector<FaultRow> r = {
      {"contabilización", one_voucher, post_by_script, posting_after_fault, posting_after_success},
      {"AREG", [](LedgerFolder&) {}, areg_line, areg_after_fault, areg_after_success},
      {"avance del consecutivo", counters, take_number, counter_after_fault, counter_after_success},
      {"asiento nuevo guardado", new_voucher_setup, [](LedgerFolder&) { run_save(false); },
       [](LedgerFolder&) { return new_vouchers_whole(0); },
       [](LedgerFolder&) { EXPECT_EQ(new_vouchers_whole(1), ""); }},
      {"asiento cambiado guardado",
       [](LedgerFolder& f) {
         new_voucher_setup(f);
         for (double amount : {100.0, -100.0}) {
           Line l;
           l.code = amount > 0 ? "11" : "41";
           l.comproba = "00000009";
           l.amount = amount;
           f.add_line(l);
         }
       },
       [](LedgerFolder&) { run_save(true); }, changed_voucher_after_fault, changed_voucher_after_success},
      {"cuenta nueva en el plan de cuentas", chart_setup, run_add_account, account_after_fault, account_after_success},
  };
  return r;
}

TEST(WriteFaults, EachFailedWriteIsToldAndTheSameOperationThenGoesThrough) {
  for (const FaultRow& row : rows()) {
    // The n-th write of the run fails; past the run's last write, done.
    for (int n = 1; n < 400; ++n) {
      SCOPED_TRACE(std::string(row.name) + ", escritura " + std::to_string(n));
      LedgerFolder f;
      row.setup(f);
      std::vector<std::string> errors;
      auto previous = xb::set_error_handler([&errors](xb::Error& e) {
        errors.push_back(e.description);
        return xb::ErrorAction::Default;
      });
      int writes = 0;
      std::string failed;
      engine_faults().write_fault = [&](const std::string& path, uint64_t offset, size_t len) {
        // The date of the last change a table's close writes in its header
        // is the close's, which cannot report; the operation's writes are
        // all the others.
        if (offset == 1 && len == 3) return 0;
        if (++writes != n) return 0;
        failed = path;
        return ENOSPC;
      };
      row.run(f);
      engine_faults().write_fault = nullptr;
      // What the operation left open is closed by its caller, not by it.
      dbf::workareas().close_all();
      const bool reached = writes >= n;
      if (reached) {
        SCOPED_TRACE("falló " + failed);
        EXPECT_FALSE(errors.empty() && f.messages().empty()) << "nothing was said";
        EXPECT_EQ(row.after_fault(f), "") << joined(errors) << joined(f.messages());
        errors.clear();
        row.run(f);
        dbf::workareas().close_all();
      }
      xb::set_error_handler(previous);
      EXPECT_TRUE(errors.empty()) << joined(errors);
      row.after_success(f);
      if (!reached || ::testing::Test::HasFailure()) break;
    }
  }
}

}  // namespace
