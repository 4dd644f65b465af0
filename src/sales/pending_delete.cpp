#include "sales/pending_delete.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

#include "accounting/added_records.h"
#include "accounting/record_file.h"
#include "accounting/work_files.h"
#include "common/company_table.h"
#include "common/failure_report.h"
#include "common/field_reads.h"
#include "common/variables.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "runner/net.h"
#include "sales/document_save_record.h"
#include "ui/option_rights.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

using xb::Value;

// The record names each order line with the SUPLIDO it held and the one it
// is to hold. One written by an earlier version ("BORRAFAC") names only the
// one it is to hold.
constexpr const char* kTag = "BORRADOC";
constexpr const char* kTagWithoutWas = "BORRAFAC";

dbf::WorkAreas& W() { return dbf::workareas(); }

bool table_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(dbf::resolve_file(path, ".dbf"), ec);
}

// Marks deleted, under the table's file lock, every live record `match`
// takes. Throws on a failed write; false when the lock was not had.
template <class Match>
bool delete_where(dbf::WorkArea& w, Match match) {
  accounting::FileLockHold lock(&w);
  if (!lock.lock()) return false;
  dbf::AreaSelect here(W(), w.number());
  const int order = w.order();
  w.set_order(0);
  for (w.go_top(); !w.eof(); w.skip(1))
    if (!w.deleted() && match(w)) w.delete_record();
  w.commit();
  w.set_order(order);
  return true;
}

// A company table's rows of the document, when the table is there.
bool delete_company_rows(const char* var, const char* file, const char* kind_field, const char* number_field,
                         const PendingDelete& d) {
  const std::string path = common::company_table(var, file);
  if (!table_exists(path)) return true;
  common::OpenedTable t(path, var);
  if (!t.ok()) return false;
  const std::string kind = xb::padr_text(d.kind, 2), number = xb::padr_text(d.number, 8);
  return delete_where(t.area(), [&](dbf::WorkArea& w) {
    return common::field_text(w, kind_field).substr(0, 2) == kind &&
           xb::padr_text(common::field_text(w, number_field), 8) == number;
  });
}

double hundredths(int64_t n) { return static_cast<double>(n) / 100.0; }
int64_t to_hundredths(double v) { return std::llround(xb::round_decimal(v, 2) * 100.0); }

bool is_order_kind(const std::string& kind, char letter) {
  return kind.size() == 2 && kind[0] == letter && std::islower(static_cast<unsigned char>(kind[1]));
}

// An invoice line taken from an order line.
struct Taken {
  std::string order, item;
  int64_t quantity = 0;
};

std::string orders_path() { return common::company_table("ZQTRAPED", "ZQTRAPED.DBF"); }

// Which order lines give back what the document's lines took, the SUPLIDO
// each holds and the one it is to hold: for each taken line (by order,
// item and larger quantities first) the first order line of the customer
// with that order number and item that still has delivered at least that
// quantity. `o` is the orders table, file-locked by the caller.
std::vector<SuppliedBack> supplied_back(dbf::WorkArea& o, const std::string& customer, std::vector<Taken> taken,
                                        char letter) {
  std::vector<SuppliedBack> out;
  std::sort(taken.begin(), taken.end(), [](const Taken& a, const Taken& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.item != b.item) return a.item < b.item;
    return a.quantity > b.quantity;
  });
  dbf::AreaSelect here(W(), o.number());
  const int order = o.order();
  o.set_order(0);
  // What each order line holds before the delete and after the takes so far.
  std::map<uint32_t, std::pair<int64_t, int64_t>> supplied;
  const std::string who = xb::padr_text(customer, 5);
  for (const Taken& line : taken) {
    for (o.go_top(); !o.eof(); o.skip(1)) {
      if (o.deleted() || common::field_text(o, "PROV_CLI") != who ||
          !is_order_kind(common::field_text(o, "TIPO"), letter) ||
          xb::alltrim_text(common::field_text(o, "NUMERO")) != line.order ||
          xb::alltrim_text(common::field_text(o, "NO_PARTE")) != line.item)
        continue;
      const int64_t held = to_hundredths(common::field_value(o, "SUPLIDO").n());
      auto [at, fresh] = supplied.try_emplace(o.recno(), held, held);
      if (at->second.second < line.quantity) continue;
      at->second.second -= line.quantity;
      break;
    }
  }
  o.set_order(order);
  for (const auto& [record, held] : supplied) out.push_back({record, held.second, held.first});
  return out;
}

// Each order line of `d` to the SUPLIDO it is to hold, while it holds the
// one the delete read (or, from a record that did not say, whatever it
// holds). `o` is file-locked by the caller. Throws on a failed write.
void put_suppliers(dbf::WorkArea& o, const PendingDelete& d) {
  dbf::AreaSelect here(W(), o.number());
  for (const SuppliedBack& s : d.orders) {
    if (s.record < 1 || s.record > o.record_count()) continue;
    o.go_to(s.record);
    const int64_t now = to_hundredths(common::field_value(o, "SUPLIDO").n());
    if (now == s.supplied || (s.was >= 0 && now != s.was)) continue;
    (void)common::put_field(o, "SUPLIDO", Value::num(hundredths(s.supplied), 14, 2));
  }
  o.commit();
}

int g_carrying_out = 0;

// The orders table of a delete that gives back order lines, file-locked.
std::unique_ptr<HeldTable> hold_orders() { return std::make_unique<HeldTable>(orders_path(), std::string()); }

// Every step of the delete; each may run again after a kill. The order
// lines are left alone once `given_back` (the delete moved them itself).
std::string carry_out(const DeleteScope& scope, const PendingDelete& d, bool given_back) {
  struct Carrying {
    Carrying() { ++g_carrying_out; }
    ~Carrying() { --g_carrying_out; }
  } carrying;
  const std::string kind = xb::padr_text(d.kind, 2), number = xb::padr_text(d.number, 8);
  auto of_document = [&](dbf::WorkArea& w) {
    return common::field_text(w, "TIPO") == kind && common::field_text(w, "NUMERO") == number;
  };
  try {
    if (dbf::WorkArea* p = W().area_with_alias("PENDIENTE"); p && !delete_where(*p, of_document))
      return "No se pudo bloquear el pendiente de líneas.";
    if (dbf::WorkArea* h = W().area_with_alias("CABEZA")) {
      dbf::AreaSelect here(W(), h->number());
      const int order = h->order();
      h->set_order(0);
      for (h->go_top(); !h->eof(); h->skip(1)) {
        if (h->deleted() || !of_document(*h)) continue;
        runner::lock_record_waiting(*h, h->recno());
        h->delete_record();
        h->commit();
        h->unlock_record(h->recno());
      }
      h->set_order(order);
    }
    if (!given_back && !d.orders.empty()) {
      const auto orders = hold_orders();
      if (!orders->ok()) return orders->why();
      put_suppliers(orders->area(), d);
    }
    for (const DeleteScope::OwnRows& r : scope.own_rows)
      if (!delete_company_rows(r.var, r.file, r.kind_field, r.number_field, d))
        return std::string("No se pudieron retirar las filas del documento en ") + r.file + ".";
    if (!scope.sales_extras) return {};
    if (xb::function_exists("DESMARCA_ALB")) {
      // It frees the notes of the invoice XNUMERO of customer XPROV_CLI.
      common::assign_or_publish("XNUMERO", Value::str(number));
      common::assign_or_publish("XPROV_CLI", Value::str(xb::padr_text(d.customer, 5)));
      if (const Value freed = xb::call_function("DESMARCA_ALB"); freed.is_logical() && !freed.l())
        return "No se pudieron liberar las remisiones de la factura.";
    }
    if (!delete_company_rows("ZQPDTFIN", "ZQPDTFIN.DBF", "TPF", "NUMFAC", d) ||
        !delete_company_rows("ZQPDTABF", "ZQPDTABF.DBF", "TIPO", "NUMERO", d) ||
        !delete_company_rows("ZQPDTCRC", "ZQPDTCRC.DBF", "TF", "NUMERO", d))
      return "No se pudieron retirar las cuotas o abonos del documento.";
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

std::string shown(const PendingDelete& d) { return xb::alltrim_text(d.kind) + " " + xb::alltrim_text(d.number); }

// The intent's record kept, the failure told; the next picker finishes it.
bool told_half_done(const DeleteScope& scope, const PendingDelete& d, const std::string& error) {
  common::report_failure(scope.routine, "El documento " + shown(d) + " quedó a medio eliminar:\n" + error +
                                       "\nSe terminará de eliminar al volver a la lista de pendientes.");
  return false;
}

bool finish(const DeleteScope& scope, const PendingDelete& d, const std::string& path, bool given_back) {
  const std::string error = carry_out(scope, d, given_back);
  if (!error.empty()) return told_half_done(scope, d, error);
  accounting::remove_record_file(path);
  return true;
}

}  // namespace

const DeleteScope& sales_delete_scope() {
  static const DeleteScope scope{"ZQBORFAC.INT", "ZQENCFAC", true};
  return scope;
}

std::string pending_delete_record_path() { return accounting::terminal_file(sales_delete_scope().record_file); }

std::string pending_delete_text(const PendingDelete& d) {
  std::string t = std::string(kTag) + " ";
  accounting::put_hex(t, d.kind);
  t += ' ';
  accounting::put_hex(t, d.number);
  t += ' ';
  accounting::put_hex(t, d.customer);
  t += ' ';
  accounting::put_number(t, static_cast<int64_t>(d.orders.size()), ' ');
  for (const SuppliedBack& s : d.orders) {
    accounting::put_number(t, s.record, ' ');
    accounting::put_number(t, s.was, ' ');
    accounting::put_number(t, s.supplied, ' ');
  }
  return t + "FIN\n";
}

bool parse_pending_delete(const std::string& text, PendingDelete& d) {
  std::istringstream in(text);
  accounting::RecordReader r(in);
  const std::string tag = r.word();
  const bool with_was = tag == kTag;
  if (!with_was && tag != kTagWithoutWas) return false;
  d.kind = r.text();
  d.number = r.text();
  d.customer = r.text();
  const int64_t n = r.number();
  d.orders.clear();
  for (int64_t i = 0; r.ok() && i < n && i < 100000; ++i) {
    SuppliedBack s;
    s.record = static_cast<uint32_t>(r.number());
    if (with_was) s.was = r.number();
    s.supplied = r.number();
    d.orders.push_back(s);
  }
  r.expect("FIN");
  return r.ok();
}

bool carrying_out_delete() { return g_carrying_out > 0; }

bool delete_pending_document(const std::string& kind, const std::string& number) {
  return delete_pending_in(sales_delete_scope(), kind, number);
}

bool settle_pending_delete() { return settle_pending_in(sales_delete_scope()); }

bool delete_pending_in(const DeleteScope& scope, const std::string& kind, const std::string& number) {
  if (!ui::may_run(scope.owner())) return false;
  PendingDelete d;
  d.kind = xb::padr_text(kind, 2);
  d.number = xb::padr_text(number, 8);
  std::vector<Taken> taken;
  if (dbf::WorkArea* p = W().area_with_alias("PENDIENTE")) {
    const int order = p->order();
    const uint32_t here = p->recno();
    p->set_order(0);
    for (p->go_top(); !p->eof(); p->skip(1)) {
      if (p->deleted() || common::field_text(*p, "TIPO") != d.kind || common::field_text(*p, "NUMERO") != d.number)
        continue;
      if (d.customer.empty()) d.customer = common::field_text(*p, "PROV_CLI");
      // A line of a delivery note or of a production order names that
      // document in ORDEN_PROD, not an order.
      const std::string origin = xb::alltrim_text(common::field_text(*p, "NPEDIDO"));
      const std::string order_no = xb::alltrim_text(common::field_text(*p, "ORDEN_PROD"));
      if (common::field_flag(*p, "MARCA") && !order_no.empty() && origin.empty())
        taken.push_back({order_no, xb::alltrim_text(common::field_text(*p, "NO_PARTE")),
                         to_hundredths(std::fabs(common::field_value(*p, "CANTIDAD").n()))});
    }
    p->set_order(order);
    p->go_to(here);
  }
  if (dbf::WorkArea* h = W().area_with_alias("CABEZA"); h && h->recno() > 0 && !h->eof() &&
                                                        common::field_text(*h, "TIPO") == d.kind &&
                                                        common::field_text(*h, "NUMERO") == d.number)
    d.customer = common::field_text(*h, scope.party_field.c_str());
  const std::string not_deleted = "No se pudo eliminar el documento " + shown(d) + "; queda como estaba.";
  // The order lines are read, and given back, under their file lock: a
  // reception another terminal registers in between is not overwritten.
  std::unique_ptr<HeldTable> orders;
  if (!taken.empty() && table_exists(orders_path())) {
    orders = hold_orders();
    if (!orders->ok()) {
      if (orders->in_use())
        common::tell_in_use(not_deleted + "\n" + orders->why() + "\nIntente eliminarlo de nuevo.");
      else
        common::report_failure(scope.routine, not_deleted + "\n" + orders->why());
      return false;
    }
    d.orders = supplied_back(orders->area(), d.customer, std::move(taken), scope.order_letter);
  }
  const std::string path = accounting::terminal_file(scope.record_file);
  if (!accounting::write_record_file(path, pending_delete_text(d))) {
    common::report_failure(scope.routine, not_deleted);
    return false;
  }
  if (orders) {
    try {
      put_suppliers(orders->area(), d);
    } catch (const std::exception& e) {
      return told_half_done(scope, d, e.what());
    }
    orders.reset();
  }
  return finish(scope, d, path, true);
}

bool settle_pending_in(const DeleteScope& scope) {
  const std::string path = accounting::terminal_file(scope.record_file);
  if (!accounting::record_file_exists(path)) return true;
  PendingDelete d;
  if (!parse_pending_delete(accounting::read_record_file(path), d)) {
    // Cut short while being written: nothing was deleted yet.
    accounting::remove_record_file(path);
    return true;
  }
  return finish(scope, d, path, false);
}

}  // namespace sales
