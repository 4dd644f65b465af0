// A scratch company for the ledger tests: a folder "EMP\" made current,
// with the chart (ZQMAE, order APLICA+CODIGO), the balance files of periods
// 00 and 01 and the pending journal, and the publics a posting run reads
// (period 01 of 2026 open). Cards and lines are written straight through
// the table engine, as other terminals' programs would write them.
//
// Message windows are not answered: each one is closed and its text kept in
// messages(), so a test states exactly what the user was told. A failure
// told through the error handler is kept there too, answered with the
// default as the user's "Omitir" would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xbase/error.h"
#include "xbase/value.h"

namespace ledgertest {

struct Line {
  std::string code;
  std::string tipo_comp = "NT";
  std::string comproba = "00000001";
  int day = 15;  // of January 2026
  double amount = 0;
  std::string aplica = " ";
  std::string dpto = "CON";
  std::string detalle = "";
  int month = 1;
  std::string tipo = "";    // the underlying document
  std::string numero = "";
  std::string tf = "";
};

class LedgerFolder {
 public:
  LedgerFolder();
  ~LedgerFolder();
  LedgerFolder(const LedgerFolder&) = delete;
  LedgerFolder& operator=(const LedgerFolder&) = delete;

  const std::string& path() const { return path_; }
  // Makes `folder` (holding "EMP") current and sets the company's publics:
  // what a second terminal does before posting there.
  static void enter(const std::string& folder);
  // Opens the chart as a caller would and runs ZQCON43 for `area` with the
  // selection given (MODO 1 every voucher; 2 the keys), or with the picker
  // when `picker` (LYAMANAUTO false). `as_script`: called from a script
  // line, so that an error goes to the error handler.
  static void post_here(int modo, const std::vector<std::string>& keys, const std::string& area,
                        bool picker = false, bool as_script = false);
  // Adds an accounting card with a balance record at the same record
  // number in every period file; its groups must be added by the caller.
  void add_account(const std::string& code);
  // A card with its groups ("1.1.05.05" adds "1.", "1.1.", "1.1.05." when
  // missing).
  void add_account_with_groups(const std::string& code);
  // A card of another kind (APLICA "C", a receivable card: no balances).
  void add_card(const std::string& kind, const std::string& code);
  void add_line(const Line& l);
  void add_voucher(const std::vector<Line>& lines) {
    for (const auto& l : lines) add_line(l);
  }
  void post(int modo = 1, const std::vector<std::string>& keys = {}, const std::string& area = "CON") {
    post_here(modo, keys, area);
  }
  void post_with_picker() { post_here(1, {}, "CON", true); }

  // Debits and credits of the card's balance record in period 01, cents.
  int64_t debits(const std::string& code);
  int64_t credits(const std::string& code);
  xb::Value last_date(const std::string& code);
  // Live (not deleted) lines of a table: the values of one field.
  std::vector<std::string> codes_in(const std::string& file, const char* field = "CODIGO");
  size_t live_records(const std::string& file);

  std::vector<std::string>& messages() { return messages_; }
  // The card's balance record number (0 when there is no such card).
  uint32_t balance_record(const std::string& code);

 private:
  xb::Value balance_field(const std::string& code, const char* field);

  std::string path_;
  std::string old_;
  std::vector<std::string> messages_;
  xb::ErrorHandler previous_handler_;
};

// "NT" + "00000001": the voucher key of a line.
inline std::string key_of(const Line& l) { return l.tipo_comp + l.comproba; }

}  // namespace ledgertest
