#include "forms/form_routines.h"

#include "common/record_image.h"
#include "common/routine_args.h"
#include "forms/function_keys.h"
#include "forms/layout_card.h"
#include "forms/layout_table.h"
#include "forms/memo_editor.h"
#include "forms/picker.h"
#include "forms/prompt_dialog.h"
#include "forms/prompt_mask.h"
#include "forms/radio_choice.h"
#include "kit/dialog_object.h"
#include "kit/focused_field.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/references.h"

namespace common {

namespace {

using xb::Args;
using xb::Value;
using xb::arg;


PromptPlace prompt_place(const Args& a) {
  return {int_arg(a, 2, 0), int_arg(a, 3, 0), int_arg(a, 4, 0), arg(a, 6).is_logical() && arg(a, 6).l()};
}

// Items, title, row, column, variable, length, (unused), forced default;
// `focused` (the variable of the focused field) wins over the variable.
RadioChoice radio_choice(const Args& a, const std::string& focused) {
  RadioChoice c;
  if (arg(a, 0).is_array())
    for (const Value& v : arg(a, 0).a()->items) c.items.push_back(v.is_str() ? v.s() : std::string());
  c.title = text_arg(a, 1);
  c.row = int_arg(a, 2, 0);
  c.column = int_arg(a, 3, 0);
  c.var = xb::upper_name(focused.empty() ? text_arg(a, 4) : focused);
  c.length = int_arg(a, 5, 0);
  c.forced = int_arg(a, 7, 0);
  return c;
}

// Entry fields are known by the variable they edit; NIL when none.
Value var_or_nil(const kit::FieldRef& f) { return f.id && !f.var.empty() ? Value::str(f.var) : Value(); }

// The control by number, or the entry field of a variable by name.
bool fwkeyboard(const Value& control, int key) {
  const int id = control.is_num() ? static_cast<int>(control.n())
                 : control.is_str() ? kit::field_of_var(control.s()).id
                                    : 0;
  return id != 0 && kit::type_into(id, key);
}

// Memo text, top, left, bottom, right, edit flag.
MemoWindow memo_window(const Args& a) {
  return {int_arg(a, 1, 5), int_arg(a, 2, 10), int_arg(a, 3, 20), int_arg(a, 4, 70),
          !arg(a, 5).is_logical() || arg(a, 5).l()};
}

// Alias, value, column or columns, extra column, filter, another extra
// column, receiving variable.
PickerArgs picker_args(const Args& a) {
  PickerArgs p;
  p.alias = text_arg(a, 0);
  p.value = arg(a, 1);
  if (arg(a, 2).is_array()) {
    for (const Value& c : arg(a, 2).a()->items)
      if (c.is_str()) p.columns.push_back(c.s());
  } else if (arg(a, 2).is_str()) {
    p.columns.push_back(arg(a, 2).s());
  }
  for (size_t i : {3u, 5u})
    if (!text_arg(a, i).empty()) p.columns.push_back(text_arg(a, i));
  p.filter = text_arg(a, 4);
  p.receiver = xb::upper_name(text_arg(a, 6));
  return p;
}

// Ends the dialog given; true, the value the routine gives the flag.
Value FINDLGLEER(const Value& dialog) {
  if (auto d = kit::dialog_of(dialog)) d->end(0);
  return Value::logical(true);
}

// (object expression, control number or NIL, message, arguments...): the
// message goes to the object; with a control number, that number leads the
// arguments (dialogs answer control messages such as SETTEXT(id, text)).
Value ENVMSGOBJ(const Args& a) {
  const Value target = xb::eval(text_arg(a, 0));
  const std::string message = xb::upper_name(text_arg(a, 2));
  if (!target.is_object()) xb::throw_error(xb::EG_NOMETHOD, "El objeto no existe: " + text_arg(a, 0), "ENVMSGOBJ");
  Args args;
  if (arg(a, 1).is_num()) args.push_back(arg(a, 1));
  for (size_t i = 3; i < a.size(); ++i) args.push_back(a[i]);
  Value result;
  if (!target.o()->send(message, args, result))
    xb::throw_error(xb::EG_NOMETHOD, "Mensaje desconocido: " + message, "ENVMSGOBJ");
  return result;
}

// (dialog, loaded layout, fields only, mode): the rows of the layout (the
// loaded `_MP` when none is given) into the caller's dialog.
Value actuareg(const Args& a) {
  auto dlg = kit::dialog_of(arg(a, 0));
  if (!dlg) xb::throw_error(xb::EG_ARG, "Argumento no válido: se esperaba un diálogo", "ACTUAREG", a);
  const Value layout = arg(a, 1).is_array() ? arg(a, 1) : xb::get_var("_MP");
  ACTUAREG(*dlg, layout_rows(layout), log_arg(a, 2, false), int_arg(a, 3, kCardEdit));
  return Value();
}

// What a text editor's key handler answers for the last key.
Value valmemo() {
  switch (VALMEMO(xb::last_key())) {
    case MemoKeyAction::Abandon: return Value::integer(xb::K_ESC);
    case MemoKeyAction::Save: return Value::integer(xb::K_CTRL_W);
    case MemoKeyAction::Edit: break;
  }
  return Value::integer(0);
}

}  // namespace

void register_form_routines() {
  xb::register_functions({
      {"IGUAL_VAR", [](Args&) { IGUAL_VAR(); return Value(); }},
      {"INIC_VAR", [](Args&) { INIC_VAR(); return Value(); }},
      {"REPL_VAR", [](Args&) { return Value::logical(REPL_VAR()); }},
      {"PUBLICA", [](Args& a) { PUBLICA(text_arg(a, 0), arg(a, 1)); return Value(); }},
      {"LEEPANT", [](Args& a) { LEEPANT(text_arg(a, 0), int_arg(a, 1, kCardEdit)); return Value(); }},
      {"LEEPANT2", [](Args& a) { LEEPANT2(text_arg(a, 0), int_arg(a, 1, kCardEdit)); return Value(); }},
      {"VALIDATFIC", [](Args&) { return Value::logical(VALIDATFIC()); }},
      {"GETMEMO", [](Args& a) { return Value::logical(GETMEMO(text_arg(a, 0), memo_window(a))); }},
      {"VALMEMO", [](Args&) { return valmemo(); }},
      {"ACTUAREG", [](Args& a) { return actuareg(a); }},
      {"LEER_DATOS", [](Args& a) { (void)LEER_DATOS(arg(a, 0), text_arg(a, 1), prompt_place(a)); return Value(); }},
      {"COGE3", [](Args& a) { return COGE3(text_arg(a, 0)); }},
      {"LON", [](Args& a) { return Value::integer(LON(arg(a, 0))); }},
      {"CALCULANCHO", [](Args& a) { return Value::integer(CALCULANCHO(text_arg(a, 0))); }},
      {"SAVETECLAS", [](Args&) { SAVETECLAS(); return Value(); }},
      {"ANULATECLAS", [](Args& a) { ANULATECLAS(arg(a, 0)); return Value(); }},
      {"RESTORTECLAS", [](Args& a) { RESTORTECLAS(arg(a, 0)); return Value(); }},
      {"MENUTO", [](Args& a) { return MENUTO(radio_choice(a, text_arg(a, 8))); }},
      {"MENUTO2", [](Args& a) { return MENUTO2(radio_choice(a, {})); }},
      {"READVAR", [](Args&) { return var_or_nil(kit::focused_field()); }},
      {"BUSCAOGET", [](Args&) { return Value::logical(kit::focused_field().id != 0); }},
      {"MIREADVAR1", [](Args&) { return var_or_nil(kit::field_before_focus()); }},
      {"MIREADVAR3", [](Args& a) { return var_or_nil(kit::field_of_var(text_arg(a, 0))); }},
      {"BUSCAOBRW", [](Args&) { return Value::integer(kit::last_grid()); }},
      {"FWKEYBOARD", [](Args& a) { return Value::logical(fwkeyboard(arg(a, 0), int_arg(a, 1, 0))); }},
      // The flag, passed by reference, is set before the dialog ends.
      {"FINDLGLEER", [](Args& a) { xb::set_ref_arg(a, 0, Value::logical(true)); return FINDLGLEER(arg(a, 1)); }},
      {"ENVMSGOBJ", [](Args& a) { return ENVMSGOBJ(a); }},
      {"PESQUISA", [](Args& a) { return Value::logical(PESQUISA(picker_args(a))); }},
      {"TECLAS", [](Args& a) { return Value::logical(TECLAS(text_arg(a, 0))); }},
      {"BUSCAOBJ", [](Args&) { return kit::active_dialog_value(); }},
  });
}

}  // namespace common
