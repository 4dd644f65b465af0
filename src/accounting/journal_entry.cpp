#include "accounting/journal_entry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "accounting/cents.h"
#include "accounting/entry_pending.h"
#include "accounting/journal_line.h"
#include "accounting/posting.h"
#include "accounting/posting_intent.h"
#include "accounting/voucher_buffer.h"
#include "accounting/voucher_menus.h"
#include "accounting/voucher_print.h"
#include "common/account_lookups.h"
#include "common/company_table.h"
#include "common/core_tables.h"
#include "common/failure_report.h"
#include "common/record_image.h"
#include "common/variables.h"
#include "counters/doc_counters.h"
#include "dbf/workareas.h"
#include "kit/app.h"
#include "kit/data_grid.h"
#include "kit/msgbox.h"
#include "kit/later_focus.h"
#include "kit/work_area_source.h"
#include "ui/alert.h"
#include "ui/option_rights.h"
#include "xbase/dates.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/native_block.h"
#include "xbase/std_strings.h"

namespace accounting {

namespace {

using xb::Value;

// Thirteen integer digits (the one limit of amounts, cents.h) and a place
// more for a negative amount's parenthesis; a fourteenth digit typed there
// is refused by the field's check, saying the limit.
constexpr const char* kAmountPicture = "@( 99,999,999,999,999.99";
constexpr const char* kHint =
    "Pulse F4 para consultar Código Contable o Cód.Tercero y F7 para aplicar a No.Dcto. en Ctas. por Cobrar o "
    "Ctas. por Pagar";

dbf::WorkAreas& W() { return dbf::workareas(); }

using xb::var_text;
std::string trimmed(const char* name) { return xb::alltrim_text(var_text(name)); }

void set_var(const char* name, const Value& v) { common::assign_or_publish(name, v); }

// A total as the totals row shows it: sign in front, no parentheses. The
// picture holds the limit's thirteen integer digits and the sign.
std::string amount_text(Cents c) {
  return xb::alltrim_text(xb::call_function("TRANSFORM", {cents_value(c), Value::str("99,999,999,999,999.99")}).s());
}

// An unbalanced voucher is saved (it may be finished later) but posting
// leaves it pending while it stays so: the user hears it now, with the
// difference, and not only when posting.
void warn_unbalanced() {
  const Cents diff = voucher_difference();
  if (diff == 0) return;
  const Cents d = to_cents(xb::get_var("XDEBITO")).value_or(0), c = to_cents(xb::get_var("XCREDITO")).value_or(0);
  kit::msg_alert("El asiento no cuadra: débitos " + cents_text(d) + ", créditos " + cents_text(c < 0 ? -c : c) +
                     ", diferencia " + cents_text(diff < 0 ? -diff : diff) +
                     ".\nSe guarda en el pendiente, pero no se podrá contabilizar hasta que cuadre.",
                 "Atención.....");
}

// A new voucher takes the counter's next number when it is saved: another
// terminal may have taken the one shown meanwhile.
void tell_number_when_changed(const std::string& shown) {
  const std::string saved = trimmed("MCOMPROBA");
  if (saved == xb::alltrim_text(shown)) return;
  kit::msg_info("El asiento se guardó con el número " + trimmed("MTIPO_COMP") + " " + saved +
                    ", el siguiente del consecutivo.\nEl número " + xb::alltrim_text(shown) +
                    " que se mostraba ya lo había tomado otro asiento.",
                "Atención.....");
}

// Runs the F4 lookup of a group by name (the lookup dispatcher), when the
// program has it.
void lookup(const char* group, const char* var) {
  if (!xb::function_exists("ZQCONTRA")) return;
  xb::Args args{Value(), Value(), Value(), group ? Value::str(group) : Value(), Value::str(var)};
  xb::call_function("ZQCONTRA", args);
}

bool is_account(const std::string& code) {
  return !xb::alltrim_text(code).empty() && common::BUSNOM(code, " ").find("*****") == std::string::npos;
}

// The account typed on a line: true when the field may be left.
bool valid_account() {
  if (trimmed("MCODIGO").empty()) lookup("G1", "MCODIGO");
  const std::string code = trimmed("MCODIGO");
  if (code.empty()) return false;
  if (code.back() == '.') {
    kit::msg_stop("Código inválido. Debe ser una cuenta de detalle.", "Error.....");
    return false;
  }
  if (is_account(code)) return true;
  // A new code under an existing group must be made a card first.
  const std::string parent = common::ZQNIVANT(code);
  if (xb::alltrim_text(parent).empty() ? false : is_account(parent)) return false;
  // Anything else is said and then taken as an unregistered account: its
  // voucher stays pending at posting until the card exists.
  if (xb::function_exists("CHECK_CONT")) xb::call_function("CHECK_CONT", {Value::str(code)});
  else kit::msg_stop("Nivel anterior del código no existe", "Error.....");
  kit::beep();
  return true;
}

bool valid_party() {
  if (trimmed("MCTA_DIR").empty()) lookup("G3", "MCTA_DIR");
  if (trimmed("MCTA_DIR").empty()) return false;
  if (common::BUSNOMDI(var_text("MCTA_DIR")) == common::kPartyNotFound && xb::function_exists("ZQINCDIR")) {
    // The key typed is the new card's default; the line takes the key the
    // card was written with.
    set_var("lEnviaMensj", Value::logical(true));
    common::PUBLICA("MCLAVE", Value::str(var_text("MCTA_DIR")));
    const Value added = xb::call_function("ZQINCDIR");
    if (added.is_logical() && added.l())
      set_var("MCTA_DIR", Value::str(xb::padr_text(xb::alltrim_text(var_text("MCLAVE")),
                                                   static_cast<long long>(var_text("MCTA_DIR").size()))));
  }
  return !trimmed("MCTA_DIR").empty();
}

// The first day of the open period: "01-" + period + "-" + the start year.
Value first_day_of_period() {
  const Value start = xb::get_var("G_FECHAINI");
  int year = 2000, m = 1, d = 1;
  if (start.is_date() && start.d() != 0) xb::day_to_ymd(start.d(), year, m, d);
  int month = std::atoi(trimmed("G_PERIODO").c_str());
  if (month < 1 || month > 12) month = 1;
  return Value::date(xb::ymd_to_day(year, month, 1));
}

Value working_date() {
  const Value g = xb::get_var("G_FECHA");
  if (g.is_date()) return g;
  if (g.is_str()) return Value::date(xb::text_to_day(g.s()));
  return Value::date(xb::today());
}

void set_container(const char* member, const Value& v) {
  const Value o = xb::get_var("OAP99");
  if (!o.is_object()) return;
  xb::Args args{Value::str(member), v};
  Value r;
  o.o()->send("ADD", args, r);
}

// Opens the pending journal for the entry; false (the entry stops, the
// user told why) when it cannot be opened: held by another terminal, as
// while it posts, a plain message; any other failure through the error
// handler.
[[nodiscard]] bool open_pending() {
  switch (open_entry_pending()) {
    case PendingOpen::Open: break;
    case PendingOpen::Held:
      common::tell_in_use("El pendiente de contabilidad está en uso en otra terminal. Intente más tarde.");
      return false;
    case PendingOpen::Failed: return false;  // the handler told the reason
  }
  set_var("_ME", Value());
  common::INIC_VAR();
  set_var("MFECHA_COM", working_date());
  return true;
}

// The columns of the pending list.
void pending_list_columns() {
  auto col = [](const char* title, const char* field, int width) {
    return Value::array({Value::str(title), Value::str(field), Value(), Value(), Value::integer(width)});
  };
  set_var("B_M", Value::array({col("Tp.Comp", "TIPO_COMP", 10), col("Comprobante", "COMPROBA", 13),
                               col("Fecha Comp.", "FECHA_COM", 13)}));
}

// The header of the voucher from its first buffered line.
void header_from_buffer() {
  dbf::WorkArea& b = *W().area(W().find_alias(kBufferAlias));
  b.go_top();
  if (b.eof()) return;
  set_var("MTIPO_COMP", common::field_value(b, "TIPO_COMP"));
  set_var("MCOMPROBA", common::field_value(b, "COMPROBA"));
  set_var("MFECHA_COM", common::field_value(b, "FECHA_COM"));
}

// The voucher the user chose in the pending list, and what to do with it.
enum class Start { New, Change, End, Leave };

Start choose_voucher(VoucherState& st) {
  if (!load_pending_list()) return Start::New;
  pending_list_columns();
  W().select(W().find_alias(kBufferAlias));
  switch (MUESTRAPEND("Documentos Pendientes en Contabilidad")) {
    case PendingChoice::Leave: return Start::Leave;
    case PendingChoice::New: return Start::New;
    case PendingChoice::Chosen: break;
  }
  dbf::WorkArea& b = *W().current();
  const std::string key = common::field_value(b, "TIPO_COMP").s() + common::field_value(b, "COMPROBA").s();
  st.old_key = key;
  set_var("_XD", Value::str(key));
  const int respu = static_cast<int>(xb::get_var("RESPU").n());
  // The lines of a batch that an interrupted posting run left half posted
  // are named by the run's record: they stay as they are until the next
  // run finishes them.
  if (respu == 1 || respu == 2) {
    const auto held = interrupted_keys(pending_journal_path());
    if (std::find(held.begin(), held.end(), key) != held.end()) {
      kit::msg_stop("El asiento " + xb::rtrim_text(key) +
                        " quedó a medio contabilizar por una contabilización interrumpida.\nContabilice para "
                        "terminarlo; entretanto no se puede modificar ni eliminar.",
                    "Atención.....");
      return Start::End;
    }
  }
  if (respu == 2) {
    delete_pending_voucher(key);
    return Start::End;
  }
  if (respu != 1) return Start::End;
  st.modifying = true;
  st.is_new = false;
  return Start::Change;
}

class EntryDialog {
 public:
  EntryDialog(VoucherState& st, EntryOutcome& out)
      : st_(st), out_(out), dlg_("DLG_AS_CONTAB", "Asiento Contable"), src_(W().find_alias(kBufferAlias)),
        focus_(dlg_) {
    header_locked_ = st_.modifying;
    build();
  }

  void run() {
    // The dialog's own keys, the caller's put back after.
    xb::SetKeyGuard keys;
    xb::set_key(xb::K_F4, xb::native_block([](xb::Args& a) {
      const std::string var = a.size() > 2 && a[2].is_str() ? xb::upper_text(a[2].s()) : std::string();
      if (var == "MCODIGO") lookup("G1", "MCODIGO");
      else if (var == "MCTA_DIR") lookup("G3", "MCTA_DIR");
      else if (var == "MDETALLE") lookup("G6", "MDETALLE");
      else if (var == "MTIPO") VALTIPCO(var_text("MCODIGO"), "MTIPO", true);
      return Value();
    }));
    xb::set_key(xb::K_F3, xb::native_block([this](xb::Args&) {
      if (!header_locked_) lookup(nullptr, "MTIPO_COMP");
      return Value();
    }));
    xb::set_key(xb::K_F7, xb::native_block([](xb::Args& a) {
      const std::string var = a.size() > 2 && a[2].is_str() ? xb::upper_text(a[2].s()) : std::string();
      const std::string code = trimmed("MCODIGO");
      const bool open_items = code.rfind("1.3.", 0) == 0 || code.rfind("1.5.", 0) == 0 || code.rfind("2.", 0) == 0;
      if (var != "MNUMERO" || !open_items || !xb::function_exists("CONSULCTASCP")) return Value();
      xb::call_function("CONSULCTASCP", {Value::str("MNUMERO")});
      for (const char* f : {"MNUMERO", "MDETALLE"}) set_var(f, Value::str(std::string(var_text(f).size(), ' ')));
      set_var("MMONTO", Value::num(0, 18, 2));
      return Value();
    }));
    if (!header_locked_ && trimmed("MTIPO_COMP").empty()) {
      MENUTIPCMP("MTIPO_COMP", "CON");
      after_type();
    }
    if (!trimmed("MTIPO_COMP").empty()) show_type_name();
    dlg_.on_init([this] {
      show_totals();
      focus_.later(header_locked_ ? 150 : 101);
    });
    dlg_.activate();
  }

 private:
  void build() {
    dlg_.default_size(800, 600);
    auto header = [this] { return !header_locked_; };
    auto line = [this] { return header_locked_ && line_active_; };
    dlg_.get(101, kit::bind_var("MTIPO_COMP")).picture("@!").when(header).valid([this] { return valid_type(); });
    dlg_.say(102, "");
    dlg_.get(103, kit::bind_var("MCOMPROBA")).picture("@!").when(header).valid([] {
      return !trimmed("MCOMPROBA").empty();
    });
    dlg_.get(104, kit::bind_var("MFECHA_COM")).when(header).valid([this] { return valid_date(); });
    dlg_.get(105, kit::bind_var("MCODIGO")).picture("@!").when(line).valid([this] {
      const bool ok = valid_account();
      if (ok) dlg_.item(120).set_text(common::BUSNOM(var_text("MCODIGO"), " "));
      return ok;
    });
    dlg_.get(106, kit::bind_var("MCTA_DIR")).picture("@!").when(line).valid([this] {
      const bool ok = valid_party();
      if (ok) dlg_.item(121).set_text(common::BUSNOMDI(var_text("MCTA_DIR")));
      return ok;
    });
    dlg_.get(107, kit::bind_var("MTIPO")).picture("@!").when(line).valid([] {
      return VALTIPCO(var_text("MCODIGO"), "MTIPO");
    });
    dlg_.get(108, kit::bind_var("MNUMERO")).picture("@!").when(line).valid([this] { return valid_number(); });
    dlg_.get(109, kit::bind_var("MDETALLE")).picture("@KS19").when(line).valid([this] {
      if (!dotted_ && trimmed("MDETALLE").rfind('.', 0) == 0) dotted_ = true;
      if (dotted_) party_description();
      return true;
    });
    dlg_.get(110, kit::bind_var("MMONTO")).picture(kAmountPicture).when(line).valid([this] {
      const std::string refusal = amount_refusal(xb::get_var("MMONTO"), editing_);
      if (refusal.empty()) return true;
      kit::msg_stop(refusal, "Error.....");
      return false;
    });
    dlg_.get(111, kit::bind_var("MVENCE")).when(line).valid([this] { return leave_due_date(); });

    grid_ = dlg_.data_grid(150);
    grid_.bind(src_);
    // Every column in view on the smallest screen: the detail gives up its
    // width (the rest of a longer one after "…"); the amount keeps room for
    // the limit of amounts.
    kit::GridColumn detail = kit::shown_field_column("DETALLE", "Detalle ó Concepto", 14);
    detail.keep_width = true;
    grid_.column(kit::shown_field_column("CODIGO", "Código Contable", 16))
        .column(kit::shown_field_column("CTA_DIR", "Cd.Tercero", 10))
        .column(kit::shown_field_column("TIPO", "Td", 3))
        .column(kit::shown_field_column("NUMERO", "No.Dcto", 9))
        .column(detail)
        .column(kit::shown_field_column("MONTO", "Importe ó Valor", 21, kAmountPicture))
        .column(kit::shown_field_column("VENCE", "Fc.Vencim.", 10))
        .freeze(2);
    grid_.on_change([this] { show_row_names(); });

    for (int id : {120, 121}) dlg_.say(id, "");
    // Each total right after its label, so that no figure reads as the
    // next label's.
    for (int id : {122, 123, 124, 125}) dlg_.say(id, "");
    dlg_.say(130, kHint);

    dlg_.button(222, "&Incluír", [this] { include(); });
    dlg_.button(223, "&Modificar", [this] { modify(); });
    dlg_.button(224, "&Eliminar", [this] { remove(); });
    // Ending never waits on a half-typed line.
    dlg_.button(225, "&Terminar", [this] {
         if (finish()) close();
       }).cancel();
    dlg_.valid([this] { return on_end(); });
  }

  void close() {
    closing_ = true;
    dlg_.end(1);
  }

  void show_type_name() { dlg_.item(102).set_text(common::BUSNOMKEY(var_text("MTIPO_COMP")).substr(0, 32)); }

  // The number a new voucher shows while it is typed: the counter's next.
  void after_type() {
    if (!st_.is_new) return;
    const int slot = voucher_counter(var_text("MTIPO_COMP"));
    std::string number = slot ? common::INICIDOC(slot) : "00001";
    if (slot && xb::alltrim_text(number).empty()) number = "00001";
    number.resize(8, ' ');
    set_var("MCOMPROBA", Value::str(number));
  }

  bool valid_type() {
    if (trimmed("MTIPO_COMP").empty()) MENUTIPCMP("MTIPO_COMP", "CON");
    after_type();
    if (trimmed("MTIPO_COMP").empty()) return false;
    show_type_name();
    dlg_.refresh();
    return true;
  }

  bool valid_date() {
    const Value d = xb::get_var("MFECHA_COM");
    if (!d.is_date() || d.d() == 0) set_var("MFECHA_COM", first_day_of_period());
    if (!common::RET_DOS(xb::get_var("MFECHA_COM"))) return false;
    if (trimmed("MTIPO_COMP").empty() || trimmed("MCOMPROBA").empty()) return false;
    header_locked_ = true;
    line_active_ = true;
    editing_ = 0;
    dlg_.refresh();
    focus_.later(105);
    return true;
  }

  // Appends the third party's name to a short description.
  void party_description() {
    const std::string name = xb::rtrim_text(common::BUSNOMDI(var_text("MCTA_DIR")));
    std::string d = var_text("MDETALLE");
    const size_t width = d.size() ? d.size() : 35;
    if (dotted_) {
      d = name;
    } else {
      const std::string now = xb::rtrim_text(d);
      if (now.size() >= width / 2 || now.find(name) != std::string::npos) return;
      d = now.empty() ? name : now + " " + name;
    }
    d.resize(width, ' ');
    set_var("MDETALLE", Value::str(d));
  }

  bool valid_number() {
    if (trimmed("MNUMERO").empty()) return false;
    if (!trimmed("MCTA_DIR").empty()) party_description();
    dlg_.refresh();
    return true;
  }

  // Leaving the due date with Enter (or with a date typed), not with Up,
  // stores the line and proposes the next one.
  bool leave_due_date() {
    const int key = xb::last_key();
    const Value d = xb::get_var("MVENCE");
    if (key == xb::K_UP || (key != xb::K_ENTER && !(d.is_date() && d.d() != 0))) return true;
    if (!GRABAITEMCON(editing_)) {
      focus_.later(105);
      return true;
    }
    editing_ = 0;
    PUTSLDCONTRP();
    grid_.go_bottom();
    dlg_.refresh();
    show_totals();
    focus_.later(105);
    return true;
  }

  void include() {
    if (!header_locked_) {
      kit::beep();
      return;
    }
    line_active_ = true;
    editing_ = 0;
    PUTSLDCONTRP();
    dlg_.refresh();
    focus_.later(105);
  }

  dbf::WorkArea& buffer() { return *W().area(W().find_alias(kBufferAlias)); }

  void modify() {
    dbf::WorkArea& b = buffer();
    if (!header_locked_ || b.eof() || buffer_lines() == 0) {
      kit::beep();
      return;
    }
    for (const char* f : {"CODIGO", "CTA_DIR", "TIPO", "NUMERO", "DETALLE", "MONTO", "VENCE"})
      set_var((std::string("M") + f).c_str(), common::field_value(b, f));
    editing_ = b.recno();
    line_active_ = true;
    dlg_.refresh();
    focus_.later(105);
  }

  void remove() {
    dbf::WorkArea& b = buffer();
    if (b.eof() || buffer_lines() == 0) return;
    kit::beep();
    if (!ui::confirm_delete_record("Atención....")) return;
    remove_line(b.recno());
    grid_.refresh();
    show_totals();
  }

  // The end-of-voucher menu; true when the dialog is to close.
  bool finish() {
    if (buffer_lines() == 0) return true;
    const EndChoice c = FINASIENTO(true);
    out_.print = out_.post = false;
    set_container("lPrint", Value::logical(false));
    set_container("lContabilz", Value::logical(false));
    switch (c) {
      case EndChoice::Resume:
        focus_.later(150);
        return false;
      case EndChoice::Close:
      case EndChoice::Drop:
        return true;
      case EndChoice::Save:
      case EndChoice::Post:
        break;
    }
    warn_unbalanced();
    const std::string shown = var_text("MCOMPROBA");
    if (!GRABAASIENTO(st_)) return false;
    tell_number_when_changed(shown);
    set_container("cElDocImp", Value::str(var_text("MTIPO_COMP") + var_text("MCOMPROBA")));
    clear_line_fields();
    ui::AlertOptions o;
    o.message = " ¿ Desea imprimir Comprobante ?";
    o.buttons = {"&Si", "&No"};
    o.title = "Atención......";
    out_.print = ui::ALERT(o) == 1;
    out_.post = c == EndChoice::Post;
    set_container("lPrint", Value::logical(out_.print));
    set_container("lContabilz", Value::logical(out_.post));
    return true;
  }

  // Esc and the close box: leave an empty voucher, give up the line being
  // typed, or end the voucher through its menu.
  bool on_end() {
    if (closing_) return true;
    if (buffer_lines() == 0) {
      out_.left = true;
      return true;
    }
    if (line_active_) {
      clear_line_fields();
      line_active_ = false;
      editing_ = 0;
      dlg_.refresh();
      focus_.later(150);
      return false;
    }
    return finish();
  }

  void show_row_names() {
    dbf::WorkArea& b = buffer();
    if (b.eof()) return;
    dlg_.item(120).set_text(common::BUSNOM(common::field_value(b, "CODIGO").s(), " "));
    dlg_.item(121).set_text(common::BUSNOMDI(common::field_value(b, "CTA_DIR").s()));
    show_totals();
  }

  void show_totals() {
    const auto d = to_cents(xb::get_var("XDEBITO")).value_or(0);
    const auto c = to_cents(xb::get_var("XCREDITO")).value_or(0);
    const Cents diff = d == 0 && c == 0 ? 0 : -(d + c);
    const std::string lines = xb::alltrim_text(
        xb::call_function("TRANSFORM", {Value::integer(buffer_lines()), Value::str("@ 99,999")}).s());
    dlg_.item(122).set_text(lines);
    dlg_.item(123).set_text(amount_text(d));
    dlg_.item(124).set_text(amount_text(c));
    kit::Control dif = dlg_.item(125);
    dif.set_text(amount_text(diff));
    dif.set_colors(diff < 0 ? kit::rgb(128, 0, 0) : kit::rgb(0, 0, 0), kit::rgb(236, 233, 216));
  }

  VoucherState& st_;
  EntryOutcome& out_;
  kit::Dialog dlg_;
  kit::WorkAreaSource src_;
  kit::DataGrid grid_;
  kit::LaterFocus focus_;
  bool header_locked_ = false;
  bool line_active_ = false;
  bool dotted_ = false;
  bool closing_ = false;
  uint32_t editing_ = 0;
};

}  // namespace

EntryOutcome DLGASTCONT() {
  EntryOutcome out;
  if (!ui::may_run(kJournalEntryOption)) {
    out.left = true;
    return out;
  }
  // A core table another terminal holds, the wait for it cancelled: the
  // option ends here instead of opening a dialog without its tables.
  if (!common::ZQABRE()) {
    out.left = true;
    W().close_all();
    return out;
  }
  if (const int dic = W().find_alias("DICDAT")) {
    const std::string two = "LEN(TRIM(KEY))==2";
    W().area(dic)->set_filter(xb::compile_block(two), two);
  }
  if (!open_pending()) {
    out.left = true;
    W().close_all();
    return out;
  }
  VoucherState st;
  st.publish();
  if (!open_buffer()) {
    out.left = true;
    W().close_all();
    return out;
  }
  const Start start = choose_voucher(st);
  st.publish();
  if (start == Start::Leave || start == Start::End) {
    out.left = start == Start::Leave;
    close_buffer();
    W().close_all();
    return out;
  }
  load_voucher(start == Start::Change ? st.old_key : "");
  if (start == Start::Change) header_from_buffer();
  W().select(W().find_alias(kBufferAlias));
  {
    EntryDialog dlg(st, out);
    dlg.run();
  }
  close_buffer();
  W().close_all();
  return out;
}

void ZQCON41() {
  if (!ui::may_run("ZQCON41") || !common::ALERTDOC()) return;
  // The entry works without the print formats: a printing that needs them
  // asks for them again and stops there.
  (void)ensure_voucher_formats();
  for (;;) {
    common::assign_or_publish("G_APL", Value::str("CON"));
    const EntryOutcome o = DLGASTCONT();
    if (o.left) break;
    if (o.print) SELECFRMCNT();
    if (o.post) {
      common::ZQABRE();
      // The run tells the user how it went.
      (void)post_pending({"CON", PostingTake::Picker, {}});
    }
    ui::AlertOptions q;
    q.message = "¿ Desea trabajar con otro comprobante ?";
    q.buttons = {"  &Si  ", "  &No  "};
    q.title = "Atención......";
    if (ui::ALERT(q) != 1) break;
  }
  W().close_all();
}

}  // namespace accounting
