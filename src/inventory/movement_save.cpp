/*
 * Stores and deletes inventory movement documents in the pending file, each as one all-or-nothing
 * write. GRABAASIINV locks the pending file, settles any store another process left cut short, and
 * takes a counter number for a new document. It then stamps the buffer lines with the header,
 * copies the live ones (plus a transfer's entry side) into the work copy BUFFER2, and hands that
 * copy and the old document's records to write_voucher. delete_pending_document takes the same
 * lock and settle steps and writes with no new lines. document_records finds a document's records
 * by TIPO+NUMERO, its transfer mark and, for a transfer's entry side, its stamp.
 */
#include "inventory/movement_save.h"

#include <memory>

#include "accounting/work_files.h"
#include "common/company_table.h"
#include "common/failure_report.h"
#include "common/field_reads.h"
#include "common/variables.h"
#include "counters/doc_counters.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "inventory/item_tables.h"
#include "inventory/movement_lines.h"
#include "inventory/transfer_entry_side.h"
#include "kit/msgbox.h"
#include "runner/net.h"
#include "ui/option_rights.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace inventory {

namespace {

using xb::Value;

dbf::WorkAreas& W() { return dbf::workareas(); }

dbf::WorkArea& area(const char* alias) { return *W().area(W().find_alias(alias)); }

using common::field_flag;
using common::field_text;

// The work copy that carries the new lines into write_voucher, one file per terminal.
std::string copy_file() { return accounting::terminal_file("BUFFER2.DBF"); }

// The live records of kind + number in `p` (order TIPO+NUMERO) that pass
// `also`.
template <class Also>
void collect(dbf::WorkArea& p, const std::string& key, std::vector<uint32_t>& out, Also also) {
  // Nothing is collected when the key is absent; the loop stops at the first record whose
  // TIPO+NUMERO differs, so it relies on the area standing in order TIPO+NUMERO, e.g. key
  // "SA00000012" for kind "SA" and number "00000012".
  if (!p.seek(Value::str(key), false)) return;
  for (; !p.eof() && field_text(p, "TIPO") + field_text(p, "NUMERO") == key; p.skip(1))
    if (!p.deleted() && also(p)) out.push_back(p.recno());
}

// Stamps every buffer line with an item with the header; deletes the rest.
// The records stamped.
std::vector<uint32_t> stamp_buffer(dbf::WorkArea& b, bool transfer) {
  // Date and time are read once so every line of the store carries the same stamp; a transfer's
  // entry side is later found by matching exactly this FECHA and HORA.
  const bool production = xb::var_flag("LESAJUSPRD");
  const Value date = Value::str(xb::day_to_dtos(xb::today()));
  const Value time = xb::call_function("TIME");
  std::vector<uint32_t> live;
  dbf::AreaSelect here(W(), b.number());
  for (b.go_top(); !b.eof(); b.skip(1)) {
    if (b.deleted()) continue;
    // A line with a blank item code is deleted rather than stamped, so it never reaches the copy
    // and never counts as live.
    if (xb::alltrim_text(field_text(b, "NO_PARTE")).empty()) {
      b.delete_record();
      b.flush_record();
      continue;
    }
    common::put_field(b, "TIPO", xb::get_var("XTIPO"));
    common::put_field(b, "NUMERO", xb::get_var("XNUMERO"));
    common::put_field(b, "FECHA_TRA", xb::get_var("XFECHA_TRA"));
    common::put_field(b, "PROV_CLI", xb::get_var("XPROV_CLI"));
    common::put_field(b, "ORDEN_PROD", xb::get_var("XORDEN_PROD"));
    common::put_field(b, "FECHA", date);
    common::put_field(b, "HORA", time);
    common::put_field(b, "TRNSF", Value::logical(transfer));
    common::put_field(b, "LCONTB", Value::logical(xb::var_flag("LCONTBTRN")));
    // AJ_PRD records the LESAJUSPRD flag, which also decides below which field takes XNPEDIDO.
    common::put_field(b, "AJ_PRD", Value::logical(production));
    // A production adjustment's reference is the item charged, not an order.
    common::put_field(b, production ? "ART_AJUST" : "NPEDIDO", xb::get_var("XNPEDIDO"));
    b.flush_record();
    live.push_back(b.recno());
  }
  // Written and unlocked before GRABAASIINV reopens the records one by one for copying.
  b.commit();
  b.unlock_all();
  return live;
}

}  // namespace

accounting::LineFields movement_line_fields() { return {"TIPO", "NUMERO", "NO_PARTE", "COSTO_TOT"}; }

// Production wins over transfer, and transfer over kind; the kind is trimmed and upper-cased, so "
// en" gives 8, and any kind other than EN or SA (including an empty one) gives 10.
int movement_counter(const std::string& kind, bool transfer, bool production) {
  if (production) return 14;
  if (transfer) return 11;
  const std::string k = xb::upper_text(xb::alltrim_text(kind));
  if (k == "EN") return 8;
  if (k == "SA") return 9;
  return 10;
}

// Same precedence as movement_counter, minus the production case, which shares the transfer option
// TRANSINV.
const char* movement_option(const std::string& kind, bool transfer) {
  if (transfer) return "TRANSINV";
  const std::string k = xb::upper_text(xb::alltrim_text(kind));
  if (k == "EN") return "ZQINV41";
  if (k == "SA") return "ZQINV42";
  return "ZQINV43";
}

// Kind is padded to 2 and number to 8 to match the key. Lines of the document's own kind count
// only with the same TRNSF mark. A transfer also takes the "EN" lines of its number that carry
// TRNSF and the same FECHA and HORA.
std::vector<uint32_t> document_records(dbf::WorkArea& pending, const MovementDocument& doc) {
  dbf::AreaSelect here(W(), pending.number());
  std::vector<uint32_t> out;
  const std::string number = xb::padr_text(doc.number, 8);
  collect(pending, xb::padr_text(doc.kind, 2) + number, out,
          [&](dbf::WorkArea& p) { return field_flag(p, "TRNSF") == doc.transfer; });
  if (doc.transfer)
    collect(pending, "EN" + number, out, [&](dbf::WorkArea& p) {
      return field_flag(p, "TRNSF") && field_text(p, "FECHA") == xb::padr_text(doc.stamp_date, 8) &&
             field_text(p, "HORA") == xb::padr_text(doc.stamp_time, 8);
    });
  return out;
}

// The area selected on entry is put back on every return path.
bool GRABAASIINV(MovementState& state) {
  if (!ui::may_run(movement_option(xb::var_text("XTIPO"), xb::var_flag("TRANSINV")))) return false;
  dbf::WorkArea& p = area(kMovementPendingAlias);
  dbf::WorkArea& b = area(kMovementBufferAlias);
  const int previous = W().selected();
  const char* routine = "GRABAASIINV";
  // The pending file's lock for the whole store: other terminals' stores
  // wait, and one another process left cut short is settled first.
  W().select(p.number());
  // LOCKF works on the selected area, which is why the pending file is selected just before it.
  if (!runner::LOCKF()) {
    W().select(previous);
    common::tell_in_use(
        "El pendiente de inventarios está en uso en otra terminal: el documento no se guardó y el pendiente quedó "
        "como estaba.\nIntente guardarlo de nuevo.");
    return false;
  }
  // A save record left by a killed or failed store is settled before this one starts; if that
  // fails, nothing is touched.
  const accounting::SettleResult before = accounting::settle_save(p);
  accounting::tell_settled(before);
  if (before.what == accounting::Settled::Failed) {
    p.unlock_all();
    W().select(previous);
    return false;
  }
  const bool transfer = xb::var_flag("TRANSINV");
  const int slot = movement_counter(var_text("XTIPO"), transfer, xb::var_flag("LESAJUSPRD"));
  // The number on screen is kept so XNUMERO can be put back on failure and compared after success.
  const Value shown = xb::get_var("XNUMERO");
  std::unique_ptr<common::NumberClaim> claim;
  if (state.is_new) {
    claim = std::make_unique<common::NumberClaim>(slot);
    W().select(p.number());
    // A claim that failed, did not advance the counter, or gave a blank number stops the store
    // before the buffer is stamped.
    if (!claim->ok() || !claim->advances() || xb::alltrim_text(claim->number()).empty()) {
      claim.reset();
      p.unlock_all();
      W().select(previous);
      common::report_failure(routine, "No se pudo tomar el número del consecutivo; el documento no se guardó.",
                             xb::EG_LOCK);
      return false;
    }
    // XNUMERO takes the claimed number before stamping, so every stamped line carries it rather
    // than the one shown.
    common::assign_or_publish("XNUMERO", Value::str(xb::padr_text(claim->number(), 8)));
  }
  const std::vector<uint32_t> live = stamp_buffer(b, transfer);
  bool saved = false;
  std::string why;
  try {
    accounting::remove_work_table(copy_file());
    dbf::Table::create(copy_file(), b.fields());
    // Selecting area 0 makes the copy open in a free work area instead of replacing the selected
    // one.
    W().select(0);
    dbf::WorkArea& c = W().open(copy_file(), "BUFFER2", {true, false, false});
    {
      // The copier's scope closes before commit so every appended row is finished first.
      accounting::RowCopier copy(b, c);
      dbf::AreaSelect in_buffer(W(), b.number());
      for (uint32_t r : live) {
        b.go_to(r);
        copy.append_current();
      }
    }
    c.commit();
    c.unlock_all();
    // A transfer's entry side goes in the same copy, so both sides are
    // stored together or not at all.
    if (transfer && !live.empty()) {
      // Every live line has the same stamp, so the first one gives the entry side's stamp; a
      // failure throws, reaching the outer catch with nothing written.
      b.go_to(live.front());
      const TransferStamp stamp{field_text(b, "FECHA"), field_text(b, "HORA")};
      if (!make_entry_side(c, xb::padr_text(xb::get_var("XNUMERO").s(), 8), stamp, var_text("MBODENT")))
        throw dbf::DbfError("No se pudo hacer la entrada de la transferencia en la bodega " + var_text("MBODENT") + ".");
    }
    // A new document replaces nothing; a changed one replaces every record of its previous
    // version, entry side included.
    const std::vector<uint32_t> old = state.is_new ? std::vector<uint32_t>{} : document_records(p, state.old);
    try {
      accounting::write_voucher(p, &c, old, claim.get(), slot, movement_line_fields());
      saved = true;
    } catch (const std::exception& e) {
      why = e.what();
      // The counter's lock goes back before the record is settled: the
      // settling moves the counter through a lock of its own.
      claim.reset();
      // The store can still end saved when settling finishes the interrupted write; only then does
      // it count as stored.
      saved = accounting::settle_after_failed_write(
          p, routine, "Falló una escritura al guardar el documento:\n" + why + "\nEl documento se terminó de guardar.");
    }
    W().close(c.number());
  } catch (const std::exception& e) {
    why = e.what();
  }
  // The claim is released on every path, success or not, before the lock on the pending file goes.
  claim.reset();
  W().select(p.number());
  p.unlock_all();
  accounting::remove_work_table(copy_file());
  W().select(previous);
  if (!saved) {
    common::assign_or_publish("XNUMERO", shown);
    common::report_failure(routine, "No se pudo guardar el documento en el pendiente; queda como estaba." +
                                        (why.empty() ? "" : "\n" + why));
    return false;
  }
  // Another terminal may have taken the number shown meanwhile.
  const std::string taken = xb::alltrim_text(xb::get_var("XNUMERO").s());
  // The message appears only for a new document whose claimed number differs from the one shown;
  // e.g. shown "00000012", claimed "00000013".
  if (state.is_new && shown.is_str() && taken != xb::alltrim_text(shown.s()))
    kit::msg_info("El documento se guardó con el número " + var_text("XTIPO") + " " + taken +
                      ", el siguiente del consecutivo.\nEl número " + xb::alltrim_text(shown.s()) +
                      " que se mostraba ya lo había tomado otro documento.",
                  "Atención.....");
  state.is_new = false;
  // The stored document becomes the one the next store replaces, with the stamp its lines got;
  // with no live lines the stamp stays empty.
  state.old = {var_text("XTIPO"), xb::get_var("XNUMERO").s(), transfer, {}, {}};
  if (!live.empty()) {
    dbf::AreaSelect in_buffer(W(), b.number());
    b.go_to(live.front());
    state.old.stamp_date = field_text(b, "FECHA");
    state.old.stamp_time = field_text(b, "HORA");
  }
  return true;
}

bool delete_pending_document(const MovementDocument& doc) {
  if (!ui::may_run(movement_option(doc.kind, doc.transfer))) return false;
  dbf::WorkArea& p = area(kMovementPendingAlias);
  dbf::AreaSelect here(W(), p.number());
  const char* routine = "DLGASTINV";
  const std::string name = xb::alltrim_text(doc.kind) + " " + xb::alltrim_text(doc.number);
  if (!runner::LOCKF()) {
    common::tell_in_use("El pendiente de inventarios está en uso en otra terminal: el documento " + name +
                        " no se eliminó.\nIntente de nuevo.");
    return false;
  }
  const accounting::SettleResult before = accounting::settle_save(p);
  accounting::tell_settled(before);
  if (before.what == accounting::Settled::Failed) {
    p.unlock_all();
    return false;
  }
  const std::vector<uint32_t> lines = document_records(p, doc);
  bool deleted = false;
  std::string why;
  try {
    // All or nothing, as a store with no new lines.
    accounting::write_voucher(p, nullptr, lines, nullptr, 0, movement_line_fields());
    deleted = true;
  } catch (const std::exception& e) {
    why = e.what();
    deleted = accounting::settle_after_failed_write(
        p, routine, "Falló una escritura al eliminar el documento:\n" + why + "\nEl documento se terminó de eliminar.");
  }
  p.unlock_all();
  if (!deleted) {
    common::report_failure(routine, "No se pudo eliminar el documento " + name + "; queda como estaba.\n" + why);
    return false;
  }
  // A production order's transfer takes its order with it; a failure there
  // is told and leaves the order, the transfer being gone.
  if (doc.transfer && xb::alltrim_text(doc.number).rfind("OP", 0) == 0)
    (void)delete_production_order(xb::padr_text(doc.number, 8));
  return true;
}

}  // namespace inventory
