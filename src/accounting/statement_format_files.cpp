/*
 * Keeps a format's files: the list of names, the definition tables and the locks that guard them.
 * open_format_list opens the list filtered to rows with a blank APLICA, format_names and is_listed
 * read it, and check_format_name vets a name before it becomes a file name. DefinitionHold::take,
 * save_definition and erase_format each take the list's file lock through ListLock first, then
 * open the definition through open_exclusive, where a sharing violation means another terminal
 * holds it. save_definition writes a .NEW table beside the definition and renames it over the
 * definition only after the hold has closed it.
 */
#include "accounting/statement_format_files.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "accounting/work_files.h"
#include "common/company_table.h"
#include "common/lock_wait.h"
#include "dbf/index_bag.h"
#include "dbf/table.h"
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "runner/dbuse.h"
#include "templates/templates.h"
#include "xbase/eval.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace accounting {

namespace fs = std::filesystem;
using xb::Value;

namespace {

dbf::WorkAreas& W() { return dbf::workareas(); }

// A public that is not a string, or is blank, gives the fallback, so an unset ZQBALCON yields
// "ZQBALCON.DBF".
std::string var_text(const char* name, const char* fallback) {
  const Value v = xb::get_var(name);
  return v.is_str() && !xb::alltrim_text(v.s()).empty() ? xb::alltrim_text(v.s()) : std::string(fallback);
}

std::string nombal(dbf::WorkArea& list) {
  return xb::upper_text(xb::alltrim_text(common::field_value(list, "NOMBAL").s()));
}

// The list's file lock for as long as the object lives.
class ListLock {
 public:
  // held_ stays false when the wait gives up, and only a held lock is released by the destructor.
  explicit ListLock(dbf::WorkArea& list) : list_(list) {
    held_ = common::wait_for_lock([&] { return list_.lock_file(); }, list_.table().path(), "Bloqueo de Archivo");
  }
  ~ListLock() {
    if (held_) list_.unlock_all();
  }
  bool held() const { return held_; }

 private:
  dbf::WorkArea& list_;
  bool held_ = false;
};

const char* const kInUse = "El formato está en uso en otra terminal. Intente más tarde.";

// Opens `path` exclusively in a new area; 0 when another terminal holds it.
int open_exclusive(const std::string& path, const std::string& alias) {
  const int previous = W().selected();
  try {
    dbf::OpenOptions o;
    o.new_area = true;
    o.shared = false;
    const int n = W().open(path, alias, o).number();
    W().select(previous);
    return n;
  } catch (const dbf::DbfError& e) {
    W().select(previous);
    if (e.os_code() == dbf::kSharingViolation) return 0;
    throw;
  }
}

// True when the file at `path` has a definition's fields: an earlier
// format of that name left behind, which the name may take again.
bool holds_definition(const std::string& path, const FormatKind& k) {
  // Any failure to open or read the file counts as not a definition, so the name is refused.
  try {
    auto t = dbf::Table::open(path, true, true);
    return common::same_structure(t->fields(), definition_fields(k));
  } catch (const std::exception&) {
    return false;
  }
}

void remove_definition_files(const std::string& path) {
  remove_work_table(path);
  std::error_code ec;
  fs::path bag(path);
  bag.replace_extension(".CDX");
  fs::remove(bag, ec);
}

}  // namespace

// Consolidated lists come from program-level publics with fixed fallbacks; the others come through
// company_table.
std::string format_list_path(const FormatKind& k) {
  if (k.consolidated) return var_text(k.balance_sheet ? "ZQBALCON" : "ZQGANCON",
                                      k.balance_sheet ? "ZQBALCON.DBF" : "ZQGANCON.DBF");
  return k.balance_sheet ? common::company_table("ZQLISBAL", "ZQLISBAL.DBF")
                         : common::company_table("ZQLISGAN", "ZQLISGAN.DBF");
}

std::string format_folder(const FormatKind& k) {
  return k.consolidated ? std::string() : var_text("G_CAMINO", "");
}

const char* definition_template(const FormatKind& k) { return k.consolidated ? "ZQWOR21.ORG" : "ZQWOR20.ORG"; }

std::vector<dbf::FieldDesc> definition_fields(const FormatKind& k) {
  return common::normalise(common::CREARDBF(definition_template(k)));
}

// Folder "" and name " caja " resolve "CAJA.DBF".
std::string definition_path(const std::string& folder, const std::string& name) {
  return xb::resolve_path(folder + xb::upper_text(xb::alltrim_text(name)) + ".DBF");
}

int open_format_list(const std::string& path, const std::string& alias) {
  const int previous = W().selected();
  // Selecting area 0 lets DBUSE open in a free area, and the template structure lets it make the
  // list when missing.
  W().select(0);
  runner::DbUseArgs a;
  a.file = path;
  a.alias = alias;
  a.quick = true;
  a.structure = common::structure_value(common::CREARDBF("ZQLISBAL.ORG"));
  if (!runner::DBUSE(a)) {
    W().select(previous);
    return 0;
  }
  dbf::WorkArea& list = *W().current();
  list.set_filter(xb::compile_block("EMPTY(APLICA)"), "EMPTY(APLICA)");
  list.go_top();
  W().select(previous);
  return list.number();
}

// Blank names are skipped, duplicates are kept, and the list is left at its top.
std::vector<std::string> format_names(dbf::WorkArea& list) {
  std::vector<std::string> names;
  dbf::AreaSelect here(W(), list.number());
  for (list.go_top(); !list.eof(); list.skip(1))
    if (const std::string n = nombal(list); !n.empty()) names.push_back(n);
  list.go_top();
  return names;
}

// The list is scanned again on every call.
bool is_listed(dbf::WorkArea& list, const std::string& name) {
  const std::string wanted = xb::upper_text(xb::alltrim_text(name));
  for (const std::string& n : format_names(list))
    if (n == wanted) return true;
  return false;
}

common::Done check_format_name(const std::string& given, const std::string& folder, const FormatKind& k,
                               bool listed) {
  const std::string name = xb::upper_text(xb::alltrim_text(given));
  bool plain = !name.empty() && name.size() <= 8;
  // Example: "CAJA 1" fails because of the space, and "BAL_2024" passes with 8 characters.
  for (unsigned char ch : name) plain = plain && (std::isdigit(ch) || (ch >= 'A' && ch <= 'Z') || ch == '_');
  if (!plain) return common::Done::failed("El nombre del formato debe tener de 1 a 8 letras, dígitos o \"_\".");
  const auto taken = [&] {
    return common::Done::failed("\"" + name + "\" es el nombre de una tabla del sistema. Use otro nombre para el formato.");
  };
  // The program's own tables and templates all begin with "ZQ"; the others
  // exist in the program folder or the company folder.
  if (name.rfind("ZQ", 0) == 0) return taken();
  if (xb::is_file(xb::resolve_path(name + ".ORG"))) return taken();
  // A listed name skips the file checks below but has still passed the ZQ and .ORG checks.
  if (listed) return {};  // its file is the format's own
  // Any .DBF of that name in the program folder is refused; in the format's own folder, only a
  // file that is not a definition is refused. With folder "" both passes look at the same path.
  for (const std::string& where : {std::string(), folder}) {
    const std::string path = xb::resolve_path(where + name + ".DBF");
    if (!xb::is_file(path)) continue;
    if (where != folder || !holds_definition(path, k)) return taken();
  }
  return {};
}

DefinitionHold::~DefinitionHold() { release(); }

// Closes the held area and erases the file only when take created it and keep was not called
// since.
void DefinitionHold::release() {
  if (area_) W().close(area_);
  area_ = 0;
  if (made_) remove_definition_files(path_);
  made_ = false;
}

common::Done DefinitionHold::take(dbf::WorkArea& list, const std::string& path, const FormatKind& k) {
  // Any earlier hold is given up first; the list lock lasts only while take runs.
  release();
  ListLock lock(list);
  if (!lock.held()) return common::Done::failed("");
  path_ = path;
  if (!xb::is_file(path)) {
    try {
      dbf::Table::create(path, definition_fields(k));
    } catch (const std::exception& e) {
      return common::Done::failed("No se pudo crear la definición " + path + ".\n" + e.what());
    }
    // Marked as made so that a hold released without a save erases the empty new file.
    made_ = true;
  }
  area_ = open_exclusive(path, "DEFBAL");
  if (area_ == 0) return common::Done::failed(kInUse);
  return {};
}

common::Done save_definition(dbf::WorkArea& list, dbf::WorkArea& lines, const std::string& folder,
                             const std::string& given, const FormatKind& k, DefinitionHold& hold) {
  const std::string name = xb::upper_text(xb::alltrim_text(given));
  const std::string target = definition_path(folder, name);
  // The work file sits in the same folder, so the rename stays within that folder.
  const std::string work = xb::resolve_path(folder + name + ".NEW");
  ListLock lock(list);
  if (!lock.held()) return common::Done::failed("No se grabó la definición: la lista de formatos está en uso.");
  try {
    remove_definition_files(work);
    dbf::Table::create(work, definition_fields(k));
    const int out_n = open_exclusive(work, "DEFNUEVA");
    if (out_n == 0) return common::Done::failed(kInUse);
    dbf::WorkArea& out = *W().area(out_n);
    const int level = lines.field_index("NIVEL"), code = lines.field_index("CODIGO");
    std::vector<std::pair<int, int>> shared;
    for (size_t i = 0; i < out.fields().size(); ++i)
      if (const int j = lines.field_index(out.fields()[i].name); j >= 0) shared.emplace_back(static_cast<int>(i), j);
    {
      dbf::AreaSelect here(W(), lines.number());
      for (lines.go_top(); !lines.eof(); lines.skip(1)) {
        // Rows added and never filled are no lines of the statement.
        if (lines.get(level).n() <= 0 && xb::alltrim_text(lines.get(code).s()).empty()) continue;
        common::append_record(out);
        for (const auto& [t, f] : shared) out.put_from(t, lines, f);
        out.flush_record();
      }
    }
    out.commit();
    W().close(out_n);
  } catch (const std::exception& e) {
    remove_definition_files(work);
    return common::Done::failed("No se pudo grabar la definición " + target + ".\n" + e.what());
  }
  // The exclusive open must be closed before the rename replaces the file; for a new format this
  // also erases its empty file.
  hold.release();
  std::error_code ec;
  fs::rename(work, target, ec);
  if (ec) {
    remove_definition_files(work);
    return common::Done::failed("No se pudo grabar la definición " + target + ".\n" + ec.message());
  }
  // The renamed file is the definition now, so a later release must not erase it.
  hold.keep();
  if (!is_listed(list, name)) {
    dbf::AreaSelect here(W(), list.number());
    if (!list.append_blank(false)) return common::Done::failed("No se pudo añadir " + name + " a la lista de formatos.");
    common::put_field(list, "NOMBAL", Value::str(name));
    list.commit();
  }
  return {};
}

common::Done erase_format(dbf::WorkArea& list, const std::string& folder, const std::string& given) {
  const std::string name = xb::upper_text(xb::alltrim_text(given));
  const std::string path = definition_path(folder, name);
  ListLock lock(list);
  if (!lock.held()) return common::Done::failed("No se eliminó la definición: la lista de formatos está en uso.");
  if (xb::is_file(path)) {
    // An exclusive open that is closed straight away tests that no other terminal is editing the
    // format.
    const int held = open_exclusive(path, "DEFBAL");
    if (held == 0) return common::Done::failed(kInUse);
    W().close(held);
  }
  // The row goes first: a kill before the file is erased leaves a file no
  // list names, which the same name takes again (check_format_name).
  {
    dbf::AreaSelect here(W(), list.number());
    // Every row with that name is deleted, duplicates included, and only among rows the APLICA
    // filter shows.
    for (list.go_top(); !list.eof(); list.skip(1)) {
      if (nombal(list) != name) continue;
      list.delete_record();
    }
    list.commit();
  }
  remove_definition_files(path);
  return {};
}

}  // namespace accounting
