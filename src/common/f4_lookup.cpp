#include "common/f4_lookup.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "common/account_lookups.h"
#include "common/area_snapshot.h"
#include "common/container_members.h"
#include "common/core_tables.h"
#include "common/record_image.h"
#include "common/routine_args.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "kit/focused_field.h"
#include "runner/keyed_store.h"
#include "runner/script_runner.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/native_block.h"
#include "xbase/references.h"
#include "xbase/routine_stack.h"
#include "xbase/std_strings.h"

namespace common {

using xb::Value;

namespace {

const std::string kKeyReset(14, 'r');  // TECLA between lists

using xb::var_text;

int int_var(const char* name) {
  const Value v = xb::get_var(name);
  return v.is_num() ? static_cast<int>(v.n()) : 0;
}

bool running(std::string_view routine) { return xb::routine_among_callers(routine, 0); }

// The script line cache shared by every "ZQdetg" script (one cache key for
// all of them), cleared so that each list runs its own script.
void clear_lookup_script_cache() {
  if (xb::var_exists("VZQDZ")) xb::set_var("VZQDZ", Value());
}

void run_script(const std::string& name) {
  clear_lookup_script_cache();
  runner::EJECUTAR(name);
}

// The variables a lookup borrows from its caller, put back on exit.
class BorrowedVars {
 public:
  BorrowedVars() {
    for (const char* n : kNames) saved_.push_back({n, xb::var_exists(n), xb::get_var(n)});
  }
  ~BorrowedVars() {
    // What did not exist before reads empty again: other lists take their
    // title from TIT when it holds one, so a lookup's title must not stay.
    for (const auto& s : saved_)
      if (s.existed || xb::var_exists(s.name)) xb::set_var(s.name, s.existed ? s.value : Value());
  }
  BorrowedVars(const BorrowedVars&) = delete;
  BorrowedVars& operator=(const BorrowedVars&) = delete;

 private:
  static constexpr const char* kNames[] = {"_ME", "MENUH", "CONTLIN", "COL1", "COL2", "TIT", "TITVEN"};
  struct Saved {
    const char* name;
    bool existed;
    Value value;
  };
  std::vector<Saved> saved_;
};

struct ListSpec {
  std::string kind;      // B_APLICA: card kind of MAESTRO lists (" " chart)
  std::string title;     // TIT
  std::string heading;   // TITVEN
  bool cards = false;    // kind-keyed cards: G4 and G5
  std::string name;      // name shown for a record (search by name); "" none
  std::string other;     // second text searched when no name holds the text
};

std::string department_or_party_kind(const F4Context& c, bool department) {
  if (c.range_dialog && !c.card_kind.empty()) return c.card_kind.substr(0, 1);
  const bool payables = c.area == "PAG" || xb::upper_text(var_text("TUAPLIC")).find("PAGAR") != std::string::npos;
  if (department) return payables ? "D" : "V";
  return payables ? "P" : "C";
}

// The title of a card list: the receivable (C) or payable (P) one the
// caller names, else the sales (V) or purchasing (D) departments.
std::string card_list_title(const std::string& kind, const char* receivable, const char* payable) {
  if (kind == "C") return receivable;
  if (kind == "P") return payable;
  return kind == "D" ? " Departamentos de Compras " : " Departamentos de Ventas  ";
}

ListSpec list_spec(const std::string& group, const F4Context& c) {
  ListSpec s;
  if (group == "G1") {
    const bool banks = c.area == "BAN" && !running("ZQBAN41") && !running("ZQGETBAN");
    s.kind = banks ? "B" : " ";
    s.title = banks ? "    Bancos    " : "    " + var_text("G_CON") + "    ";
    s.heading = "Código               Nombre";
    s.name = "BUSNOM(MAESTRO->CODIGO, MAESTRO->APLICA)";
  } else if (group == "G2") {
    s.title = "    Inventario    ";
    s.heading = "Cod. Artículo     Nombre";
    s.name = "DFAINV->NOMBRE";
    s.other = "DFAINV->CODBRR";
  } else if (group == "G3") {
    s.title = "    Directorio    ";
    s.heading = "Cuenta Nombre";
    s.name = "DIREC->NOMBRE";
    s.other = "DIREC->DIREC4";
  } else if (group == "G4") {
    const bool department = c.var == "XCTA_DPTO";
    s.kind = department_or_party_kind(c, department);
    s.title = card_list_title(s.kind, "    Cuentas por cobrar    ", "    Cuentas por pagar    ");
    s.heading = "Código          Cta.  Nombre";
    s.cards = true;
    s.name = "BUSNOMDI(MAESTRO->APU_DIR)";
  } else if (group == "G5") {
    s.kind = department_or_party_kind(c, c.var == "MDPTO");
    s.title = card_list_title(s.kind, " Clientes ", " Proveedores ");
    s.heading = "Cuenta Nombre";
    s.cards = true;
  } else if (group == "G6") {
    s.title = "    Abreviaturas     ";
    s.heading = "Abrev.  Texto";
  } else {
    s.title = "LISTADO DE LABORATORIOS";
    s.heading = "LABORATORIO";
  }
  return s;
}

// The table a group's script must leave selected.
std::string group_table(const std::string& group) {
  if (group == "G2") return "DFAINV";
  if (group == "G3") return "DIREC";
  if (group == "G6") return "DICDAT";
  return "MAESTRO";
}

// The script did its work: the list's columns and its table selected. A
// script that failed half-way (its table not open) has already gone to the
// error handler; it must not leave a list over the caller's table.
bool script_ready(const std::string& group) {
  if (!xb::get_var("B_M").is_array()) return false;
  if (group == "OTRO") return true;
  const dbf::WorkArea* w = dbf::workareas().current();
  return w && xb::upper_name(w->alias()) == group_table(group);
}

std::string eval_text(const std::string& expr) {
  const Value v = xb::eval(expr);
  return v.is_str() ? v.s() : std::string();
}

bool holds(const std::string& expr, const std::string& text) {
  return xb::upper_text(eval_text(expr)).find(text) != std::string::npos;
}

bool of_kind(dbf::WorkArea& w, const ListSpec& s) {
  if (s.kind.empty()) return true;
  const int i = w.field_index("APLICA");
  return i < 0 || w.get(i).s() == s.kind;
}

// The first record of the list's kind whose `expr` holds the text.
bool walk_for(dbf::WorkArea& w, const ListSpec& s, const std::string& expr, const std::string& text) {
  if (expr.empty()) return false;
  // A plain field the installation's table lacks (no barcode) is no search.
  if (const size_t arrow = expr.find("->"); arrow != std::string::npos && expr.find('(') == std::string::npos &&
                                            w.field_index(expr.substr(arrow + 2)) < 0)
    return false;
  for (w.go_top(); !w.eof(); w.skip(1))
    if (of_kind(w, s) && holds(expr, text)) return true;
  return false;
}

// Places the list's table on the text typed: by key, else by the name (or
// the tax number, or the barcode) holding the text.
void position(dbf::WorkArea& w, const std::string& group, const ListSpec& s, const std::string& text) {
  const std::string key = (s.cards || group == "G1" ? s.kind : std::string()) + text;
  if (!w.seek(Value::str(key), false)) w.seek(Value::str(key), true);
  const int seek_order = w.order();
  const uint32_t seek_record = w.eof() ? 0 : w.recno();
  const std::string key_expr = w.order() > 0 ? w.order_tag(w.order())->info().key_expr : std::string();
  const std::string current = w.eof() || key_expr.empty() ? std::string() : xb::rtrim_text(eval_text(key_expr));
  if (!text.empty() && current != xb::rtrim_text(key) && group != "G5" && group != "G6") {
    if (!s.cards) {
      if (w.order_count() >= 2) w.set_order(2);
      w.seek(Value::str(text), true);
    } else {
      w.seek(Value::str(s.kind), true);
    }
    if (w.eof() || !of_kind(w, s) || !holds(s.name, text)) {
      if (!walk_for(w, s, s.name, text) && !walk_for(w, s, s.other, text)) {
        w.set_order(seek_order);
        if (seek_record > 0) {
          w.go_to(seek_record);
        } else {
          w.go_bottom();
          w.skip(1);
        }
      }
    }
  }
  if (w.eof()) w.seek(Value::str(s.kind), true);
}

// The value a choice writes, read from the list's table.
Value chosen_value(const std::string& group, const F4Context& c, int length) {
  std::string v;
  if (group == "G1") {
    v = eval_text("MAESTRO->CODIGO");
  } else if (group == "G2") {
    v = eval_text("DFAINV->NO_PARTE");
  } else if (group == "G3") {
    const dbf::WorkArea* w = dbf::workareas().current();
    const std::string key_expr = w && w->order() > 0 ? w->order_tag(w->order())->info().key_expr : std::string();
    v = c.area == "DIR" && !key_expr.empty() ? eval_text(key_expr) : eval_text("DIREC->CLAVE");
  } else if (group == "G4") {
    if (running("ARQUEOCAJA") || container_flag("OAP99", "lSoloApuDir"))
      v = eval_text("MAESTRO->APU_DIR");
    else if (c.range_dialog || xb::get_var("_UNIR").is_logical())
      v = eval_text("MAESTRO->CODIGO");
    else
      v = CODCXC();
  } else if (group == "G5") {
    v = eval_text("MAESTRO->APU_DIR");
  } else if (group == "G6") {
    v = c.var == "MTIPO_COMP" ? eval_text("DICDAT->KEY").substr(0, 2) : eval_text("DICDAT->LINEA");
  } else {
    const Value bm = xb::get_var("B_M");
    if (bm.is_array() && !bm.a()->items.empty() && bm.a()->items[0].is_array() &&
        bm.a()->items[0].a()->items.size() > 1 && bm.a()->items[0].a()->items[1].is_str())
      v = eval_text(bm.a()->items[0].a()->items[1].s());
  }
  // The field keeps its width: longer codes are cut, shorter ones padded.
  if (length > 0) v.resize(static_cast<size_t>(length), ' ');
  return Value::str(v);
}

void set_list_state(const std::string& group, const ListSpec& s, const std::string& key) {
  PUBLICA("TIT", Value::str(s.title));
  PUBLICA("TITVEN", Value::str(s.heading));
  PUBLICA("B_APLICA", Value::str(s.kind));
  PUBLICA("BBKEY", Value::str(key));
  PUBLICA("VDET", Value::str(group));
  PUBLICA("POST", Value::integer(f4_group_number(group)));
  PUBLICA("B_BORDE", xb::get_var("FRAME"));
  PUBLICA("B_M", Value());
  assign_or_publish("COL1", Value::integer(15));
  assign_or_publish("COL2", Value::integer(64));
  PUBLICA("TOPEC", Value::integer(7));
  const int rows = xb::function_exists("MAXROW") ? static_cast<int>(xb::call_function("MAXROW").n()) + 1 : 25;
  PUBLICA("MAXCC", Value::integer(rows - 4));
}

// Runs the list; true on a choice.
bool show_list(const ListSpec& s) {
  PUBLICA("TECLA", Value::str(kKeyReset));
  if (s.kind == "C" || s.kind == "P") {
    xb::call_function("ZQDETG4", {Value::str(s.kind == "C" ? "COB" : "PAG")});
  } else {
    xb::call_function("EDITORVS");
  }
  const Value tecla = xb::get_var("TECLA");
  const Value salida = xb::get_var("SALIDA");
  const bool chosen = tecla.is_str() && salida.is_str() && tecla.s() == salida.s();
  PUBLICA("TECLA", Value::str(kKeyReset));
  return chosen;
}

// The running lookup: YA_HELP set for its life.
struct HelpOpen {
  HelpOpen() { PUBLICA("YA_HELP", Value::logical(true)); }
  ~HelpOpen() { PUBLICA("YA_HELP", Value::logical(false)); }
  HelpOpen(const HelpOpen&) = delete;
  HelpOpen& operator=(const HelpOpen&) = delete;
};

void after_choice(const ListSpec& s) {
  const std::string party = eval_text("MAESTRO->APU_DIR");
  if (s.kind == "V") runner::ESTATICA("mCodVend", Value::str(party));
  // These options fill the next field (the directory key) from the card.
  for (const char* option : {"ZQCOB64", "ZQPAG63", "ZQCOB55", "ZQPAG54"})
    if (running(option)) {
      xb::stuff_keys("\r" + party);
      break;
    }
}

}  // namespace

bool expand_abbreviation(const std::string& var) {
  const Value v = xb::get_var(var);
  if (!v.is_str()) return false;
  dbf::WorkArea* dict = abbreviation_dictionary();
  const int key = dict ? dict->field_index("KEY") : -1, text = dict ? dict->field_index("LINEA") : -1;
  if (key < 0 || text < 0) return false;
  const uint32_t keep = dict->recno();
  const bool found = dict->seek(Value::str(xb::upper_text(xb::alltrim_text(v.s()))), false);
  std::string expanded = found ? dict->get(text).s() : std::string();
  dict->go_to(keep);
  if (!found) return false;
  expanded.resize(v.s().size(), ' ');
  xb::set_var(var, Value::str(expanded));
  return true;
}

F4Context f4_context(const std::string& group, const std::string& var) {
  F4Context c;
  c.group = xb::upper_text(xb::alltrim_text(group));
  c.var = xb::upper_name(var);
  c.area = var_text("G_APL");
  c.option = int_var("OPCION");
  c.xapl = xb::upper_text(xb::alltrim_text(var_text("XAPL")));
  c.range_dialog = running("ZQRANGO");
  c.bills_dialog = running("PANGIRO");
  c.posting = running("ZQINV47") || running("ZQGES47");
  if (const dbf::WorkArea* w = dbf::workareas().current(); w && w->order() > 0)
    c.index_key = w->order_tag(w->order())->info().key_expr;
  c.card_kind = var_text("M_APLICA");
  return c;
}

bool ZQCONTRA(const std::string& group_arg, const std::string& var_arg) {
  // Called by name the routine's own frame is already there; called from
  // C++ it adds one, so that a lookup opened inside it sees it running.
  const bool by_name = xb::proc_name(0) == "ZQCONTRA";
  if (xb::routine_depth_count("ZQCONTRA") > (by_name ? 1 : 0)) return false;
  if (const Value h = xb::get_var("YA_HELP"); h.is_logical() && h.l()) return false;
  const std::string var = xb::upper_name(var_arg.empty() ? kit::focused_field().var : var_arg);
  if (var.empty()) return false;
  const Value value = xb::get_var(var);
  if (!value.is_str() || xb::routine_among_callers("ZQCON65", 0)) return false;

  // F3 with F4 (the last key F3) expands an abbreviation in place.
  if (xb::alltrim_text(group_arg).empty() && container_flag("OAP3", "lPutF3") && xb::last_key() == xb::K_F3)
    return expand_abbreviation(var);

  const F4Context context = f4_context(group_arg, var);
  const std::string group = f4_group(context);
  if (group.empty()) return false;
  const ListSpec spec = list_spec(group, context);
  const std::string text = xb::upper_text(xb::alltrim_text(value.s()));

  std::optional<xb::PrivateFrame> own_frame;
  if (!by_name) own_frame.emplace("ZQCONTRA");
  HelpOpen help;
  BorrowedVars borrowed;
  AreaSnapshot tables;
  bool chosen = false;
  {
    dbf::WorkArea* caller = dbf::workareas().current();
    if (caller)
      for (int o = 1; o <= caller->order_count(); ++o) {
        const int keep = caller->order();
        caller->set_order(o);
        caller->set_scope(0, Value());
        caller->set_scope(1, Value());
        caller->set_order(keep);
      }
    set_list_state(group, spec, (spec.cards ? spec.kind : std::string()) + text);
    const int n = f4_group_number(group);
    if (n > 0) {
      run_script("ZQdetg" + std::to_string(n) + ".ZQ");
      // The runner gives the caller's area back when a script ends; the
      // list is over the group's table, which the script opened and ordered.
      if (const int list_area = dbf::workareas().find_alias(group_table(group)); list_area != 0)
        dbf::workareas().select(list_area);
    } else {
      // A list the running option described in the process-wide store.
      PUBLICA("B_M", runner::ESTATICA("b_m"));
      assign_or_publish("COL1", runner::ESTATICA("Col1"));
      assign_or_publish("COL2", runner::ESTATICA("Col2"));
    }
    if (script_ready(group)) {
      if (n > 0) position(*dbf::workareas().current(), group, spec, text);
      chosen = show_list(spec);
      if (chosen) {
        xb::set_var(var, chosen_value(group, context, static_cast<int>(value.s().size())));
        after_choice(spec);
      }
    }
    PUBLICA("B_M", Value());
    run_script("ZQdetg.ZQ");
  }
  tables.restore();
  return chosen;
}

bool F4(const std::string& group, bool force, const std::string& var) {
  const bool held = xb::last_key() == xb::K_F4;
  if (held || force) {
    if (f4_group_number(group) >= 0)
      xb::call_function("ZQCONTRA",
                        {Value(), Value(), Value(), Value::str(group), var.empty() ? Value() : Value::str(var)});
    return true;
  }
  const kit::FieldRef field = kit::field_before_focus();
  if (field.id == 0 || field.var.empty()) return true;
  const Value v = xb::get_var(field.var);
  if (!v.is_str()) return true;
  if (xb::alltrim_text(v.s()).empty()) {
    xb::call_function("ZQCONTRA", {Value(), Value(), Value(), Value::str(group), Value::str(field.var)});
    return true;
  }
  if (group != "G3" || xb::function_exists("ZQINCDIR") == false) return true;
  if (BUSNOMDI(xb::alltrim_text(v.s())) != kPartyNotFound) return true;
  // A key the directory lacks: its add action, with the key typed in.
  const Value me = xb::get_var("_ME"), mp = xb::get_var("_MP");
  {
    AreaSnapshot tables;
    PUBLICA("_ME", Value());
    PUBLICA("_MP", Value());
    const int direc = dbf::workareas().find_alias("DIREC");
    if (direc > 0) {
      dbf::workareas().select(direc);
      INIC_VAR();
      xb::set_var("MCLAVE", Value::str(v.s()));
      if (xb::function_exists("ZQMASDIR")) xb::call_function("ZQMASDIR");
      // The add keeps the typed key as its default while lEnviaMensj exists;
      // the field then takes the key the record was written with.
      const bool flagged = xb::var_exists("LENVIAMENSJ");
      if (!flagged) PUBLICA("lEnviaMensj", Value::logical(true));
      const Value added = xb::call_function("ZQINCDIR");
      if (!flagged) xb::release_var("lEnviaMensj");
      const Value key = xb::get_var("MCLAVE");
      if (added.is_logical() && added.l() && key.is_str())
        xb::set_var(field.var, Value::str(xb::padr_text(xb::alltrim_text(key.s()), static_cast<long long>(v.s().size()))));
    }
    tables.restore();
  }
  PUBLICA("_ME", me);
  PUBLICA("_MP", mp);
  return true;
}

void bind_lookup_key() {
  xb::set_key(xb::K_F4, xb::native_block([](xb::Args& a) {
    const Value& var = xb::arg(a, 2);
    ZQCONTRA("", var.is_str() ? var.s() : std::string());
    return Value();
  }));
}

void register_f4_lookups() {
  xb::register_functions({
      {"ZQCONTRA", [](xb::Args& a) {
         std::string var = text_arg(a, 4);
         if (var.empty() && xb::arg(a, 2).is_str() && kit::focused_field().id == 0) var = text_arg(a, 2);
         ZQCONTRA(text_arg(a, 3), var);
         return Value();
       }},
      // The variable is passed by reference; older scripts pass its name.
      {"_F4", [](xb::Args& a) {
         const std::string var = xb::is_ref_arg(a, 2) ? xb::ref_arg_name(a, 2) : text_arg(a, 2);
         return Value::logical(F4(text_arg(a, 0), log_arg(a, 1, false), var));
       }},
  });
}

}  // namespace common
