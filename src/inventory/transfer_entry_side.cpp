/*
 * Makes the entry ("EN") side of an inventory transfer in the pending file by running the
 * "ZQ0trasl" script once for each of its exit ("SA") lines, and takes back whatever it appended
 * when the result is not exactly one entry line per exit line in the destination warehouse. A
 * transfer's lines are found by TIPO, NUMERO padded to 8, the TRNSF flag and the FECHA plus HORA
 * stamp. Before the entry side is made, an intent record (.TRN) is written beside the pending
 * file, and it is removed once the work is done; a run that dies in between is finished by
 * settle_entry_side_in when ZQ0TRASL or settle_transfer_entry_side next opens the file. ZQ0TRASL
 * also keeps the voucher number and, on success, stores the warehouses' groups as
 * counter-accounts.
 */
#include "inventory/transfer_entry_side.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>

#include "accounting/added_records.h"
#include "accounting/record_file.h"
#include "common/company_table.h"
#include "common/container_members.h"
#include "common/failure_report.h"
#include "common/field_reads.h"
#include "common/variables.h"
#include "counters/doc_counters.h"
#include "dbf/workareas.h"
#include "inventory/item_tables.h"
#include "runner/script_runner.h"
#include "ui/option_rights.h"
#include "xbase/functions.h"
#include "xbase/mem_file.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace inventory {

namespace {

using xb::Value;

dbf::WorkAreas& W() { return dbf::workareas(); }

std::string padded(const std::string& s, size_t width) { return xb::padr_text(s, static_cast<long long>(width)); }

// Stamps are compared after right-trimming both FECHA and HORA.
bool same_stamp(dbf::WorkArea& w, const TransferStamp& s) {
  return xb::rtrim_text(common::field_text(w, "FECHA")) == xb::rtrim_text(s.fecha) &&
         xb::rtrim_text(common::field_text(w, "HORA")) == xb::rtrim_text(s.hora);
}

// The list a script line of "ZQ0trasl" reads as L: the exit line's values
// the entry line repeats.
Value exit_line_list(dbf::WorkArea& w) {
  // The line counts as a production adjustment when its AJ_PRD flag is set or the public
  // LESAJUSPRD is .T.
  const bool production = common::field_flag(w, "AJ_PRD") || [] {
    const Value v = xb::get_var("LESAJUSPRD");
    return v.is_logical() && v.l();
  }();
  std::vector<Value> l;
  // The script sees L as these thirteen fields in this order, followed by the production flag,
  // ART_AJUST and GRUPFAM.
  for (const char* f : {"NUMERO", "FECHA_TRA", "NO_PARTE", "CANTIDAD", "COSTO_TOT", "IVA", "PROV_CLI", "ORDEN_PROD",
                        "NPEDIDO", "TRNSF", "FECHA", "HORA", "LCONTB"})
    l.push_back(common::field_value(w, f));
  l.push_back(Value::logical(production));
  l.push_back(common::field_value(w, "ART_AJUST"));
  l.push_back(common::field_value(w, "GRUPFAM"));
  return Value::array(std::move(l));
}

std::string intent_text(const EntrySideIntent& i) {
  using accounting::put_hex;
  // parse_intent reads the fields back in this same order between the "ZQ0TRASL1" and "END" tags,
  // so a change to one of the two functions must be made in both.
  std::string t = "ZQ0TRASL1 ";
  put_hex(t, i.number);
  t += ' ';
  put_hex(t, i.stamp.fecha);
  t += ' ';
  put_hex(t, i.stamp.hora);
  t += ' ';
  put_hex(t, i.destination);
  t += ' ';
  accounting::put_number(t, i.before, ' ');
  return t + "END\n";
}

std::optional<EntrySideIntent> parse_intent(const std::string& text) {
  std::istringstream in(text);
  accounting::RecordReader r(in);
  EntrySideIntent i;
  r.expect("ZQ0TRASL1");
  i.number = r.text();
  i.stamp.fecha = r.text();
  i.stamp.hora = r.text();
  i.destination = r.text();
  i.before = static_cast<uint32_t>(r.number());
  r.expect("END");
  // Any tag or field that does not parse makes the whole record invalid, and the caller then
  // removes the record file.
  if (!r.ok()) return std::nullopt;
  return i;
}

// Marks the records in the given order and commits once at the end, with w selected meanwhile.
void delete_records(dbf::WorkArea& w, const std::vector<uint32_t>& records) {
  dbf::AreaSelect here(W(), w.number());
  for (uint32_t r : records) {
    w.go_to(r);
    w.delete_record();
  }
  w.commit();
}

// Takes back, last first, the entry lines of `number` past `before` (a
// run's own appends under the file lock), and the blank records a script
// line left; false when one stays.
bool take_back_entry_lines(dbf::WorkArea& w, uint32_t before, const std::string& number,
                           const TransferStamp& stamp) {
  dbf::AreaSelect here(W(), w.number());
  // A script's append may have given the caller's file lock back.
  if (!w.lock_file()) return false;
  // Only records after `before` are examined, so lines that existed before the run are never
  // touched; records with both TIPO and NUMERO blank are taken as leftovers from a script line.
  std::vector<uint32_t> ours;
  for (uint32_t r = before + 1; r <= w.record_count(); ++r) {
    w.go_to(r);
    const std::string kind = common::field_text(w, "TIPO");
    const bool blank = xb::alltrim_text(kind).empty() && xb::alltrim_text(common::field_text(w, "NUMERO")).empty();
    if (blank || (kind == "EN" && common::field_text(w, "NUMERO") == number && same_stamp(w, stamp))) ours.push_back(r);
  }
  // The dead run's lines are the file's last ones unless another terminal
  // appended after them: those are dropped from the file, the rest marked.
  std::reverse(ours.begin(), ours.end());
  for (uint32_t r : ours) {
    if (r == w.record_count() && w.drop_last_record(r)) continue;
    w.go_to(r);
    w.delete_record();
  }
  w.commit();
  return true;
}

// Runs the script over the exit lines; false when it did not make exactly
// their entry side.
bool run_script_over(dbf::WorkArea& lines, const std::vector<uint32_t>& exits, const std::string& number,
                     const TransferStamp& stamp, const std::string& destination) {
  // The exit lines are read into lists before the script runs, because the script appends records
  // and moves the record pointer.
  std::vector<Value> lists;
  {
    dbf::AreaSelect here(W(), lines.number());
    for (uint32_t r : exits) {
      lines.go_to(r);
      lists.push_back(exit_line_list(lines));
    }
  }
  // The script writes the entry side into these lines: they stay open.
  const dbf::AreaHold held(lines, "ZQ0TRASL");
  xb::PrivateFrame frame("ZQ0TRASL");
  // MBODENT and L are private to the frame, so the script reads the destination padded to 2
  // characters and the set_var in the loop writes the frame's L.
  frame.declare("MBODENT", Value::str(padded(destination, 2)));
  frame.declare("L", Value());
  for (const Value& l : lists) {
    xb::set_var("L", l);
    dbf::AreaSelect here(W(), lines.number());
    runner::EJECUTAR("ZQ0trasl");
  }
  lines.commit();
  // The script passes only when it made exactly one entry line per exit line and each of them is
  // in the destination warehouse; 3 exit lines with 2 entry lines made is a failure.
  const auto made = transfer_side(lines, "EN", number, stamp);
  if (made.size() != exits.size()) return false;
  dbf::AreaSelect here(W(), lines.number());
  for (uint32_t r : made) {
    lines.go_to(r);
    if (xb::rtrim_text(common::field_text(lines, "BODEGA")) != xb::rtrim_text(destination)) return false;
  }
  return true;
}

// The account group (GRUPO) of warehouse `code`; "" when not found.
std::string warehouse_group(const std::string& code) {
  common::OpenedTable t(common::company_table("ZQBOD", "ZQBOD.DBF"), "GRUPBOD");
  if (!t.ok()) return "";
  dbf::WorkArea& w = t.area();
  dbf::AreaSelect here(W(), w.number());
  for (w.go_top(); !w.eof(); w.skip(1))
    if (xb::alltrim_text(common::field_text(w, "CODBOD")) == xb::alltrim_text(code)) return common::field_text(w, "GRUPO");
  return "";
}

// The transfer's voucher takes the warehouses' groups as its
// counter-accounts: the exit side's value enters the source's group and
// leaves the destination's.
bool store_counter_accounts(const std::string& source, const std::string& destination) {
  const std::string entry = warehouse_group(source), exit = warehouse_group(destination);
  common::OpenedTable t(common::company_table("ZQWOR10", "ZQWOR10.DBF"), "WOR10");
  if (!t.ok()) return false;
  dbf::WorkArea& w = t.area();
  dbf::AreaSelect here(W(), w.number());
  w.go_top();
  // An empty ZQWOR10 gets a blank record appended; otherwise its first record is locked and
  // overwritten.
  if (w.eof()) {
    if (!w.append_blank(false)) return false;
  } else if (!w.lock_record()) {
    return false;
  }
  // Both groups are padded to 20 characters; a warehouse that was not found stores blanks.
  common::put_field(w, "CTA_ENT", Value::str(padded(entry, 20)));
  common::put_field(w, "CTA_SAL", Value::str(padded(exit, 20)));
  w.commit();
  w.unlock_all();
  return true;
}

// XCOMPROBA := the number before the pending file's first document, kept
// in the voucher-number memory the archive reads.
void keep_voucher_number(dbf::WorkArea& pending) {
  std::string first;
  {
    dbf::AreaSelect here(W(), pending.number());
    for (uint32_t r = 1; r <= pending.record_count(); ++r) {
      pending.go_to(r);
      if (pending.deleted()) continue;
      // The smallest TIPO plus NUMERO among the live records is kept, and the first two characters
      // are taken as the kind when the number is cut out below.
      const std::string key = common::field_text(pending, "TIPO") + common::field_text(pending, "NUMERO");
      if (first.empty() || key < first) first = key;
    }
  }
  // A pending file with no live record leaves XCOMPROBA untouched, and next_number finding no
  // previous number does the same.
  if (first.size() < 2) return;
  const auto before = common::next_number(first.substr(2), -1);
  if (!before) return;
  common::assign_or_publish("XCOMPROBA", Value::str(*before));
  const std::string file = xb::alltrim_text(xb::var_text("XFNUMCOM"));
  // The XCOMPROB? variables are saved to the file named by XFNUMCOM; a blank name skips the save.
  if (!file.empty()) xb::save_memvars(file, "XCOMPROB?");
}

}  // namespace

std::string entry_side_intent_path(const std::string& pending) {
  std::filesystem::path p(xb::resolve_path(pending));
  // The intent record sits beside the pending file under the same name with a .TRN extension.
  p.replace_extension(".TRN");
  return p.string();
}

std::vector<uint32_t> transfer_side(dbf::WorkArea& lines, const std::string& kind, const std::string& number,
                                    const TransferStamp& stamp) {
  std::vector<uint32_t> out;
  dbf::AreaSelect here(W(), lines.number());
  // The number is padded to 8 characters so that it compares equal to the NUMERO field.
  const std::string num = padded(number, 8);
  for (uint32_t r = 1; r <= lines.record_count(); ++r) {
    lines.go_to(r);
    // A record belongs to the side only when it is live, its TIPO and padded NUMERO match exactly,
    // its TRNSF flag is set, and its stamp matches.
    if (lines.deleted() || common::field_text(lines, "TIPO") != kind || common::field_text(lines, "NUMERO") != num) continue;
    if (common::field_flag(lines, "TRNSF") && same_stamp(lines, stamp)) out.push_back(r);
  }
  return out;
}

bool make_entry_side(dbf::WorkArea& lines, const std::string& number, const TransferStamp& stamp,
                     const std::string& destination) {
  const std::string num = padded(number, 8);
  // The record count is taken before the script appends, so a take-back looks only at records
  // added after this point.
  const uint32_t before = lines.record_count();
  const auto exits = transfer_side(lines, "SA", num, stamp);
  bool ok = false;
  try {
    ok = run_script_over(lines, exits, num, stamp, destination);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) take_back_entry_lines(lines, before, num, stamp);
  return ok;
}

// The destination is read from the first entry line before the whole side is deleted; it is ""
// when the transfer has no entry side.
std::string delete_entry_side(dbf::WorkArea& lines, const std::string& number, const TransferStamp& stamp) {
  const auto side = transfer_side(lines, "EN", number, stamp);
  std::string destination;
  if (!side.empty()) {
    dbf::AreaSelect here(W(), lines.number());
    lines.go_to(side.front());
    destination = common::field_text(lines, "BODEGA");
  }
  delete_records(lines, side);
  return destination;
}

std::string entry_side_destination(dbf::WorkArea& lines, const std::string& number, const TransferStamp& stamp) {
  const auto side = transfer_side(lines, "EN", number, stamp);
  if (side.empty()) return "";
  dbf::AreaSelect here(W(), lines.number());
  lines.go_to(side.front());
  return common::field_text(lines, "BODEGA");
}

namespace {

bool settle_entry_side_in(dbf::WorkArea& pending) {
  const std::string path = entry_side_intent_path(pending.table().path());
  // With no intent record there is nothing to settle; a record that cannot be parsed is removed
  // and also treated as settled.
  if (!accounting::record_file_exists(path)) return true;
  const auto intent = parse_intent(accounting::read_record_file(path));
  if (!intent) {
    accounting::remove_record_file(path);
    return true;
  }
  accounting::FileLockHold hold(&pending);
  if (!hold.lock()) {
    common::tell_in_use("El pendiente de inventarios está en uso en otra terminal: la transferencia " +
                        xb::rtrim_text(intent->number) +
                        ", que había quedado a medio grabar, se terminará cuando se pueda.\nIntente de nuevo.");
    return false;
  }
  // Another terminal may have settled it while this one waited.
  if (!accounting::record_file_exists(path)) return true;
  // Whatever the dead run appended after its `before` is taken back first, and then the entry side
  // is made again in full; on failure the record stays so a later opener can try again.
  if (!take_back_entry_lines(pending, intent->before, intent->number, intent->stamp) ||
      !make_entry_side(pending, intent->number, intent->stamp, intent->destination)) {
    common::report_failure("ZQ0TRASL", "No se pudo terminar la entrada de la transferencia " +
                                           xb::rtrim_text(intent->number) + "; se intentará de nuevo.");
    return false;
  }
  accounting::remove_record_file(path);
  return true;
}

}  // namespace

bool settle_transfer_entry_side() {
  // The intent record is checked before the pending file is opened, so the common case does not
  // open it.
  if (!accounting::record_file_exists(entry_side_intent_path(pending_path()))) return true;
  common::OpenedTable t(pending_path(), "TRAINV");
  return t.ok() && settle_entry_side_in(t.area());
}

bool delete_production_order(const std::string& number) {
  const std::string key = xb::rtrim_text(number);
  // A table that does not exist counts as done, while one that cannot be opened or locked fails
  // the deletion. The file name is G_CAMINO followed directly by the table name.
  auto delete_rows = [&](const std::string& table, const char* field) {
    const std::string file = xb::var_text("G_CAMINO") + table;
    if (!std::filesystem::exists(dbf::resolve_file(file, ".dbf"))) return true;
    common::OpenedTable t(file, "DELOP");
    if (!t.ok()) return false;
    dbf::WorkArea& w = t.area();
    accounting::FileLockHold hold(&w);
    if (!hold.lock()) return false;
    std::vector<uint32_t> rows;
    dbf::AreaSelect here(W(), w.number());
    for (uint32_t r = 1; r <= w.record_count(); ++r) {
      w.go_to(r);
      if (!w.deleted() && xb::rtrim_text(common::field_text(w, field)) == key) rows.push_back(r);
    }
    delete_records(w, rows);
    return true;
  };
  bool ok = delete_rows("ZQProduc.dbf", "ORDEN_PROD");
  const Value dll = common::container_member("OAEXT1", "cDllClie");
  // ZQFactOp is cleared only when the first table succeeded and OAEXT1's cDllClie, trimmed and in
  // upper case, names the library checked for here.
  if (ok && dll.is_str() && xb::upper_text(xb::alltrim_text(dll.s())) == "BELUMAR.DLL")
    ok = delete_rows("ZQFactOp.dbf", "ORDENPROD");
  if (!ok)
    common::report_failure("ZQ0TRASL", "No se pudo borrar la orden de producción " + key + ".", xb::EG_LOCK);
  return ok;
}

namespace {

// The stamps of `number`'s transfer exit lines (one, but for a change that
// a kill left half made).
std::vector<TransferStamp> exit_stamps(dbf::WorkArea& pending, const std::string& number) {
  std::vector<TransferStamp> stamps;
  dbf::AreaSelect here(W(), pending.number());
  for (uint32_t r = 1; r <= pending.record_count(); ++r) {
    pending.go_to(r);
    if (pending.deleted() || common::field_text(pending, "TIPO") != "SA" || common::field_text(pending, "NUMERO") != number ||
        !common::field_flag(pending, "TRNSF"))
      continue;
    TransferStamp s{common::field_text(pending, "FECHA"), common::field_text(pending, "HORA")};
    // Duplicate stamps are dropped, so each transfer half-made under its own stamp is handled
    // once.
    if (std::none_of(stamps.begin(), stamps.end(),
                     [&](const TransferStamp& x) { return x.fecha == s.fecha && x.hora == s.hora; }))
      stamps.push_back(s);
  }
  return stamps;
}

// Makes, under the file lock and its intent record, the entry side of
// every stamp of `number` that lacks it. False (told) when one could not
// be made: that transfer's exit side is then taken out too.
bool make_missing_entry_sides(dbf::WorkArea& pending, const std::string& number, const std::string& destination) {
  accounting::FileLockHold hold(&pending);
  if (!hold.lock()) {
    common::tell_in_use("El pendiente de inventarios está en uso en otra terminal: la entrada de la transferencia " +
                        xb::rtrim_text(number) + " no se hizo.\nIntente de nuevo.");
    return false;
  }
  bool ok = true;
  for (const TransferStamp& stamp : exit_stamps(pending, number)) {
    const size_t exits = transfer_side(pending, "SA", number, stamp).size();
    const auto made = transfer_side(pending, "EN", number, stamp);
    if (made.size() == exits) continue;  // the save made it with the exit side
    // A partial entry side is deleted before the rebuild, so the new side starts with no entry
    // lines of this stamp.
    delete_records(pending, made);
    const std::string path = entry_side_intent_path(pending.table().path());
    // `before` is the record count now, after the partial side was deleted, so a take-back looks
    // only at what this rebuild appends.
    const EntrySideIntent intent{number, stamp, destination, pending.record_count()};
    bool made_now = false;
    try {
      // The intent record is written before the entry side is made; if writing it fails, nothing
      // is made and the exit side is removed as well.
      made_now = accounting::write_record_file(path, intent_text(intent)) &&
                 make_entry_side(pending, number, stamp, destination);
      if (!made_now) {
        // Without its entry side the exit side would move stock out of the
        // source and into nowhere: the transfer goes whole.
        delete_records(pending, transfer_side(pending, "SA", number, stamp));
        common::report_failure("ZQ0TRASL", "No se pudo grabar la entrada de la transferencia " +
                                               xb::rtrim_text(number) + " en la bodega " +
                                               xb::alltrim_text(destination) + ". La transferencia no quedó grabada.");
        ok = false;
      }
    } catch (const std::exception& e) {
      // Not even put back: the record stays, and the next opener finishes
      // the entry side.
      common::report_failure("ZQ0TRASL", std::string("La transferencia ") + xb::rtrim_text(number) +
                                             " quedó sin terminar; se terminará al volver a abrir las transferencias:\n" +
                                             e.what());
      return false;
    }
    // The record is removed once the stamp has been handled, whether its entry side was made or
    // its exit side was taken out.
    accounting::remove_record_file(path);
  }
  return ok;
}

}  // namespace

bool ZQ0TRASL() {
  // The entry half of a transfer is the transfers' work, whoever calls it.
  if (!ui::may_run("TRANSINV")) return false;
  bool ok = false;
  {
    common::OpenedTable t(pending_path(), "TRAINV");
    if (!t.ok()) return false;
    dbf::WorkArea& pending = t.area();
    // A transfer left half-made by an earlier run is settled first; when that fails, nothing else
    // is done.
    if (!settle_entry_side_in(pending)) return false;
    keep_voucher_number(pending);
    // The number comes from XNUMERO padded to 8, and the destination warehouse from MBODENT.
    ok = make_missing_entry_sides(pending, padded(xb::var_text("XNUMERO"), 8), xb::var_text("MBODENT"));
  }
  // Counter-accounts are stored only after every entry side is made; a failure to store them is
  // reported but does not change the result.
  if (ok && !store_counter_accounts(xb::var_text("MBODEGA"), xb::var_text("MBODENT")))
    common::report_failure("ZQ0TRASL", "No se pudieron guardar las contrapartidas de la transferencia en " +
                                           common::company_table("ZQWOR10", "ZQWOR10.DBF") + ".");
  return ok;
}

void register_transfer_entry_side_functions() {
  xb::register_functions({
      {"ZQ0TRASL", [](xb::Args&) { return Value::logical(ZQ0TRASL()); }},
  });
}

}  // namespace inventory
