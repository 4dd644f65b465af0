#include "inventory/recalculation.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "common/company_table.h"
#include "common/container_members.h"
#include "common/core_tables.h"
#include "common/failure_report.h"
#include "common/messages.h"
#include "common/variables.h"
#include "dbf/engine_error.h"
#include "dbf/os_file.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "inventory/archive.h"
#include "inventory/archive_document.h"
#include "inventory/balance_record.h"
#include "inventory/cost_engine.h"
#include "inventory/item_tables.h"
#include "inventory/movement_file.h"
#include "inventory/whole_files.h"
#include "runner/net.h"
#include "ui/boxes.h"
#include "ui/option_rights.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace inventory {

namespace {

using xb::Value;

dbf::WorkAreas& W() { return dbf::workareas(); }

double qty(double v) { return xb::round_decimal(v, kQuantityDecimals); }

// One period the run walks: its movement lines and its balance records.
struct Period {
  std::string nn;
  MovementFile movements;
  std::unique_ptr<dbf::Table> balances;  // held alone until replaced
  // The items' ranges in `movements.walk`, by item code.
  std::unordered_map<std::string, std::pair<size_t, size_t>> items;
  std::vector<ItemBalance> figures;  // record n - 1: the item at master record n
  std::vector<ItemBalance> opening;  // the figures the period opened with
  std::string marks;                 // each record's deletion mark
};

// The item master as the walk seeks it: record number and VAT class of each
// live code (the first record of a code, as ZQDFINX1 finds it).
struct Master {
  struct Item {
    uint32_t record = 0;
    std::string vat;
  };
  std::unordered_map<std::string, Item> items;
  const Item* find(const std::string& code) const {
    const auto it = items.find(item_key(code));
    return it == items.end() ? nullptr : &it->second;
  }
};

Master read_master() {
  Master m;
  auto t = dbf::Table::open(dbf::resolve_file(item_master_path(), ".dbf"), true, true);
  const dbf::Header& h = t->header();
  std::string image;
  for (uint32_t r = 1, n = t->refresh_count(); r <= n; ++r) {
    if (!t->read_record(r, image) || image[0] == '*') continue;
    const std::string code = item_key(dbf::field_text(h, image.data(), "NO_PARTE"));
    if (m.items.count(code)) continue;
    m.items[code] = {r, xb::upper_text(xb::alltrim_text(dbf::field_text(h, image.data(), "IVA")))};
  }
  return m;
}

// The unit cost of the delivery note an invoice line was made from: the
// note's header found in ZQTRAALB by "FA" + the line's ORDEN_PROD through a
// work order of this terminal ("zqTralx9.ntx", built at the start of the
// run and erased at its end), then the note's line of the same item,
// quantity and warehouse in the movement file of the note's period.
class DeliveryNotes {
 public:
  explicit DeliveryNotes(const std::vector<Period>& periods) : periods_(periods) {
    const std::string path = dbf::resolve_file(delivery_headers_path(), ".dbf");
    if (!std::filesystem::exists(path)) return;
    order_ = xb::resolve_path(xb::alltrim_text(xb::get_var("G_CAMINO").s()) + xb::var_text("USER") + "zqTralx9.ntx");
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(order_).parent_path(), ec);
    const int previous = W().selected();
    W().select(0);
    dbf::OpenOptions o;
    o.new_area = true;
    o.read_only = true;
    area_ = &W().open(path, "TraAlb", o);
    area_->order_create(order_, "", "TIPO+NUMERO", "", false);
    W().select(previous);
  }
  ~DeliveryNotes() {
    if (area_) W().close(area_->number());
    if (!order_.empty()) std::filesystem::remove(order_);
  }
  DeliveryNotes(const DeliveryNotes&) = delete;
  DeliveryNotes& operator=(const DeliveryNotes&) = delete;

  // nullopt when the note's header is not there.
  std::optional<double> unit_cost(const Movement& line) {
    if (!area_) return std::nullopt;
    dbf::AreaSelect here(W(), area_->number());
    if (!area_->seek(Value::str("FA" + xb::padr_text(line.orden_prod, 8)), false)) return std::nullopt;
    const std::string period = xb::alltrim_text(common::field_value(*area_, "ALBPER").s());
    const std::string number = xb::alltrim_text(common::field_value(*area_, "NUMERO").s());
    const Movement* note = find_note_line(period, number, line);
    return note ? xb::round_decimal(DIV_ZERO(note->cost, note->quantity), kUnitCostDecimals) : 0.0;
  }

 private:
  const Movement* find_note_line(const std::string& period, const std::string& number, const Movement& line) {
    auto matches = [&](const Movement& m) {
      return m.kind == "FA" && m.number == number && m.item == line.item && qty(m.quantity) == qty(line.quantity) &&
             m.warehouse == line.warehouse;
    };
    for (const Period& p : periods_)
      if (p.nn == period) {
        for (const Movement& m : p.movements.lines)
          if (matches(m)) return &m;
        return nullptr;
      }
    // A period the run does not walk: read once.
    auto& lines = others_[period];
    if (!lines) {
      lines = std::make_unique<MovementFile>();
      const std::string path = dbf::resolve_file(movements_path(period), ".dbf");
      if (std::filesystem::exists(path)) lines->load(path, true);
    }
    for (const Movement& m : lines->lines)
      if (matches(m)) return &m;
    return nullptr;
  }

  const std::vector<Period>& periods_;
  std::string order_;
  dbf::WorkArea* area_ = nullptr;
  std::unordered_map<std::string, std::unique_ptr<MovementFile>> others_;
};

bool contains_pr(const std::string& s) { return s.find("PR") != std::string::npos; }

// The value of a final production: the exit lines of its document that
// follow its entry in file order, while the number stays the same and
// "PR" stays in PROD_FIN (and, for PRO_TRANC2, the finished item
// NO_ITM_PRD stays the entry's), each at its cost, or at its standard cost
// CSTI_PRD when its cost is 0 and that is above 0.
double production_value(const std::vector<Movement>& file_order, size_t entry, bool same_finished_item) {
  const Movement& e = file_order[entry];
  double value = 0;
  for (size_t i = entry + 1; i < file_order.size(); ++i) {
    const Movement& m = file_order[i];
    if (m.number != e.number || !contains_pr(m.prod_fin)) break;
    if (same_finished_item && m.no_itm_prd != e.no_itm_prd) break;
    if (!is_recalculated_exit(m.kind)) continue;
    value += m.cost == 0 && m.csti_prd > 0 ? m.csti_prd : m.cost;
  }
  return value;
}

}  // namespace

// What one line needs besides itself and its balance.
struct LineContext {
  std::string item_vat;                              // the master's VAT class
  std::function<std::vector<Movement*>()> later;     // the item's later lines, this period's then the next ones'
  std::function<std::optional<double>(const Movement&)> note_cost;
  std::function<double(bool same_finished_item)> production;  // the line's production value
};

// PRO_TRANC (and PRO_TRANC2 for a final-production entry): recalculates
// line `m` against the balance `b`; `valued` is XPROART, the item's value
// was not negative at its start and every shortage so far found cover.
// True when the line had a production entry's value.
bool recalculate_line(Movement& m, ItemBalance& b, bool& valued, const LineContext& ctx) {
  if (xb::alltrim_text(m.iva).empty() && !ctx.item_vat.empty()) {
    m.iva = ctx.item_vat;
    m.iva_changed = true;
  }
  CostLine l;
  l.kind = m.kind;
  l.quantity = m.quantity;
  l.cost = m.cost;
  l.price = m.price;
  l.bultos = m.bultos;
  l.transfer = m.transfer;
  l.supplied = m.supplied;
  bool production = false;
  if (is_recalculated_entry(m.kind) && m.transfer && contains_pr(m.prod_fin)) {
    production = true;
    l.production_value = ctx.production(m.kind == "EN");
  }
  if (is_recalculated_exit(m.kind)) {
    l.from_delivery_note = m.bultos != 0 && m.npedido.find("REMISION") != std::string::npos;
    if (l.from_delivery_note) l.note_unit_cost = ctx.note_cost(m);
    const double available = qty(b.stock() + (l.from_delivery_note ? m.quantity : 0));
    if (qty(m.quantity) > available) {
      std::vector<Movement*> later = ctx.later();
      std::vector<LaterEntry> entries;
      std::vector<Movement*> from;
      for (Movement* e : later)
        if (is_recalculated_entry(e->kind) || (e->kind == "AJ" && e->quantity > 0)) {
          entries.push_back({e->quantity, e->cost, e->used, e->spent});
          from.push_back(e);
        }
      l.cover = cover_shortage(available, b.costo_act, qty(m.quantity - available), entries, valued);
      for (size_t i = 0; i < from.size(); ++i) {
        from[i]->used = entries[i].used;
        from[i]->spent = entries[i].spent;
      }
      if (!l.cover->valued) valued = false;
    }
  }
  const CostResult r = apply_cost_line(CostWriter::Recalculation, b, l);
  if (!r.within_limits)
    throw dbf::DbfError("El saldo de " + xb::rtrim_text(m.item) + " pasaría la capacidad de sus campos");
  if (xb::round_decimal(r.line_cost, kValueDecimals) != xb::round_decimal(m.cost, kValueDecimals)) {
    m.cost = xb::round_decimal(r.line_cost, kValueDecimals);
    m.cost_changed = true;
  }
  return production;
}

namespace {

// The order history's lines of period `nn`: for "00" those dated before
// the fiscal year's start, else those of month NN of its year.
bool in_period_of_history(int32_t day, const std::string& nn) {
  const Value start = xb::get_var("G_FECHAINI");
  int sy = 0, sm = 0, sd = 0;
  xb::day_to_ymd(start.is_date() && start.d() ? start.d() : xb::today(), sy, sm, sd);
  int y = 0, mo = 0, d = 0;
  if (day) xb::day_to_ymd(day, y, mo, d);
  if (nn == "00") return day != 0 && y < sy;
  return day != 0 && mo == std::atoi(nn.c_str()) && y == sy;
}

class Recalculation {
 public:
  RecalcRun run() {
    RecalcRun out;
    const std::string first = xb::var_text("G_PERIODO"), last = xb::var_text("G_ULTINV");
    for (const std::string& nn : periods_between(first.empty() ? "01" : first, last.empty() ? first : last)) {
      const std::string moves = dbf::resolve_file(movements_path(nn), ".dbf");
      const std::string balances = dbf::resolve_file(balances_path(nn), ".dbf");
      const std::string bag = dbf::resolve_file(movements_bag_path("ZQTRINX2", nn), ".cdx");
      if (!std::filesystem::exists(moves) || !std::filesystem::exists(balances) || !std::filesystem::exists(bag))
        continue;
      periods_.emplace_back();
      periods_.back().nn = nn;
    }
    if (periods_.empty()) {
      out.done = true;
      return out;
    }
    if (!hold_files()) return out;
    master_ = read_master();
    for (Period& p : periods_) index_items(p);
    // Marks a run cut short might have left are no marks of this one.
    for (Period& p : periods_) p.movements.clear_marks_on_disk();
    DeliveryNotes notes(periods_);
    notes_ = &notes;
    common::StatusText status("Recalculando costos Período : " + periods_.front().nn);
    for (size_t i = 0; i < periods_.size(); ++i) {
      status.set("Recalculando costos Período : " + periods_[i].nn);
      open_period(i);
      walk(i);
      walk_order_history(i);
      periods_[i].movements.write_changes();
      if (history_) history_->write_changes();
      replace_balances(i);
    }
    out.done = true;
    out.production_met = production_met_;
    out.unplaced = unplaced_;
    return out;
  }

 private:
  // Every file the run writes, held alone; false after telling the user.
  bool hold_files() {
    auto in_use = [](const std::string& path) {
      const Value lock = xb::get_var("LOCK");
      if (lock.is_block()) {
        xb::Args none;
        lock.b()->call(none);
      }
      common::tell_in_use("El archivo " + path +
                          " está en uso en otra terminal: no se recalcularon los costos.\nSalga de las opciones de "
                          "inventario en las otras terminales e intente de nuevo.");
    };
    for (Period& p : periods_) {
      const std::string moves = dbf::resolve_file(movements_path(p.nn), ".dbf");
      const std::string balances = dbf::resolve_file(balances_path(p.nn), ".dbf");
      HeldFile m = hold_alone(moves);
      if (m.in_use) return in_use(moves), false;
      p.movements.table = std::move(m.table);
      HeldFile b = hold_alone(balances);
      if (b.in_use) return in_use(balances), false;
      p.balances = std::move(b.table);
    }
    const std::string history = dbf::resolve_file(order_history_path(), ".dbf");
    if (std::filesystem::exists(history)) {
      HeldFile h = hold_alone(history);
      if (h.in_use) return in_use(history), false;
      history_ = std::make_unique<MovementFile>();
      history_->table = std::move(h.table);
      history_->load_held();
    }
    for (Period& p : periods_) p.movements.load_held();
    return true;
  }

  void index_items(Period& p) {
    const auto& walk = p.movements.walk;
    for (size_t i = 0; i < walk.size();) {
      const std::string& item = p.movements.lines[walk[i]].item;
      size_t j = i;
      while (j < walk.size() && p.movements.lines[walk[j]].item == item) ++j;
      p.items[item] = {i, j};
      i = j;
    }
  }

  // The balances period `i` starts from: the previous period's closing
  // figures (the period walked before it, or its file), record for record
  // with its deletion marks, as its opening and its running figures; a
  // period with no previous file, and records past the previous file's,
  // start from their own opening.
  void open_period(size_t i) {
    Period& p = periods_[i];
    const uint32_t own = p.balances->refresh_count();
    std::vector<ItemBalance> previous;
    std::string previous_marks;
    if (i > 0) {
      previous = periods_[i - 1].figures;
      previous_marks = periods_[i - 1].marks;
    } else if (p.nn != "00") {
      char before[16];
      std::snprintf(before, sizeof before, "%02d", std::atoi(p.nn.c_str()) - 1);
      const std::string path = dbf::resolve_file(balances_path(before), ".dbf");
      if (std::filesystem::exists(path)) {
        auto t = dbf::Table::open(path, true, true);
        std::string image;
        for (uint32_t r = 1, n = t->refresh_count(); r <= n && t->read_record(r, image); ++r) {
          previous.push_back(image_balance(*t, image));
          previous_marks += image[0];
        }
      }
    }
    const size_t count = std::max<size_t>(own, previous.size());
    p.figures.assign(count, ItemBalance{});
    p.marks.assign(count, ' ');
    std::string image;
    for (uint32_t r = 1; r <= count; ++r) {
      ItemBalance& x = p.figures[r - 1];
      const bool read = r <= own && p.balances->read_record(r, image);
      if (r <= previous.size()) {
        x = previous[r - 1];
        p.marks[r - 1] = previous_marks[r - 1];
      } else if (read) {
        x = image_opening(*p.balances, image);
        x.ult_costo = image_balance(*p.balances, image).ult_costo;
        p.marks[r - 1] = image[0];
      }
    }
    p.opening = p.figures;
  }

  void walk(size_t i) {
    Period& p = periods_[i];
    auto& lines = p.movements.lines;
    const auto& order = p.movements.walk;
    for (const auto& [item, range] : sorted_ranges(p)) {
      const Master::Item* master = master_.find(item);
      if (!master || master->record > p.figures.size()) {
        unplaced_ += range.second - range.first;
        continue;
      }
      ItemBalance& b = p.figures[master->record - 1];
      bool valued = b.costo_act >= 0;
      for (size_t w = range.first; w < range.second; ++w) {
        const size_t at = order[w];
        LineContext ctx;
        ctx.item_vat = master->vat;
        ctx.later = [&, i, w, item]() {
          std::vector<Movement*> out;
          for (size_t k = w + 1; k < range.second; ++k) out.push_back(&lines[order[k]]);
          for (size_t j = i + 1; j < periods_.size(); ++j) {
            Period& q = periods_[j];
            const auto it = q.items.find(item);
            if (it == q.items.end()) continue;
            for (size_t k = it->second.first; k < it->second.second; ++k)
              out.push_back(&q.movements.lines[q.movements.walk[k]]);
          }
          return out;
        };
        ctx.note_cost = [this](const Movement& m) { return notes_->unit_cost(m); };
        ctx.production = [&, at](bool same_finished_item) { return production_value(lines, at, same_finished_item); };
        if (recalculate_line(lines[at], b, valued, ctx) && lines[at].kind == "EN") production_met_ = true;
      }
    }
  }

  // The item ranges in item order.
  static std::vector<std::pair<std::string, std::pair<size_t, size_t>>> sorted_ranges(const Period& p) {
    std::vector<std::pair<std::string, std::pair<size_t, size_t>>> out(p.items.begin(), p.items.end());
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second.first < b.second.first; });
    return out;
  }

  void walk_order_history(size_t i) {
    if (!history_) return;
    Period& p = periods_[i];
    std::vector<size_t> lines;
    for (size_t k : history_->walk)
      if (in_period_of_history(history_->lines[k].date, p.nn)) lines.push_back(k);
    for (size_t k : lines) {
      Movement& m = history_->lines[k];
      const Master::Item* master = master_.find(m.item);
      if (!master || master->record > p.figures.size()) continue;
      bool valued = true;
      LineContext ctx;
      ctx.item_vat = master->vat;
      ctx.later = [] { return std::vector<Movement*>(); };
      ctx.note_cost = [](const Movement&) { return std::optional<double>(); };
      ctx.production = [](bool) { return 0.0; };
      recalculate_line(m, p.figures[master->record - 1], valued, ctx);
    }
  }

  // The period's balance file, built whole beside it and renamed into
  // place. Its bag (keyed on the record number, for live records) is
  // erased first: the next opener builds it again over the new file.
  void replace_balances(size_t i) {
    Period& p = periods_[i];
    WholeFileCopy copy(*p.balances);
    std::string image;
    const uint32_t own = p.balances->refresh_count();
    for (uint32_t r = 1; r <= p.figures.size(); ++r) {
      if (r > own || !p.balances->read_record(r, image)) image = p.balances->blank_record();
      image[0] = p.marks[r - 1];
      put_image_opening(*p.balances, image, p.opening[r - 1]);
      put_image_balance(*p.balances, image, p.figures[r - 1]);
      copy.write_record(r, image);
    }
    copy.put_in_place({dbf::resolve_file(balances_bag_path(p.nn), ".cdx")});
    p.balances.reset();
  }

  std::vector<Period> periods_;
  std::unique_ptr<MovementFile> history_;
  Master master_;
  DeliveryNotes* notes_ = nullptr;
  bool production_met_ = false;
  size_t unplaced_ = 0;
};

}  // namespace

RecalcRun recalculate_costs() {
  RecalcRun out;
  if (!settle_dead_archive()) return out;
  W().close_all();
  auto box = ui::MIMENSAJ("Recalculando Costos. Por favor espere.....");
  const auto failed = [&](const std::string& why) {
    if (box) box->close();
    common::report_failure("RECALCOS", "No se terminó el recálculo de costos: " + why + "\nEjecútelo de nuevo.");
    out = RecalcRun();
  };
  try {
    out = Recalculation().run();
  } catch (const dbf::DbfError& e) {
    failed(e.what());
  } catch (const std::filesystem::filesystem_error& e) {
    failed(e.what());
  }
  if (box) box->close();
  common::ZQABRE();
  return out;
}

namespace {

// ZQINV62 and ZQGES62, each under its own right.
void recalculation_option(const char* routine) {
  if (!ui::may_run(routine)) return;
  if (perpetual_company()) return;
  common::ZQDECIS("¿ Desea recalcular costos ?", false);
  if (xb::var_text("CONFORME") != "S") return;
  RecalcRun r = recalculate_costs();
  // A final production met before its components were recalculated takes
  // their new costs in a second run.
  if (r.done && r.production_met) r = recalculate_costs();
  common::set_container_member("OAP1", "lReclCsPrd", Value::logical(false));
  if (r.done && r.unplaced)
    kit::msg_alert("Se recalcularon los costos, pero " + std::to_string(r.unplaced) +
                       " movimientos son de artículos que no están en el maestro o no tienen registro de saldos.\n"
                       "Ejecute la reparación del inventario.",
                   "Atención.....");
  const std::string idle = xb::var_text("MEN1");
  common::ZQMENSAJ(idle.empty() ? common::kIdleText : idle);
}

// The work areas the by-name routines work on, as the walk leaves them:
// TRAINV on the line, DAAINV on its item's balance record.
dbf::WorkArea& area(const char* alias) {
  const int n = W().find_alias(alias);
  if (!n) xb::throw_error(xb::EG_NOALIAS, std::string("Alias no definido: ") + alias, alias);
  return *W().area(n);
}

std::string image_of(dbf::WorkArea& w, uint32_t recno) {
  w.flush_record();
  std::string image;
  if (!w.table().read_record(recno, image)) throw dbf::DbfError("Registro ilegible en " + w.table().path());
  return image;
}

// Writes `m`'s cost, class and marks into its record of `w`, under its lock.
void store_line(dbf::WorkArea& w, const Movement& m) {
  dbf::AreaSelect here(W(), w.number());
  const uint32_t at = w.recno();
  w.go_to(m.recno);
  if (w.table().shared()) runner::lock_record_waiting(w, m.recno);
  common::put_field(w, "COSTO_TOT", Value::num(xb::round_decimal(m.cost, kValueDecimals), -1, kValueDecimals));
  common::put_field(w, "IVA", Value::str(m.iva));
  common::put_field(w, "CANT_PROC", Value::num(m.used, -1, 2));
  common::put_field(w, "PROCESADO", Value::str(m.spent ? "*" : ""));
  w.flush_record();
  if (w.table().shared()) w.unlock_record(m.recno);
  w.go_to(at);
}

void store_balance(dbf::WorkArea& b, const ItemBalance& x) {
  if (b.table().shared()) runner::lock_record_waiting(b, b.recno());
  write_balance(b, x);
  if (b.table().shared()) b.unlock_record(b.recno());
}

// The later lines of the current line's item for the look-ahead: TRAINV's
// from the next one in its order, then the following periods' files.
struct LaterLines {
  std::vector<Movement> here;                  // records of TRAINV
  std::vector<std::pair<std::string, std::vector<Movement>>> files;  // path, its lines
};

LaterLines later_lines(dbf::WorkArea& t, const std::string& item) {
  LaterLines out;
  {
    dbf::AreaSelect here(W(), t.number());
    const uint32_t at = t.recno();
    for (t.skip(1); !t.eof(); t.skip(1)) {
      const Movement m = movement_of(t.table(), image_of(t, t.recno()), t.recno());
      if (m.item != item) break;
      out.here.push_back(m);
    }
    t.go_to(at);
  }
  const std::string from = xb::var_text("G_PERIODO"), last = xb::var_text("G_ULTINV");
  for (const std::string& nn : periods_between(std::to_string(std::atoi(from.c_str()) + 1), last)) {
    const std::string path = dbf::resolve_file(movements_path(nn), ".dbf");
    if (!std::filesystem::exists(path)) continue;
    MovementFile f;
    f.load(path, true);
    std::vector<Movement> lines;
    for (size_t k : f.walk)
      if (f.lines[k].item == item) lines.push_back(f.lines[k]);
    if (!lines.empty()) out.files.emplace_back(path, std::move(lines));
  }
  return out;
}

// Marks the look-ahead gave the later lines, written to their records.
void store_marks(dbf::WorkArea& t, const LaterLines& before, const LaterLines& after) {
  for (size_t k = 0; k < after.here.size(); ++k)
    if (after.here[k].used != before.here[k].used || after.here[k].spent != before.here[k].spent)
      store_line(t, after.here[k]);
  for (size_t f = 0; f < after.files.size(); ++f) {
    auto table = dbf::Table::open(after.files[f].first, true, false);
    for (size_t k = 0; k < after.files[f].second.size(); ++k) {
      const Movement& m = after.files[f].second[k];
      const Movement& was = before.files[f].second[k];
      if (m.used == was.used && m.spent == was.spent) continue;
      if (!table->lock_record(m.recno)) throw dbf::DbfError("Registro en uso en " + after.files[f].first);
      std::string image;
      if (!table->read_record(m.recno, image)) throw dbf::DbfError("Registro ilegible en " + after.files[f].first);
      Movement stored = movement_of(*table, image, m.recno);
      stored.used = m.used;
      stored.spent = m.spent;
      put_movement(*table, image, stored);
      table->write_record(m.recno, image);
      table->unlock_record(m.recno);
    }
  }
}

// The lines of TRAINV's file from record `recno` on, in record order.
std::vector<Movement> document_from(dbf::WorkArea& t, uint32_t recno) {
  std::vector<Movement> out;
  t.flush_record();
  std::string image;
  const std::string number = movement_of(t.table(), image_of(t, recno), recno).number;
  for (uint32_t r = recno, n = t.table().refresh_count(); r <= n && t.table().read_record(r, image); ++r) {
    if (image[0] == '*') continue;
    Movement m = movement_of(t.table(), image, r);
    if (m.number != number) break;
    out.push_back(std::move(m));
  }
  return out;
}

// PRO_TRANC by name: the current line of TRAINV against DAAINV; XPROART
// carries whether the item's shortages are still valued.
void PRO_TRANC() {
  dbf::WorkArea& t = area("TRAINV");
  dbf::WorkArea& b = area("DAAINV");
  Movement m = movement_of(t.table(), image_of(t, t.recno()), t.recno());
  ItemBalance x = read_balance(b);
  const Value carried = xb::get_var("XPROART");
  bool valued = carried.is_logical() ? carried.l() : x.costo_act >= 0;
  LaterLines later = later_lines(t, m.item);
  const LaterLines before = later;
  LineContext ctx;
  ctx.item_vat = xb::upper_text(xb::alltrim_text(item_vat_class(m.item)));
  ctx.later = [&later] {
    std::vector<Movement*> out;
    for (Movement& e : later.here) out.push_back(&e);
    for (auto& f : later.files)
      for (Movement& e : f.second) out.push_back(&e);
    return out;
  };
  std::unique_ptr<DeliveryNotes> notes;
  const std::vector<Period> none;
  ctx.note_cost = [&](const Movement& line) {
    if (!notes) notes = std::make_unique<DeliveryNotes>(none);
    return notes->unit_cost(line);
  };
  std::vector<Movement> document;
  ctx.production = [&](bool same_finished_item) {
    document = document_from(t, m.recno);
    return production_value(document, 0, same_finished_item);
  };
  if (recalculate_line(m, x, valued, ctx) && m.kind == "EN")
    common::set_container_member("OAP1", "lReclCsPrd", Value::logical(true));
  store_balance(b, x);
  store_line(t, m);
  store_marks(t, before, later);
  common::assign_or_publish("XPROART", Value::logical(valued));
}

// PRO_TRANC2 by name: the final-production entry at `recno` of TRAINV's
// file, valued at the exits of its finished item that follow it.
void PRO_TRANC2(uint32_t recno) {
  dbf::WorkArea& t = area("TRAINV");
  dbf::WorkArea& b = area("DAAINV");
  std::vector<Movement> document = document_from(t, recno);
  if (document.empty()) return;
  Movement m = document.front();
  if (!m.transfer || !contains_pr(m.prod_fin)) return;
  ItemBalance x = read_balance(b);
  bool valued = true;
  LineContext ctx;
  ctx.item_vat = xb::upper_text(xb::alltrim_text(item_vat_class(m.item)));
  ctx.later = [] { return std::vector<Movement*>(); };
  ctx.note_cost = [](const Movement&) { return std::optional<double>(); };
  ctx.production = [&](bool) { return production_value(document, 0, true); };
  recalculate_line(m, x, valued, ctx);
  common::set_container_member("OAP1", "lReclCsPrd", Value::logical(true));
  store_balance(b, x);
  store_line(t, m);
}

// REEM_SALID_ACT by name: the current line of TRAINV counted as an exit.
void REEM_SALID_ACT() {
  dbf::WorkArea& t = area("TRAINV");
  dbf::WorkArea& b = area("DAAINV");
  const Movement m = movement_of(t.table(), image_of(t, t.recno()), t.recno());
  ItemBalance x = read_balance(b);
  CostLine l;
  l.kind = m.kind;
  l.quantity = m.quantity;
  l.bultos = m.bultos;
  count_recalculated_exit(x, l);
  store_balance(b, x);
}

Value nil_after(const std::function<void()>& f, const char* name) {
  dbf::engine_call(name, f);
  return Value();
}

}  // namespace

void ZQINV62() { recalculation_option("ZQINV62"); }
void ZQGES62() { recalculation_option("ZQGES62"); }

void register_recalculation_functions() {
  xb::register_functions({
      {"ZQINV62", [](xb::Args&) { return ZQINV62(), Value(); }},
      {"ZQGES62", [](xb::Args&) { return ZQGES62(), Value(); }},
      {"RECALCOS",
       [](xb::Args&) {
         const RecalcRun r = recalculate_costs();
         if (r.production_met) common::set_container_member("OAP1", "lReclCsPrd", Value::logical(true));
         return Value::logical(r.done);
       }},
      {"PRO_TRANC", [](xb::Args&) { return nil_after(PRO_TRANC, "PRO_TRANC"); }},
      {"PRO_TRANC2",
       [](xb::Args& a) {
         const Value r = xb::arg(a, 0);
         return nil_after([&] { PRO_TRANC2(r.is_num() ? static_cast<uint32_t>(r.n()) : 0); }, "PRO_TRANC2");
       }},
      {"REEM_SALID_ACT", [](xb::Args&) { return nil_after(REEM_SALID_ACT, "REEM_SALID_ACT"); }},
  });
}

}  // namespace inventory
