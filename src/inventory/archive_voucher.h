// The accounting voucher of one archived inventory document: its costs
// summed per kind ("EN", "SA", "AJ") and item account, then written into
// the pending journal as 13-value lines with one counter line per kind.
//
// The sums are kept here in exact cents; after each change the memvars the
// installation's scripts read are published: LIC_<kind> (21-character
// slots, the 20-character account and ","), CON_<kind> (the number of
// slots) and TOT<kind><nnn> (slot nnn's total). A kind's lines therefore
// always balance to the cent against its counter line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "accounting/cents.h"

namespace inventory {

class VoucherSums {
 public:
  struct Slot {
    std::string account;  // 20 characters, compared untrimmed
    accounting::Cents total = 0;
  };
  static constexpr std::array<const char*, 3> kKinds = {"EN", "SA", "AJ"};

  // Empties every kind and publishes the empty memvars.
  void clear();
  // Adds `amount` to the kind's slot of `account` (a new slot at its first
  // appearance). False when the amount is not a number of cents or a total
  // would pass the largest amount.
  [[nodiscard]] bool add(const std::string& account, const std::string& kind, double amount);
  const std::vector<Slot>& slots(const std::string& kind) const;
  bool empty() const;

 private:
  void publish(size_t kind) const;
  std::array<std::vector<Slot>, 3> slots_;
};

// The sums the running archive publishes (IRCONT adds to them).
VoucherSums& document_sums();

// One line of the voucher, as the pending journal holds it.
struct VoucherLine {
  std::string code;        // CODIGO
  std::string kind;        // TIPO_COMP, and TIPO unless doc_kind says otherwise
  std::string voucher;     // COMPROBA
  int32_t date = 0;        // FECHA_COM, a day number
  std::string number;      // NUMERO (the document)
  std::string third;       // CTA_DIR
  std::string detail;      // DETALLE
  accounting::Cents amount = 0;
  std::string doc_kind;    // TIPO when it differs from the voucher's kind
};

struct VoucherHeader {
  std::string voucher;     // XCOMPROBA
  int32_t date = 0;        // XFECHA_COM
  std::string number;      // XNUMERO
  std::string third;       // XPROV_CLI
  std::string detail;      // "INTEGRACION INVENTARIO AL" + G_FECHA
  // The counter-accounts of entries, exits and adjustments.
  std::string counter_en, counter_sa, counter_aj;
};

// The voucher's lines: for each kind in order, one line per slot with a
// nonzero total, then the counter line of the kind's total when nonzero.
std::vector<VoucherLine> voucher_lines(const VoucherSums& sums, const VoucherHeader& h);

// The detail text of the archive's vouchers for the working date G_FECHA.
std::string voucher_detail();

// Opens the pending journal as PENCON (in voucher order), settling first
// what a cut voucher save left there; throws when it cannot.
void open_voucher_journal();

// Appends `lines` to the open pending journal (alias PENCON, or the journal
// open under `alias`) under its file lock, each a 13-value line of area
// "CON", written when the lock goes (the caller commits); throws when a
// write fails.
void append_voucher(const std::vector<VoucherLine>& lines, const char* alias = "PENCON");

// Takes back the lines of `voucher`'s keys that a killed run appended to
// the open pending journal after record `before`.
void take_back_voucher(const std::vector<VoucherLine>& voucher, uint32_t before, const char* alias = "PENCON");

void register_voucher_routines();

}  // namespace inventory
