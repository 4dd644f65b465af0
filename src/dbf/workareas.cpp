/*
 * Keeps the process's work areas in a vector indexed by area number, with slot 0 unused, and maps
 * names, aliases and numbers onto them. Opening resolves the file name, picks the area and refuses
 * it if a routine holds it. It then closes whatever stood there, checks that the alias is free and
 * registers a new WorkArea over the opened Table. Closing writes the area out while it is still
 * registered, clears relations that point at it, then frees it. AreaHold entries form a list of
 * (id, area, routine) that open, close and close_all consult before closing anything.
 */
#include "dbf/workareas.h"

#include <algorithm>
#include <exception>

#include "xbase/error.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/settings.h"

namespace dbf {

namespace {

// The alias is the base name without its last extension: "/data/clientes.dbf" gives
// upper_name("clientes").
std::string default_alias(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = base.find_last_of('.');
  if (dot != std::string::npos) base.resize(dot);
  return xb::upper_name(base);
}

}  // namespace

std::string resolve_file(const std::string& name, const std::string& default_ext) {
  std::string p = xb::normalize_path(name);
  size_t slash = p.find_last_of('/');
  size_t dot = p.find_last_of('.');
  // The extension is added only when there is no dot, or when the last dot lies in a folder name:
  // "dir.v1/file" becomes "dir.v1/file.dbf".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) p += default_ext;
  const std::string& def = xb::settings().default_path;
  // Only a relative name gets the SET DEFAULT prefix, and a slash is inserted when the default
  // lacks one.
  if (!p.empty() && p[0] != '/' && !def.empty()) {
    std::string d = xb::normalize_path(def);
    if (!d.empty() && d.back() != '/') d += '/';
    p = d + p;
  }
  return xb::resolve_path(p);
}

WorkAreas& workareas() {
  static WorkAreas w;
  return w;
}

WorkAreas::~WorkAreas() { close_all(); }

WorkArea* WorkAreas::area(int n) const {
  if (n < 1 || n > kMaxAreas) return nullptr;
  return areas_[static_cast<size_t>(n)].get();
}

int WorkAreas::lowest_free() const {
  for (int i = 1; i <= kMaxAreas; ++i)
    if (!areas_[static_cast<size_t>(i)]) return i;
  return 0;
}

void WorkAreas::select(int n) {
  // When no area is free, lowest_free returns 0 and the range check below raises EG_LIMIT.
  if (n == 0) n = lowest_free();
  if (n < 1 || n > kMaxAreas)
    xb::throw_error(xb::EG_LIMIT, "Número de área de trabajo inválido: " + std::to_string(n), "DBSELECTAREA");
  current_ = n;
}

int WorkAreas::find_alias(std::string_view alias) const {
  std::string a = xb::upper_name(alias);
  while (!a.empty() && a.back() == ' ') a.pop_back();
  while (!a.empty() && a.front() == ' ') a.erase(a.begin());
  if (a.empty()) return 0;
  if (std::all_of(a.begin(), a.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // More than six digits becomes "0", which area() rejects, so stoi never sees a number too
    // large for int.
    int n = std::stoi(a.size() > 6 ? std::string("0") : a);
    return area(n) ? n : 0;
  }
  for (int i = 1; i <= kMaxAreas; ++i)
    if (areas_[static_cast<size_t>(i)] && areas_[static_cast<size_t>(i)]->alias() == a) return i;
  return 0;
}

std::vector<int> WorkAreas::used_areas() const {
  std::vector<int> out;
  for (int i = 1; i <= kMaxAreas; ++i)
    if (areas_[static_cast<size_t>(i)]) out.push_back(i);
  return out;
}

const std::string* WorkAreas::holder(int n) const {
  // Walks the holds from the newest, so the latest routine holding the area is the one named.
  for (auto h = holds_.rbegin(); h != holds_.rend(); ++h)
    if (h->area == n) return &h->routine;
  return nullptr;
}

void WorkAreas::refuse_if_held(int n, std::string_view operation) const {
  // Raises on the first matching hold, newest first; with n == 0 every hold matches.
  for (auto h = holds_.rbegin(); h != holds_.rend(); ++h) {
    if (n != 0 && h->area != n) continue;
    WorkArea* a = area(h->area);
    const std::string table = a ? a->alias() + " (" + a->table().path() + ")" : std::to_string(h->area);
    xb::throw_error(xb::EG_CLOSE,
                    "La tabla " + table + " está en uso por " + h->routine +
                        ": no se puede cerrar mientras la rutina trabaja con ella.",
                    std::string(operation), {}, "DBFCDX");
  }
}

AreaHold::AreaHold(WorkArea& area, std::string routine) : w_(area.owner()), id_(w_.next_hold_++) {
  w_.holds_.push_back({id_, area.number(), std::move(routine)});
}

AreaHold::~AreaHold() {
  auto& holds = w_.holds_;
  // Removes by id, not by area, so overlapping holds on one area leave each other in place.
  holds.erase(std::remove_if(holds.begin(), holds.end(), [this](const WorkAreas::Hold& h) { return h.id == id_; }),
              holds.end());
}

WorkArea& WorkAreas::open(const std::string& path, std::string alias, const OpenOptions& opt) {
  std::string file = resolve_file(path, ".dbf");
  alias = xb::upper_name(alias.empty() ? default_alias(file) : alias);
  int n = opt.new_area ? lowest_free() : current_;
  if (n == 0) xb::throw_error(xb::EG_LIMIT, "No quedan áreas de trabajo libres", "DBUSEAREA");
  refuse_if_held(n, "DBUSEAREA");
  // The old table is closed before the alias check, so reopening under the same alias in the same
  // area does not count as a duplicate.
  close(n);
  if (find_alias(alias) != 0)
    xb::throw_error(xb::EG_DUPALIAS, "Alias ya en uso: " + alias, "DBUSEAREA", {xb::Value::str(alias)}, "DBFCDX");
  auto table = Table::open(file, opt.shared, opt.read_only);
  areas_[static_cast<size_t>(n)] = std::make_unique<WorkArea>(*this, n, alias, std::move(table));
  current_ = n;
  return *areas_[static_cast<size_t>(n)];
}

void WorkAreas::close(int n) {
  WorkArea* a = area(n);
  if (!a) return;
  if (holder(n)) {
    // An error already leaving will reach its handler; the routine holding
    // the area closes it once it is done.
    if (std::uncaught_exceptions() > 0) return;
    refuse_if_held(n, "DBCLOSEAREA");
  }
  // What the close writes is written while the area is still registered:
  // index keys are evaluated through the runtime with this area selected.
  // Closing cannot report (it runs from destructors); callers that must
  // know write first (flush_record, commit), as DBCLOSEAREA does.
  a->close_out();
  // Relations that point at this area go with it.
  for (auto& other : areas_)
    if (other && other.get() != a) {
      bool points = false;
      for (auto& r : other->relations()) points |= r.child == n;
      // This clears every relation of the other area, not only the ones aimed at n.
      if (points) other->clear_relations();
    }
  // The slot is emptied before the WorkArea is destroyed, so area(n) already returns nullptr while
  // its destructor runs.
  std::unique_ptr<WorkArea> doomed = std::move(areas_[static_cast<size_t>(n)]);
  doomed.reset();
}

void WorkAreas::close_all() {
  // Held areas are refused only when no exception is unwinding; during unwinding, close() silently
  // skips each held area.
  if (!holds_.empty() && std::uncaught_exceptions() == 0) refuse_if_held(0, "DBCLOSEALL");
  for (int i = 1; i <= kMaxAreas; ++i) close(i);
  current_ = 1;
}

}  // namespace dbf
