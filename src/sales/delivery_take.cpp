/*
 * Lets an invoice bring in its customer's posted delivery notes with F8, and keeps the notes it
 * took locked until the dialog closes. REC_ALB finds the customer's free notes in the history,
 * opened or reused under the taken-notes alias on CLIENTE+NUMERO. It lists them in a temporary
 * pick table, and each chosen note is locked by take_delivery_note and recorded in g_taken. The
 * note's inventory lines are then copied into the invoice's work lines. Any note whose lines could
 * not all be copied loses its partial lines and its lock. At save time, invoice_on_taken_notes
 * builds the FACTURA changes for the taken notes whose lines remain, and for the notes a changed
 * invoice had marked. release_delivery_takes unlocks every note and closes the area. g_taken is
 * the state these calls share.
 */
#include "sales/delivery_take.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "accounting/balance_append.h"
#include "accounting/posting_picker.h"
#include "accounting/work_files.h"
#include "common/company_table.h"
#include "common/failure_report.h"
#include "common/field_reads.h"
#include "common/messages.h"
#include "common/variables.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "inventory/item_tables.h"
#include "kit/app.h"
#include "kit/focused_field.h"
#include "kit/msgbox.h"
#include "sales/delivery_tables.h"
#include "sales/invoice_dialog.h"
#include "sales/line_entry.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

using xb::Value;

constexpr const char* kTitle = "Atención.....";
// The list's work table: the posted notes' structure plus SEL and REGISTRO.
constexpr const char* kListName = "Tempo2.dbf";
// The pick table's alias, used as the prefix of the list columns.
constexpr const char* kListAlias = "TEMPO2";
// Alias of one period's inventory movements while a note's lines are read.
constexpr const char* kLinesAlias = "TRAINVALB";

dbf::WorkAreas& W() { return dbf::workareas(); }

// The notes held from F8 until the dialog closes (see the header).
std::vector<TakenNote> g_taken;

// Matches on the note number alone. Callers pass it trimmed, as it is stored.
bool held(const std::string& number) {
  return std::any_of(g_taken.begin(), g_taken.end(), [&](const TakenNote& t) { return t.number == number; });
}

std::string trimmed_field(dbf::WorkArea& a, const char* field) { return common::field_trimmed(a, field); }

// The posted notes as ALBA on CLIENTE+NUMERO: the area holding the locks
// when there is one, else opened.
dbf::WorkArea* history_area() {
  // Reusing the area keeps the locks this terminal already holds. Its order is switched to
  // CLIENTE+NUMERO, and a missing customer bag gives nullptr.
  if (dbf::WorkArea* a = W().area_with_alias(kTakenNotesAlias)) {
    if (!set_customer_order(*a)) return nullptr;
    return a;
  }
  // Opened on ZQTRALX2, the customer order that the walk over the customer's notes needs.
  if (!open_delivery_history(kTakenNotesAlias, "ZQTRALX2")) return nullptr;
  return W().area_with_alias(kTakenNotesAlias);
}

// The note's record holds the note still (a pack moves records).
bool is_note(dbf::WorkArea& a, uint32_t recno, const std::string& number) {
  // An out-of-range record number fails before moving the pointer. The number is compared trimmed
  // on both sides.
  if (recno < 1 || recno > a.record_count()) return false;
  a.go_to(recno);
  return !a.eof() && !a.deleted() && trimmed_field(a, "NUMERO") == xb::alltrim_text(number);
}

}  // namespace

// The list is built from the free notes' record numbers, in the order free_delivery_notes found
// them.
dbf::WorkArea& open_delivery_list(dbf::WorkArea& history, const std::vector<FreeNote>& notes) {
  std::vector<uint32_t> records;
  records.reserve(notes.size());
  for (const FreeNote& n : notes) records.push_back(n.recno);
  return accounting::open_pick_table(history, records, kListName, kListAlias);
}

void drop_delivery_list() { accounting::drop_pick_table(kListName, kListAlias); }

namespace {

struct Chosen {
  uint32_t recno = 0;
  std::string number;
};

// The rows ticked in the list (each key their STR(RECNO(),10)).
std::vector<Chosen> chosen_rows(dbf::WorkArea& list, const std::vector<std::string>& keys) {
  std::vector<Chosen> out;
  for (const std::string& key : keys) {
    const long row = std::atol(key.c_str());
    if (row < 1 || static_cast<uint32_t>(row) > list.record_count()) continue;
    list.go_to(static_cast<uint32_t>(row));
    // REGISTRO holds the history record the list row was made from. That record is what gets
    // locked.
    out.push_back({static_cast<uint32_t>(common::field_value(list, "REGISTRO").n()), trimmed_field(list, "NUMERO")});
  }
  return out;
}

// One note's lines of kind "FA" in its period's movements; nullopt when the
// movements cannot be read.
std::optional<std::vector<Row>> note_lines(const TakenNote& note) {
  // Each note's lines live in the movements of its own period. A missing movements file gives
  // nullopt.
  const std::string path = inventory::movements_path(note.period);
  if (!std::filesystem::exists(dbf::resolve_file(path, ".dbf"))) return std::nullopt;
  // The period's index bag is derived from the same catalogue name for every period.
  const std::string bag =
      accounting::period_file_of(common::company_table("ZQTRINX1", "ZQTRINX1.00"), note.period);
  if (!inventory::open_table(path, kLinesAlias, {bag}, {"TIPO+NUMERO"})) return std::nullopt;
  dbf::WorkArea& m = *W().area_with_alias(kLinesAlias);
  std::vector<Row> rows;
  // The seek key is the kind plus the number padded to 8. Note "123" gives "FA" followed by "123"
  // and five spaces.
  const std::string key = "FA" + xb::padr_text(note.number, 8);
  {
    dbf::AreaSelect here(W(), m.number());
    for (bool found = m.seek(Value::str(key), false); found && !m.eof(); m.skip(1)) {
      // The seek lands on the first match in TIPO+NUMERO order, so the first differing key ends
      // that note's lines.
      if (common::field_text(m, "TIPO") + common::field_text(m, "NUMERO") != key) break;
      auto f = [&](const char* name) { return common::field_value(m, name); };
      // Item, quantity, costs, price, tax, warehouse and stamps come from the movement. Customer,
      // kind, number and date come from the invoice being typed. NPEDIDO and ORDEN_PROD mark the
      // line's origin note, which drop_note_lines and notes_with_lines look for.
      rows.push_back({{"PROV_CLI", xb::get_var("XPROV_CLI")},
                      {"NO_PARTE", f("NO_PARTE")},
                      {"TIPO", xb::get_var("XTIPO")},
                      {"NUMERO", xb::get_var("XNUMERO")},
                      {"FECHA_TRA", xb::get_var("XEMISION")},
                      {"NPEDIDO", Value::str(kFromDeliveryNote)},
                      {"ORDEN_PROD", Value::str(xb::padr_text(note.number, 8))},
                      {"DESC", Value::num(0)},
                      {"CANTIDAD", f("CANTIDAD")},
                      {"COSTO_TOT", f("COSTO_TOT")},
                      {"PRECI_TOT", f("PRECI_TOT")},
                      {"BULTOS", f("BULTOS")},
                      {"MARCA", Value::logical(false)},
                      {"IVA", f("IVA")},
                      {"CONSUMO", Value::num(0)},
                      {"CANT_PEDID", Value::num(99999.99, 12, 2)},
                      {"FECHA", f("FECHA")},
                      {"HORA", f("HORA")},
                      {"BODEGA", f("BODEGA")},
                      {"GRUPFAM", f("GRUPFAM")}});
    }
  }
  // Closed after each note, so the next note opens its own period.
  W().close(m.number());
  return rows;
}

// Stops at the first line that cannot be written and returns false. Lines already written stay
// until drop_note_lines removes them.
bool append_lines(const std::vector<Row>& rows) {
  dbf::WorkArea* b = work_lines();
  if (!b) return false;
  for (const Row& r : rows)
    if (!write_work_line(
            *b, 0,
            [&](dbf::WorkArea& w) {
              for (const FieldValue& f : r) (void)common::put_field(w, f.name.c_str(), f.value);
            },
            "REC_ALB", "las líneas de la remisión"))
      return false;
  return true;
}

// The lines a note brought, when it could not bring them all.
void drop_note_lines(const std::string& number) {
  // Does nothing when the work table is not open.
  dbf::WorkArea* b = work_lines();
  if (!b) return;
  dbf::AreaSelect here(W(), b->number());
  const int order = b->order();
  // Walked in record order so every record is visited whatever index is active. The previous order
  // is restored afterwards.
  b->set_order(0);
  for (b->go_top(); !b->eof(); b->skip(1))
    if (!b->deleted() && common::field_trimmed(*b, "NPEDIDO") == kFromDeliveryNote &&
        common::field_trimmed(*b, "ORDEN_PROD") == xb::alltrim_text(number))
      b->delete_record();
  b->commit();
  b->set_order(order);
}

// The lock is dropped only when the area is still open. The entry is removed by record number
// either way.
void give_back(const TakenNote& note) {
  if (dbf::WorkArea* a = W().area_with_alias(kTakenNotesAlias)) a->unlock_record(note.recno);
  g_taken.erase(std::remove_if(g_taken.begin(), g_taken.end(),
                               [&](const TakenNote& t) { return t.recno == note.recno; }),
                g_taken.end());
}

std::string note_name(const std::string& number) { return "La Remisión " + xb::alltrim_text(number); }

}  // namespace

// Finds the index whose bag is the same file as ZQTRALX2 resolved with .cdx. A filesystem error
// counts as no match, and false means no such index was attached.
bool set_customer_order(dbf::WorkArea& history) {
  const std::string bag = dbf::resolve_file(delivery_history_bag("ZQTRALX2"), ".cdx");
  std::error_code ec;
  for (int i = 1; i <= history.order_count(); ++i)
    if (std::filesystem::equivalent(history.order_bag(i), bag, ec)) return history.set_order(i);
  return false;
}

// Expects the history on the customer order. The customer is padded to 5 to match the
// CLIENTE+NUMERO key, and the walk stops at the first record of another customer.
std::vector<FreeNote> free_delivery_notes(dbf::WorkArea& history, const std::string& customer) {
  std::vector<FreeNote> out;
  const std::string key = xb::padr_text(customer, 5);
  dbf::AreaSelect here(W(), history.number());
  for (bool found = history.seek(Value::str(key), false); found && !history.eof(); history.skip(1)) {
    if (common::field_text(history, "CLIENTE") != key) break;
    // Notes already invoiced, annulled, or held by this terminal are left out.
    if (!trimmed_field(history, "FACTURA").empty() || common::field_flag(history, "ANUL")) continue;
    const std::string number = trimmed_field(history, "NUMERO");
    if (held(number)) continue;
    out.push_back({history.recno(), common::field_text(history, "TIPO"), number, common::field_text(history, "ALBPER"),
                   common::field_value(history, "EMISION").d()});
  }
  return out;
}

// Checks in order: already held by this terminal counts as Taken again; an invalid record is
// Missing; a failed lock is HeldElsewhere. On Taken the record stays locked.
TakeResult take_delivery_note(dbf::WorkArea& history, uint32_t recno, const std::string& number) {
  dbf::AreaSelect here(W(), history.number());
  if (held(xb::alltrim_text(number))) return TakeResult::Taken;
  if (!is_note(history, recno, number)) return TakeResult::Missing;
  if (!history.lock_record(recno)) return TakeResult::HeldElsewhere;
  // Read again under the lock: another terminal may have invoiced it.
  if (!is_note(history, recno, number)) {
    history.unlock_record(recno);
    return TakeResult::Missing;
  }
  if (!trimmed_field(history, "FACTURA").empty() || common::field_flag(history, "ANUL")) {
    history.unlock_record(recno);
    return TakeResult::Invoiced;
  }
  // The period comes from the record's ALBPER, read under the lock. note_lines uses it to open the
  // right movements.
  g_taken.push_back({recno, xb::alltrim_text(number), common::field_text(history, "ALBPER")});
  return TakeResult::Taken;
}

const std::vector<TakenNote>& taken_delivery_notes() { return g_taken; }

// All locks are dropped before the area closes. g_taken is cleared even when the area was not
// open.
void release_delivery_takes() {
  if (const int n = W().find_alias(kTakenNotesAlias)) {
    dbf::WorkArea& a = *W().area(n);
    for (const TakenNote& t : g_taken) a.unlock_record(t.recno);
    W().close(n);
  }
  g_taken.clear();
}

std::vector<TakenNote> copy_delivery_lines(const std::vector<TakenNote>& notes) {
  std::vector<TakenNote> ordered = notes;
  // The sort is stable on the period text, so notes of one period keep their chosen order.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const TakenNote& a, const TakenNote& b) { return a.period < b.period; });
  std::vector<TakenNote> failed;
  const int previous = W().selected();
  for (const TakenNote& n : ordered) {
    const auto rows = note_lines(n);
    if (!rows || !append_lines(*rows)) failed.push_back(n);
  }
  // Restores the selection that the per-note opens and closes changed.
  W().select(previous);
  return failed;
}

// The notes whose lines are in the work table still: an annulment empties
// it, and a note without its lines there is not the invoice's.
std::set<std::string> notes_with_lines() {
  // An empty set when the work table is not open. The record pointer is put back after the walk.
  std::set<std::string> out;
  dbf::WorkArea* b = work_lines();
  if (!b) return out;
  dbf::AreaSelect here(W(), b->number());
  const uint32_t at = b->recno();
  for (b->go_top(); !b->eof(); b->skip(1))
    if (!b->deleted() && common::field_trimmed(*b, "NPEDIDO") == kFromDeliveryNote)
      out.insert(common::field_trimmed(*b, "ORDEN_PROD"));
  b->go_to(at);
  return out;
}

NotesWrite invoice_on_taken_notes(const std::string& invoice, const std::string& previous,
                                  const std::string& previous_customer) {
  NotesWrite out;
  // Only taken notes whose lines are still in the work table get the invoice number.
  const std::set<std::string> brought = notes_with_lines();
  std::vector<TakenNote> marked;
  for (const TakenNote& n : g_taken)
    if (brought.count(n.number)) marked.push_back(n);
  const std::string before = xb::alltrim_text(previous);
  // Nothing to write when nothing is marked and there is no earlier invoice number to move or
  // free.
  if (marked.empty() && before.empty()) return out;
  dbf::WorkArea* a = W().area_with_alias(kTakenNotesAlias);
  if (!a && (!open_delivery_history(kTakenNotesAlias, "ZQTRALX2") || !(a = W().area_with_alias(kTakenNotesAlias)))) {
    // Without posted notes a changed invoice has none to move or free.
    if (marked.empty()) return out;
    out.why = "No se pudieron abrir las remisiones tomadas.";
    return out;
  }
  TableWrite t;
  t.area = a;
  t.key_field = "NUMERO";
  t.key = invoice;
  dbf::AreaSelect here(W(), a->number());
  for (const TakenNote& n : marked) {
    // The lock may have gone (a table closed under the dialog): taken again,
    // the note must still be free.
    if (!is_note(*a, n.recno, n.number) || !a->lock_record(n.recno) || !is_note(*a, n.recno, n.number) ||
        !trimmed_field(*a, "FACTURA").empty()) {
      out.why = note_name(n.number) + " fue tomada en otra terminal; retire sus líneas o abandone la factura.";
      return out;
    }
    // A FACTURA change for this record, from blank to the invoice number padded to 8.
    t.sets.push_back({n.recno, "FACTURA", "", xb::padr_text(invoice, 8)});
  }
  // A changed invoice: the notes it had marked follow its number when
  // their lines stay, and are freed when they went (annulled, removed).
  // Locked here until the dialog closes the area, as the taken ones.
  if (!before.empty() && set_customer_order(*a)) {
    // The customer the invoice was stored for: a changed customer must not
    // leave the first one's notes marked with a number it no longer has.
    const std::string customer =
        xb::padr_text(xb::alltrim_text(previous_customer).empty() ? xb::var_text("XPROV_CLI") : previous_customer, 5);
    std::vector<std::pair<uint32_t, std::string>> had;
    for (bool found = a->seek(Value::str(customer), false); found && !a->eof(); a->skip(1)) {
      if (common::field_text(*a, "CLIENTE") != customer) break;
      // Collects the customer's notes that carry the earlier invoice number.
      if (trimmed_field(*a, "FACTURA") == before) had.emplace_back(a->recno(), trimmed_field(*a, "NUMERO"));
    }
    // moved is true when the invoice number itself changed.
    const bool moved = xb::alltrim_text(invoice) != before;
    for (const auto& [recno, note] : had) {
      const bool keeps = brought.count(note) > 0;
      // A kept note under an unchanged number is already right. For example, earlier "100" and now
      // "100": a note with lines is skipped, and a note without lines goes from "100" to blank. If
      // the number is now "101", a note with lines goes from "100" to "101".
      if (keeps && !moved) continue;
      // The lock stays taken until the dialog closes the area. A note that moved on meanwhile
      // stops the write.
      if (!a->lock_record(recno) || !is_note(*a, recno, note) || trimmed_field(*a, "FACTURA") != before) {
        out.why = note_name(note) + " está en uso en otra terminal; intente grabar de nuevo.";
        return out;
      }
      t.sets.push_back({recno, "FACTURA", xb::padr_text(before, 8), keeps ? xb::padr_text(invoice, 8) : ""});
    }
  }
  // An empty write set gives no write at all.
  if (t.sets.empty()) return out;
  out.write = std::move(t);
  return out;
}

bool REC_ALB() {
  // F8 belongs to the item field of a line being added.
  if (xb::upper_text(kit::focused_field().var) != "XNO_PARTE" || xb::var_number("MENUH") == 2) {
    kit::beep();
    return false;
  }
  const std::string customer = xb::var_text("XPROV_CLI");
  if (xb::alltrim_text(customer).empty()) {
    kit::beep();
    return false;
  }
  const int previous = W().selected();
  dbf::WorkArea* history = history_area();
  if (!history) {
    W().select(previous);
    return false;
  }
  const std::vector<FreeNote> notes = free_delivery_notes(*history, customer);
  if (notes.empty()) {
    W().select(previous);
    kit::msg_alert(customer + " no tiene Remisiones asignadas.", kTitle);
    return false;
  }
  std::vector<Chosen> chosen;
  try {
    // A table error while building or showing the list is reported and leaves nothing chosen. The
    // list is dropped on both paths.
    dbf::WorkArea* list = &open_delivery_list(*history, notes);
    auto column = [](const char* heading, const char* field, int width) {
      return Value::array({Value::str(heading), Value::str(std::string(kListAlias) + "->" + field), Value(),
                           Value::str(""), Value::num(width)});
    };
    const Value columns =
        Value::array({column("Tp", "TIPO", 4), column("Número", "NUMERO", 12), column("Fecha", "EMISION", 10)});
    const accounting::PickerAnswer answer =
        accounting::SELEDOCUM1("Remisiones pendientes de  " + customer, columns);
    // Only a confirmed answer takes anything.
    if (answer.confirmed) chosen = chosen_rows(*list, answer.keys);
  } catch (const dbf::DbfError& e) {
    common::report_failure("REC_ALB", std::string("No se pudo preparar la lista de remisiones: ") + e.what());
  }
  drop_delivery_list();
  std::vector<TakenNote> taken;
  for (const Chosen& c : chosen) {
    switch (take_delivery_note(*history, c.recno, c.number)) {
      case TakeResult::Taken:
        // The period is left empty here. It is filled from g_taken below.
        taken.push_back({c.recno, c.number, {}});
        break;
      case TakeResult::Missing:
        kit::msg_alert("Remisíón de Mercancia no encontrada", kTitle);
        break;
      case TakeResult::HeldElsewhere:
        kit::msg_alert(note_name(c.number) + " está tomada en otra terminal.", kTitle);
        break;
      case TakeResult::Invoiced:
        kit::msg_alert(note_name(c.number) + " ya fue tomada por otra factura.", kTitle);
        break;
    }
  }
  // Each taken entry is replaced by its g_taken entry, which carries the period note_lines needs.
  for (TakenNote& t : taken)
    for (const TakenNote& h : g_taken)
      if (h.recno == t.recno) t = h;
  if (!taken.empty()) {
    common::StatusText status("Incluyendo Rem. de Mercanc. ...");
    // A note whose lines failed loses its partial lines, then its lock, then is told.
    for (const TakenNote& n : copy_delivery_lines(taken)) {
      drop_note_lines(n.number);
      give_back(n);
      kit::msg_alert(note_name(n.number) + ": no se pudieron leer sus líneas del período " + n.period +
                         "; no se incluyó.",
                     kTitle);
    }
  }
  W().select(previous);
  // True when any note chosen this time is still held after failures were given back.
  const bool any = std::any_of(taken.begin(), taken.end(), [](const TakenNote& t) { return held(t.number); });
  if (any) {
    // HUBO_ALB records that notes were brought in, and the dialog's lines are redrawn.
    common::assign_or_publish("HUBO_ALB", Value::logical(true));
    refresh_document_lines();
  }
  return any;
}

void register_delivery_take_functions() {
  xb::register_functions({
      {"REC_ALB", [](xb::Args&) { return Value::logical(REC_ALB()); }},
  });
}

}  // namespace sales
