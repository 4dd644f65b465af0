// The standard xBase database functions, registered by name in the runtime
// so that scripts and the evaluator reach tables as C++ code does. Every
// engine failure leaves here as an xb::Error (DbfError is translated), never
// as a bare C++ exception.
#include <cmath>

#include "dbf/db_hook.h"
#include "dbf/engine.h"
#include "dbf/transfer.h"
#include "dbf/workareas.h"
#include "xbase/error.h"
#include "xbase/dates.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/settings.h"

namespace dbf {

namespace {

using xb::Args;
using xb::Value;
using xb::arg;

WorkAreas& W() { return workareas(); }
WorkArea* cur() { return W().current(); }

WorkArea& need(const char* op) {
  WorkArea* a = cur();
  if (!a) xb::throw_error(xb::EG_NOTABLE, "Área de trabajo no está en uso", op, {}, "DBFCDX");
  return *a;
}

long num_arg(const Args& a, size_t i, long dflt) { return arg(a, i).is_num() ? std::lround(arg(a, i).n()) : dflt; }
bool log_arg(const Args& a, size_t i, bool dflt) { return arg(a, i).is_logical() ? arg(a, i).l() : dflt; }
std::string str_arg(const Args& a, size_t i) { return arg(a, i).is_str() ? arg(a, i).s() : std::string(); }

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

// A condition given as a block or as text.
xb::BlockPtr block_arg(const Args& a, size_t i) {
  const Value& v = arg(a, i);
  if (v.is_block()) return v.b();
  if (v.is_str() && !trimmed(v.s()).empty()) return xb::compile_block(v.s());
  return nullptr;
}

Scope scope_args(const Args& a, size_t first) {
  Scope s;
  s.for_cond = block_arg(a, first);
  s.while_cond = block_arg(a, first + 1);
  s.next = num_arg(a, first + 2, 0);
  s.record = static_cast<uint32_t>(std::max(0L, num_arg(a, first + 3, 0)));
  s.rest = log_arg(a, first + 4, false);
  return s;
}

std::vector<std::string> names_arg(const Value& v) {
  std::vector<std::string> out;
  if (v.is_array())
    for (auto& e : v.a()->items)
      if (e.is_str()) out.push_back(trimmed(e.s()));
  return out;
}

// Runs a function body, translating engine errors into runtime errors.
template <class F>
Value guarded(const char* op, F&& f) {
  try {
    return f();
  } catch (const DbfError& e) {
    int code = e.os_code() == kSharingViolation ? xb::EG_SHARED : xb::EG_CORRUPTION;
    xb::Error err;
    err.gen_code = code;
    err.sub_system = "DBFCDX";
    err.description = e.what();
    err.operation = op;
    err.os_code = e.os_code();
    throw xb::XbError(std::make_shared<xb::Error>(err));
  }
}

// Area given by number or alias (NIL: the current one); 0 when unknown.
int area_arg(const Value& v) {
  if (v.is_nil()) return W().selected();
  if (v.is_num()) return static_cast<int>(v.n());
  return W().find_alias(v.s());
}

// An order given by number or tag name (NIL: the controlling order).
int order_arg(WorkArea& a, const Value& v) {
  if (v.is_num()) return static_cast<int>(v.n());
  if (v.is_str()) return a.order_number(trimmed(v.s()));
  return a.order();
}

Value dbusearea(const char* op, Args& a) {
  bool new_area = log_arg(a, 0, false);
  std::string file = trimmed(str_arg(a, 2));
  std::string alias = trimmed(str_arg(a, 3));
  OpenOptions opt;
  opt.new_area = new_area;
  opt.shared = log_arg(a, 4, !xb::settings().exclusive);
  opt.read_only = log_arg(a, 5, false);
  for (;;) {
    try {
      W().open(file, alias, opt);
      W().neterr = false;
      return Value::nil();
    } catch (const DbfError& e) {
      // The open failed: the flag says so, and the error handler decides
      // whether to try again or to go on without the table.
      W().neterr = true;
      xb::Error err;
      err.gen_code = xb::EG_OPEN;
      err.sub_system = "DBFCDX";
      err.description = e.os_code() == kSharingViolation ? "Archivo en uso por otra terminal: " + file
                                                          : std::string(e.what());
      err.operation = op;
      err.filename = file;
      err.os_code = e.os_code();
      err.can_retry = true;
      err.can_default = true;
      if (xb::raise(err) != xb::ErrorAction::Retry) return Value::nil();
    }
  }
}

Value dbcreate(const char* op, Args& a) {
  std::string file = resolve_file(trimmed(str_arg(a, 0)), ".dbf");
  std::vector<FieldDesc> rows;
  if (!arg(a, 1).is_array()) xb::throw_error(xb::EG_ARG, "Estructura inválida", op, a);
  for (auto& r : arg(a, 1).a()->items) {
    if (!r.is_array() || r.a()->items.size() < 3)
      xb::throw_error(xb::EG_ARG, "Fila de estructura inválida", op, a);
    auto& it = r.a()->items;
    FieldDesc f;
    f.name = trimmed(it[0].s());
    f.type = it[1].s().empty() ? 'C' : it[1].s()[0];
    f.width = static_cast<int>(it[2].n());
    f.dec = it.size() > 3 ? static_cast<int>(it[3].n()) : 0;
    rows.push_back(f);
  }
  try {
    Table::create(file, rows);
  } catch (const DbfError& e) {
    xb::throw_error(xb::EG_CREATE, e.what(), op, a, "DBFCDX");
  }
  if (arg(a, 3).is_logical()) {
    OpenOptions opt;
    opt.new_area = arg(a, 3).l();
    opt.shared = !xb::settings().exclusive;
    W().open(file, trimmed(str_arg(a, 4)), opt);
  }
  return Value::logical(true);
}

Value dbstruct(const char*, Args&) {
  std::vector<Value> rows;
  if (WorkArea* w = cur())
    for (auto& f : w->fields())
      rows.push_back(Value::array(std::vector<Value>{Value::str(f.name), Value::str(std::string(1, f.type)),
                                                     Value::num(f.width), Value::num(f.dec)}));
  return Value::array(std::move(rows));
}

Value fieldget(const char*, Args& a) {
  WorkArea* w = cur();
  long i = num_arg(a, 0, 0);
  if (!w || i < 1 || i > static_cast<long>(w->fields().size())) return Value::nil();
  return w->get(static_cast<int>(i - 1));
}

Value fieldput(const char*, Args& a) {
  WorkArea* w = cur();
  long i = num_arg(a, 0, 0);
  if (!w || i < 1 || i > static_cast<long>(w->fields().size())) return Value::nil();
  w->put(static_cast<int>(i - 1), arg(a, 1));
  return arg(a, 1);
}

Value fieldname(const char*, Args& a) {
  WorkArea* w = cur();
  long i = num_arg(a, 0, 0);
  if (!w || i < 1 || i > static_cast<long>(w->fields().size())) return Value::str("");
  return Value::str(w->fields()[static_cast<size_t>(i - 1)].name);
}

struct PendingCondition {
  std::string for_text;
  bool descending = false;
  bool set = false;
};
PendingCondition& pending() {
  static PendingCondition p;
  return p;
}

Value ordcondset(const char*, Args& a) {
  PendingCondition& p = pending();
  p.for_text = trimmed(str_arg(a, 0));
  if (p.for_text.empty() && arg(a, 1).is_block()) p.for_text = arg(a, 1).b()->text();
  p.descending = log_arg(a, 10, false);
  p.set = true;
  return Value::logical(true);
}

Value ordcreate(const char* op, Args& a) {
  WorkArea& w = need(op);
  std::string bag = trimmed(str_arg(a, 0));
  std::string tag = trimmed(str_arg(a, 1));
  std::string key = trimmed(str_arg(a, 2));
  if (key.empty() && arg(a, 3).is_block()) key = arg(a, 3).b()->text();
  bool unique = log_arg(a, 4, xb::settings().unique);
  PendingCondition p = pending();
  pending() = {};
  std::string for_text = arg(a, 5).is_str() ? trimmed(arg(a, 5).s()) : p.for_text;
  if (bag.empty()) {
    // No bag named: the table's own structural bag.
    std::string t = w.table().path();
    size_t dot = t.find_last_of('.');
    bag = (dot == std::string::npos ? t : t.substr(0, dot)) + ".cdx";
  } else {
    bag = resolve_file(bag, ".cdx");
  }
  w.order_create(bag, tag, key, for_text, unique, p.descending);
  return Value::nil();
}

Value ordsetfocus(const char*, Args& a) {
  WorkArea* w = cur();
  if (!w) return Value::str("");
  Tag* t = w->order_tag(w->order());
  Value prev = Value::str(t ? t->info().name : "");
  if (!arg(a, 0).is_nil()) w->set_order(order_arg(*w, arg(a, 0)));
  return prev;
}

Value ord_text(Args& a, bool key) {
  WorkArea* w = cur();
  if (!w) return Value::str("");
  // Order 0 is the controlling order (INDEXKEY(0) is the current key).
  const Value& which = arg(a, 0);
  Tag* t = w->order_tag(which.is_num() && which.n() == 0 ? w->order() : order_arg(*w, which));
  if (!t) return Value::str("");
  return Value::str(key ? t->info().key_expr : t->info().for_expr);
}

Value ordscope(const char* op, Args& a) {
  WorkArea& w = need(op);
  int which = static_cast<int>(num_arg(a, 0, 0)) == 1 ? 1 : 0;
  Value prev = w.scope(which);
  if (a.size() > 1) w.set_scope(which, arg(a, 1));
  return prev;
}

Value dbsetrelation(const char* op, Args& a) {
  WorkArea& w = need(op);
  int child = area_arg(arg(a, 0));
  if (!W().area(child)) xb::throw_error(xb::EG_NOALIAS, "Alias no existe", op, a, "DBFCDX");
  xb::BlockPtr key = block_arg(a, 1);
  std::string text = trimmed(str_arg(a, 2));
  if (!key && !text.empty()) key = xb::compile_block(text);
  if (!key) xb::throw_error(xb::EG_ARG, "Relación sin expresión", op, a);
  if (text.empty()) text = key->text();
  w.add_relation(child, key, text);
  return Value::nil();
}

Value dbinfo(const char* op, Args& a) {
  WorkArea& w = need(op);
  switch (num_arg(a, 0, 0)) {
    case 1: return Value::logical(w.table().read_only() == false && w.table().shared() == false);  // exclusive
    case 2: return Value::str(w.table().path());  // full path
    case 3: return Value::str(".dbf");
    case 4: return Value::num(w.fields().size());
    case 5: return Value::logical(w.table().shared());
    case 6: return Value::logical(w.table().read_only());
    default: return Value::nil();
  }
}

Value lupdate(const char*, Args&) {
  WorkArea* w = cur();
  if (!w) return Value::date(0);
  const Header& h = w->table().header();
  int y = h.year < 1950 ? h.year + 100 : h.year;  // two-digit years written by old programs
  return Value::date(xb::ymd_to_day(y, h.month, h.day));
}

// One routine of the table. The body receives its own name, so that errors
// and the engine's own messages name the operation without the row repeating it.
using Body = Value (*)(const char* op, Args& a);
struct Routine {
  const char* name;
  Body body;
};

const std::vector<Routine>& routines() {
  static const std::vector<Routine> t = {
      {"DBUSEAREA", dbusearea},
      {"DBSELECTAREA", [](const char* op, Args& a) {
         int n = arg(a, 0).is_num() ? static_cast<int>(arg(a, 0).n()) : W().find_alias(str_arg(a, 0));
         if (n == 0 && !arg(a, 0).is_num())
           xb::throw_error(xb::EG_NOALIAS, "Alias no existe: " + str_arg(a, 0), op, a, "DBFCDX");
         W().select(n);
         return Value::nil();
       }},
      {"DBCREATE", dbcreate},
      {"DBAPPEND", [](const char* op, Args& a) {
         W().neterr = !need(op).append_blank(log_arg(a, 0, true));
         return Value::nil();
       }},
      {"DBDELETE", [](const char* op, Args&) {
         need(op).delete_record();
         return Value::nil();
       }},
      {"DBRECALL", [](const char* op, Args&) {
         need(op).recall();
         return Value::nil();
       }},
      {"DBGOTO", [](const char* op, Args& a) {
         need(op).go_to(static_cast<uint32_t>(std::max(0L, num_arg(a, 0, 0))));
         return Value::nil();
       }},
      {"DBGOTOP", [](const char* op, Args&) {
         need(op).go_top();
         return Value::nil();
       }},
      {"DBGOBOTTOM", [](const char* op, Args&) {
         need(op).go_bottom();
         return Value::nil();
       }},
      {"DBSKIP", [](const char* op, Args& a) {
         need(op).skip(num_arg(a, 0, 1));
         return Value::nil();
       }},
      {"DBSEEK", [](const char* op, Args& a) {
         return Value::logical(need(op).seek(arg(a, 0), log_arg(a, 1, xb::settings().softseek), log_arg(a, 2, false)));
       }},
      {"FOUND", [](const char*, Args&) { return Value::logical(cur() && cur()->found()); }},
      {"EOF", [](const char*, Args&) { return Value::logical(!cur() || cur()->eof()); }},
      {"BOF", [](const char*, Args&) { return Value::logical(!cur() || cur()->bof()); }},
      {"RECNO", [](const char*, Args&) { return Value::num(cur() ? cur()->recno() : 0); }},
      {"RECCOUNT", [](const char*, Args&) { return Value::num(cur() ? cur()->record_count() : 0); }},
      {"LASTREC", [](const char*, Args&) { return Value::num(cur() ? cur()->record_count() : 0); }},
      {"DELETED", [](const char*, Args&) { return Value::logical(cur() && cur()->deleted()); }},
      {"FIELDGET", fieldget},
      {"FIELDPUT", fieldput},
      {"FIELDPOS", [](const char*, Args& a) {
         return Value::num(cur() ? cur()->field_index(trimmed(str_arg(a, 0))) + 1 : 0);
       }},
      {"FIELDNAME", fieldname},
      {"FIELD", fieldname},
      {"FCOUNT", [](const char*, Args&) { return Value::num(cur() ? cur()->fields().size() : 0); }},
      {"DBSTRUCT", dbstruct},
      {"DBRLOCK", [](const char*, Args& a) {
         WorkArea* w = cur();
         if (!w) return Value::logical(false);
         if (arg(a, 0).is_nil()) {
           w->unlock_all();
           return Value::logical(w->lock_record());
         }
         return Value::logical(w->lock_record(static_cast<uint32_t>(std::max(0L, num_arg(a, 0, 0)))));
       }},
      {"RLOCK", [](const char*, Args&) {
         WorkArea* w = cur();
         if (!w) return Value::logical(false);
         w->unlock_all();
         return Value::logical(w->lock_record());
       }},
      {"FLOCK", [](const char*, Args&) {
         WorkArea* w = cur();
         if (!w) return Value::logical(false);
         w->unlock_all();
         return Value::logical(w->lock_file());
       }},
      {"DBRUNLOCK", [](const char*, Args& a) {
         if (WorkArea* w = cur()) {
           if (arg(a, 0).is_num()) w->unlock_record(static_cast<uint32_t>(std::max(0L, num_arg(a, 0, 0))));
           else w->unlock_all();
         }
         return Value::nil();
       }},
      {"DBUNLOCK", [](const char*, Args&) {
         if (cur()) cur()->unlock_all();
         return Value::nil();
       }},
      {"DBUNLOCKALL", [](const char*, Args&) {
         for (int n : W().used_areas()) W().area(n)->unlock_all();
         return Value::nil();
       }},
      {"DBRLOCKLIST", [](const char*, Args&) {
         std::vector<Value> out;
         if (WorkArea* w = cur())
           for (uint32_t r : w->table().locked_records()) out.push_back(Value::num(r));
         return Value::array(std::move(out));
       }},
      {"NETERR", [](const char*, Args& a) {
         bool prev = W().neterr;
         if (arg(a, 0).is_logical()) W().neterr = arg(a, 0).l();
         return Value::logical(prev);
       }},
      {"ORDCONDSET", ordcondset},
      {"ORDCREATE", ordcreate},
      {"ORDLISTADD", [](const char* op, Args& a) {
         need(op).order_list_add(resolve_file(trimmed(str_arg(a, 0)), ".cdx"));
         return Value::nil();
       }},
      {"ORDLISTCLEAR", [](const char*, Args&) {
         if (cur()) cur()->order_list_clear();
         return Value::nil();
       }},
      {"ORDLISTREBUILD", [](const char* op, Args&) {
         need(op).reindex();
         return Value::nil();
       }},
      {"ORDSETFOCUS", ordsetfocus},
      {"DBSETORDER", [](const char*, Args& a) {
         if (cur()) cur()->set_order(static_cast<int>(num_arg(a, 0, 0)));
         return Value::nil();
       }},
      {"ORDKEY", [](const char*, Args& a) { return ord_text(a, true); }},
      {"INDEXKEY", [](const char*, Args& a) { return ord_text(a, true); }},
      {"ORDFOR", [](const char*, Args& a) { return ord_text(a, false); }},
      {"ORDNAME", [](const char*, Args& a) {
         WorkArea* w = cur();
         Tag* t = w ? w->order_tag(order_arg(*w, arg(a, 0))) : nullptr;
         return Value::str(t ? t->info().name : "");
       }},
      {"ORDBAGNAME", [](const char*, Args& a) {
         WorkArea* w = cur();
         return Value::str(w ? w->order_bag(order_arg(*w, arg(a, 0))) : "");
       }},
      {"ORDNUMBER", [](const char*, Args& a) {
         return Value::num(cur() ? cur()->order_number(trimmed(str_arg(a, 0))) : 0);
       }},
      {"INDEXORD", [](const char*, Args&) { return Value::num(cur() ? cur()->order() : 0); }},
      {"ORDKEYCOUNT", [](const char*, Args&) { return Value::num(cur() ? cur()->key_count() : 0); }},
      {"ORDKEYNO", [](const char*, Args&) { return Value::num(cur() ? cur()->key_no() : 0); }},
      {"ORDSCOPE", ordscope},
      {"DBSETFILTER", [](const char* op, Args& a) {
         WorkArea& w = need(op);
         std::string text = trimmed(str_arg(a, 1));
         xb::BlockPtr b = arg(a, 0).is_block() ? arg(a, 0).b() : nullptr;
         if (!b && arg(a, 0).is_str()) text = trimmed(arg(a, 0).s());
         if (!b && !text.empty()) b = xb::compile_block(text);
         w.set_filter(b, text);
         return Value::nil();
       }},
      {"DBFILTER", [](const char*, Args&) { return Value::str(cur() ? cur()->filter_text() : ""); }},
      {"DBCLEARFILTER", [](const char*, Args&) {
         if (cur()) cur()->clear_filter();
         return Value::nil();
       }},
      {"DBSETRELATION", dbsetrelation},
      {"DBCLEARRELATION", [](const char*, Args&) {
         if (cur()) cur()->clear_relations();
         return Value::nil();
       }},
      {"DBRSELECT", [](const char*, Args& a) {
         WorkArea* w = cur();
         long i = num_arg(a, 0, 1);
         if (!w || i < 1 || i > static_cast<long>(w->relations().size())) return Value::num(0);
         return Value::num(w->relations()[static_cast<size_t>(i - 1)].child);
       }},
      {"DBRELATION", [](const char*, Args& a) {
         WorkArea* w = cur();
         long i = num_arg(a, 0, 1);
         if (!w || i < 1 || i > static_cast<long>(w->relations().size())) return Value::str("");
         return Value::str(w->relations()[static_cast<size_t>(i - 1)].text);
       }},
      {"DBCOMMIT", [](const char*, Args&) {
         if (cur()) cur()->commit();
         return Value::nil();
       }},
      {"DBCOMMITALL", [](const char*, Args&) {
         for (int n : W().used_areas()) W().area(n)->commit();
         return Value::nil();
       }},
      {"DBCLOSEAREA", [](const char* op, Args&) {
         W().refuse_if_held(W().selected(), op);
         if (cur()) cur()->flush_record();  // a failed write reaches the handler before the area goes
         W().close(W().selected());
         return Value::nil();
       }},
      {"DBCLOSEALL", [](const char* op, Args&) {
         W().refuse_if_held(0, op);
         for (int n : W().used_areas()) W().area(n)->flush_record();
         W().close_all();
         return Value::nil();
       }},
      {"ALIAS", [](const char*, Args& a) {
         WorkArea* w = W().area(arg(a, 0).is_num() ? static_cast<int>(arg(a, 0).n()) : W().selected());
         return Value::str(w ? w->alias() : "");
       }},
      {"SELECT", [](const char*, Args& a) {
         if (arg(a, 0).is_nil()) return Value::num(W().selected());
         if (arg(a, 0).is_num()) return Value::num(arg(a, 0).n());
         return Value::num(W().find_alias(str_arg(a, 0)));
       }},
      {"USED", [](const char*, Args&) { return Value::logical(cur() != nullptr); }},
      {"__DBPACK", [](const char* op, Args&) {
         need(op).pack();
         return Value::nil();
       }},
      {"__DBZAP", [](const char* op, Args&) {
         need(op).zap();
         return Value::nil();
       }},
      {"__DBCOPY", [](const char* op, Args& a) {
         copy_to(need(op), trimmed(str_arg(a, 0)), names_arg(arg(a, 1)), scope_args(a, 2));
         return Value::logical(true);
       }},
      {"__DBAPP", [](const char* op, Args& a) {
         append_from(need(op), trimmed(str_arg(a, 0)), names_arg(arg(a, 1)), scope_args(a, 2));
         return Value::logical(true);
       }},
      {"__DBLOCATE", [](const char* op, Args& a) { return Value::logical(need(op).locate(scope_args(a, 0))); }},
      {"__DBCONTINUE", [](const char* op, Args&) { return Value::logical(need(op).continue_locate()); }},
      {"DBEVAL", [](const char* op, Args& a) {
         WorkArea& w = need(op);
         xb::BlockPtr body = block_arg(a, 0);
         if (!body) xb::throw_error(xb::EG_ARG, "DBEVAL necesita un bloque", op, a);
         w.for_each(scope_args(a, 1), [&] {
           Args none;
           body->call(none);
           return true;
         });
         return Value::nil();
       }},
      {"DBINFO", dbinfo},
      {"LUPDATE", lupdate},
      {"HEADER", [](const char*, Args&) { return Value::num(cur() ? cur()->table().header().header_length : 0); }},
      {"RECSIZE", [](const char*, Args&) { return Value::num(cur() ? cur()->table().header().record_length : 0); }},
  };
  return t;
}

// Every routine goes through `guarded`, so an engine failure in any of them
// reaches scripts as a runtime error naming the routine.
std::vector<xb::FunctionEntry> registration_rows() {
  std::vector<xb::FunctionEntry> rows;
  for (const Routine& r : routines())
    rows.push_back({r.name, [r](Args& a) { return guarded(r.name, [&] { return r.body(r.name, a); }); }});
  return rows;
}

}  // namespace

void init_engine() {
  static bool done = false;
  if (done) return;
  done = true;
  xb::register_functions(registration_rows());
  xb::set_database_hook(&engine_hook());
}

}  // namespace dbf
