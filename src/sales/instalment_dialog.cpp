/*
 * Shows the instalment-sale dialog. The document's total less its withholdings, minus a down
 * payment, gives the amount financed; the dialog shows the plan's interest and lets the user
 * generate a series of instalments and edit it in a grid before accepting. PlanDialog reads the
 * document variables in its constructor and, for a changed document, rebuilds the saved plan from
 * the conversion rows. On acceptance it publishes NCUOTAINIC, XNUMGIRO and XINTERES; on cancel it
 * clears LVTAPLAZOS and the published series. The grid reads series_ by reference through
 * SeriesRows, and the interest account in CCTA_INTER is offered back to the settings however the
 * dialog closes.
 */
#include "sales/instalment_dialog.h"

#include <algorithm>
#include <functional>

#include "common/company_table.h"
#include "common/date_text.h"
#include "common/f4_lookup.h"
#include "common/failure_report.h"
#include "common/routine_args.h"
#include "common/field_reads.h"
#include "common/variables.h"
#include "dbf/engine_error.h"
#include "dbf/workareas.h"
#include "kit/app.h"
#include "kit/data_grid.h"
#include "kit/dialog.h"
#include "kit/later_focus.h"
#include "kit/msgbox.h"
#include "runner/net.h"
#include "sales/instalments.h"
#include "sales/payment_form.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/native_block.h"
#include "xbase/number_format.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

using xb::Value;

constexpr const char* kMoneyPicture = "99,999,999,999.99";
constexpr const char* kAccountVar = "CCTA_INTER";
constexpr size_t kAccountWidth = 20;

// A value that cannot be read as cents counts as 0, so a blank or non-numeric variable gives a
// zero amount.
Cents cents(const Value& v) { return accounting::to_cents(v).value_or(0); }
double money(Cents c) { return static_cast<double>(c) / 100.0; }
// Cents become a 17-wide number with 2 decimals, e.g. 12345 cents -> 123.45.
Value money_value(Cents c) { return Value::num(money(c), 17, 2); }

// Formats through TRANSFORM with kMoneyPicture and trims the padding, e.g. 123456789 cents ->
// "1,234,567.89".
std::string amount_text(Cents c) {
  return xb::alltrim_text(xb::call_function("TRANSFORM", {money_value(c), Value::str(kMoneyPicture)}).s());
}

std::string settings_path() { return common::company_table("ZQWOR10", "ZQWOR10.DBF"); }

// The company's interest income account (CTA_COBIN), blank when the
// settings cannot be read.
std::string saved_interest_account() {
  // Only the first record of the settings table is read; a missing file or an empty table leaves
  // the account blank.
  std::string account;
  if (xb::is_file(xb::resolve_path(settings_path()))) {
    common::OpenedTable t(settings_path(), "WOR10PLZ");
    if (t.ok()) {
      t.area().go_top();
      if (!t.area().eof()) account = common::field_text(t.area(), "CTA_COBIN");
    }
  }
  // Padded to kAccountWidth so the GET bound to CCTA_INTER has its width from the start.
  return xb::padr_text(account, kAccountWidth);
}

// Writes the interest account back under the settings' record lock; the
// user is told when it could not be written.
void save_interest_account(const std::string& account) {
  const std::string trimmed = xb::alltrim_text(account);
  // Nothing is written for a blank account or one equal to what the settings already hold, which
  // is re-read here.
  if (trimmed.empty() || trimmed == xb::alltrim_text(saved_interest_account())) return;
  std::string why;
  try {
    common::OpenedTable t(settings_path(), "WOR10PLZ");
    if (!t.ok()) {
      why = "no se pudo abrir";
    } else {
      dbf::WorkArea& s = t.area();
      s.go_top();
      // An empty table gets its first record appended under APPENDLOCK; otherwise the first record
      // is locked with LOCKR. If either lock fails, `why` is set and nothing is written.
      if (s.eof() ? runner::APPENDLOCK() : runner::LOCKR()) {
        common::put_field(s, "CTA_COBIN", Value::str(trimmed));
        s.commit();
        s.unlock_all();
      } else {
        why = "otra estación tiene el registro";
      }
    }
  } catch (const dbf::DbfError& e) {
    why = e.what();
  }
  if (!why.empty())
    common::report_failure("DLGVTAPLAZO",
                           "No se guardó la cuenta de intereses " + trimmed + " en " + settings_path() + ": " + why);
}

// The instalments and rate of the document's conversion rows (a changed
// document), or nothing when it has none.
bool saved_plan(int& instalments, double& rate) {
  // Scans the conversion rows from the top and takes the first undeleted one whose TPF and NUMFAC
  // match the trimmed VTIPO and VNUMERO.
  const std::string path = common::company_table("ZQPDTFIN", "ZQPDTFIN.DBF");
  if (!xb::is_file(xb::resolve_path(path))) return false;
  common::OpenedTable t(path, "PDTFINPLZ");
  if (!t.ok()) return false;
  dbf::WorkArea& a = t.area();
  const std::string kind = xb::alltrim_text(xb::var_text("VTIPO"));
  const std::string number = xb::alltrim_text(xb::var_text("VNUMERO"));
  for (a.go_top(); !a.eof(); a.skip(1)) {
    if (a.deleted() || common::field_trimmed(a, "TPF") != kind || common::field_trimmed(a, "NUMFAC") != number)
      continue;
    instalments = static_cast<int>(common::field_value(a, "CUOTAS").n());
    rate = common::field_value(a, "TASA").n();
    return true;
  }
  return false;
}

// The series as the grid's rows: row n is instalment n.
class SeriesRows : public kit::GridSource {
 public:
  explicit SeriesRows(const Series& series) : series_(series) {}
  // Rows are numbered from 1; row 0 stands for an empty series.
  void go_top() override { row_ = series_.empty() ? 0 : 1; }
  void go_bottom() override { row_ = static_cast<uint32_t>(series_.size()); }
  long skip(long n) override {
    if (series_.empty()) return 0;
    // The move is clamped to the series and the distance actually moved is returned, e.g. 5 rows
    // standing on 4, skip(3) lands on 5 and returns 1.
    const long to = std::clamp<long>(static_cast<long>(row_) + n, 1, static_cast<long>(series_.size()));
    const long moved = to - static_cast<long>(row_);
    row_ = static_cast<uint32_t>(to);
    count_read();
    return moved;
  }
  bool at_end() override { return series_.empty(); }
  uint64_t bookmark() override { return row_; }
  bool go_bookmark(uint64_t mark) override {
    // A bookmark outside 1..size sends the source to the top and reports false.
    if (mark >= 1 && mark <= series_.size()) {
      row_ = static_cast<uint32_t>(mark);
      return true;
    }
    go_top();
    return false;
  }
  uint32_t length() override { return static_cast<uint32_t>(series_.size()); }
  uint32_t position() override { return row_; }
  void go_position(uint32_t position) override { go_bookmark(position); }
  // The instalment the source stands on (from 0).
  size_t index() const { return row_ ? row_ - 1 : 0; }

 private:
  const Series& series_;
  uint32_t row_ = 0;
};

class PlanDialog {
 public:
  PlanDialog()
      : dlg_("Dlg_Plazos", "Parámetros para Venta a Plazos"), rows_(series_), focus_(dlg_) {
    // e.g. a total of 1,000,000.00 with 40,000.00 withheld gives value_ 960,000.00.
    const Cents withheld =
        cents(xb::get_var("XRETEFAVOR")) + cents(xb::get_var("XRETIVA")) + cents(xb::get_var("XRETICA"));
    value_ = cents(xb::get_var("XTOTAL_FAC")) - withheld;
    emission_ = Value::date(xb::get_var("XEMISION").d());
    first_due_ = Value::date(common::FT_MADD(emission_.d(), 1, true));
    publish_series({});
    // For a changed document the down payment comes from NCUOTAINIC. A saved plan restores its
    // count and rate, and a series is rebuilt only when something is financed. built_ records
    // those parameters so changed() keeps the series.
    if (xb::var_flag("MODIFICA")) {
      down_ = Value::num(xb::var_number("NCUOTAINIC"), 14, 2);
      int n = 0;
      double rate = 0;
      if (saved_plan(n, rate)) {
        instalments_ = Value::num(n, 3, 0);
        rate_ = Value::num(rate, 5, 2);
        if (financed() > 0) series_ = build_series(n, rate, money(financed()), invoice_date());
        built_ = {n, rate, financed()};
        publish_series(series_);
      }
    }
    // The interest shown is the plan's (CALCINTERES) while there is no series, else the sum of the
    // series' interest.
    interest_ = series_.empty() ? accounting::to_cents(CALCINTERES(static_cast<int>(instalments_.n()), rate_.n(),
                                                                    money(financed())))
                                      .value_or(0)
                                : sum_interest(series_);
    // Declared private so the GET and the F4 handler reach it by name.
    xb::declare_private(kAccountVar, Value::str(saved_interest_account()));
    build();
  }

  bool run() {
    // No key of the document dialog acts here; F4 lists the chart in the
    // interest account.
    xb::SetKeyGuard keys;
    xb::restore_set_keys({});
    // The F4 block gets the variable's name as its third argument; only CCTA_INTER opens the chart
    // lookup with "G1".
    xb::set_key(xb::K_F4, xb::native_block([](xb::Args& a) {
      const std::string var = a.size() > 2 && a[2].is_str() ? xb::upper_name(a[2].s()) : std::string();
      if (var == kAccountVar) common::ZQCONTRA("G1", kAccountVar);
      return Value();
    }));
    dlg_.on_init([this] {
      show_totals();
      // Focus goes to the down payment once the dialog is up.
      focus_.later(102);
    });
    // Only accept() ends the dialog with 1; cancel ends it with 0.
    const bool accepted = dlg_.activate() == 1;
    save_interest_account(xb::var_text(kAccountVar));
    if (!accepted) {
      common::assign_or_publish("LVTAPLAZOS", Value::logical(false));
      publish_series({});
      return false;
    }
    common::assign_or_publish("NCUOTAINIC", Value::num(money(cents(down_)), 14, 2));
    common::assign_or_publish("XNUMGIRO", Value::num(static_cast<double>(series_.size()), 3, 0));
    // The series cannot be empty here, because accept() refuses an empty one before ending with 1.
    common::assign_or_publish("XINTERES", Value::num(series_.front().rate, 6, 2));
    return true;
  }

 private:
  // e.g. 960,000.00 of value less a 160,000.00 down payment leaves 800,000.00 financed.
  Cents financed() const { return value_ - cents(down_); }
  int32_t invoice_date() const {
    const Value d = xb::get_var("XEMISION");
    // Falls back to the emission date in the dialog when XEMISION holds no set date.
    return d.is_date() && d.d() ? d.d() : emission_.d();
  }

  void build() {
    dlg_.default_size(760, 560);
    dlg_.say(100, "Vlr Factura MENOS Retenciones:");
    dlg_.say(101, amount_text(value_)).right();
    dlg_.say(111, "Cuota inicial:");
    dlg_.get(102, kit::bind_value(down_)).picture("@K 99,999,999,999.99").valid([this] { return valid_down(); });
    dlg_.say(112, "Valor a financiar:");
    dlg_.say(103, "").right();
    dlg_.say(113, "No. de cuotas:");
    dlg_.get(104, kit::bind_value(instalments_)).picture("@K 999").valid([this] { return changed(); });
    dlg_.say(114, "Interés mensual %:");
    dlg_.get(105, kit::bind_value(rate_)).picture("@K 99.99").valid([this] {
      // A negative monthly rate is refused before the series is checked.
      if (rate_.n() < 0) return false;
      return changed();
    });
    dlg_.say(115, "Fecha emisión:");
    dlg_.get(106, kit::bind_value(emission_)).picture("@K 99-99-9999").valid([this] {
      // Leaving the emission date moves the first due date to FT_MADD of it, overwriting a due
      // date typed before.
      first_due_ = Value::date(common::FT_MADD(emission_.d(), 1, true));
      return changed();
    });
    dlg_.say(116, "Primer vencimiento:");
    dlg_.get(107, kit::bind_value(first_due_)).picture("@K 99-99-9999");
    dlg_.say(117, "Cuenta de intereses:");
    dlg_.get(108, kit::bind_var(kAccountVar)).picture("@K!").valid([] {
      return !xb::alltrim_text(xb::var_text(kAccountVar)).empty();
    });
    dlg_.say(118, "Total intereses:");
    dlg_.say(109, "").right();
    dlg_.say(119, "Total deuda:");
    dlg_.say(110, "").right();
    dlg_.bitmap_button(203, "ModeloF2.bmp", "", [] { FORMULAPLZ(); }).set_tooltip("Modelo Financiero");
    dlg_.button(200, "&Generar Serie", [this] { generate(); }).set_tooltip("Generar Serie de Cheques");
    build_grid();
    dlg_.say(155, "Total cuotas:");
    dlg_.say(156, "Total interés:");
    dlg_.say(157, "Total capital:");
    dlg_.say(151, "").right();
    dlg_.say(152, "").right();
    dlg_.say(153, "").right();
    dlg_.button(201, "&Aceptar", [this] { accept(); });
    dlg_.button(202, "Ca&ncelar", [this] { dlg_.end(0); }).cancel();
  }

  void build_grid() {
    grid_ = dlg_.data_grid(150);
    grid_.bind(rows_);
    // Every column reads and writes the instalment at the source's current row.
    auto at = [this]() -> Instalment& { return series_[rows_.index()]; };
    // Builds a money column over one Instalment member. Editable ones accept only non-negative
    // numbers and pass their cell kind to edited(), which rebalances the series.
    auto money_column = [this, at](const char* heading, Cents Instalment::*member, bool editable,
                                   SeriesCell cell) {
      kit::GridColumn c;
      c.heading = heading;
      c.width = 14;
      c.picture = "99,999,999.99";
      c.align = kit::Align::Right;
      c.data = [at, member] { return money_value(at().*member); };
      c.editable = editable;
      if (editable) {
        c.valid = [](const Value& v) { return v.is_num() && v.n() >= 0; };
        c.assign = [this, at, member, cell](const Value& v) -> std::string {
          at().*member = cents(v);
          edited(cell);
          return {};
        };
      }
      return c;
    };
    kit::GridColumn due;
    due.heading = "F.Vencim.";
    due.width = 10;
    due.editable = true;
    due.data = [at] { return Value::date(at().due); };
    due.valid = [](const Value& v) { return v.is_date() && v.d() != 0; };
    due.assign = [this, at](const Value& v) -> std::string {
      at().due = v.d();
      edited(SeriesCell::Due);
      return {};
    };
    grid_.column(kit::computed_column("Serie", 9, [at] { return Value::str(at().name); }))
        .column(due)
        .column(money_column("Valor Cuota", &Instalment::payment, true, SeriesCell::Payment))
        .column(money_column("Interés", &Instalment::interest, true, SeriesCell::Interest))
        .column(money_column("Ab. a Cap.", &Instalment::capital, true, SeriesCell::Capital))
        .column(money_column("Saldo Cap.", &Instalment::remaining, false, SeriesCell::Due));
  }

  bool valid_down() {
    if (down_.n() < 0) return false;
    // A down payment above the value left after withholdings is refused with the limit shown.
    if (cents(down_) > value_) {
      kit::msg_stop("La cuota inicial no puede pasar del valor de la factura menos retenciones (" +
                        amount_text(value_) + ").",
                    "Atención.....");
      return false;
    }
    return changed();
  }

  // A parameter was left: a series built with other parameters no longer
  // holds and goes (a new one is generated); the interest shown is the
  // series' while there is one, else the plan's.
  bool changed() {
    const int n = static_cast<int>(instalments_.n());
    // The series goes only when the count, rate or amount financed differs from built_; built_
    // holds no date, so an emission change alone keeps it.
    if (!series_.empty() && (n != built_.n || rate_.n() != built_.rate || financed() != built_.financed)) {
      series_.clear();
      publish_series(series_);
      grid_.reset();
    }
    interest_ = series_.empty()
                    ? accounting::to_cents(CALCINTERES(n, rate_.n(), money(financed()))).value_or(0)
                    : sum_interest(series_);
    show_totals();
    return true;
  }

  // A cell of the series changed: the instalment and the capital still
  // owed are made whole again, and the plan's interest is the series'.
  void edited(SeriesCell cell) {
    // recompute_series rebalances from the edited row and cell against the amount financed.
    recompute_series(series_, rows_.index(), cell, financed());
    publish_series(series_);
    interest_ = sum_interest(series_);
    show_totals();
  }

  void generate() {
    const int n = static_cast<int>(instalments_.n());
    // When generate_series returns nothing, focus goes back to the down payment and the old series
    // stays.
    const std::optional<Series> built =
        generate_series(n, rate_.n(), money(financed()), emission_.d(), first_due_.d());
    if (!built) {
      focus_.later(102);
      return;
    }
    series_ = *built;
    built_ = {n, rate_.n(), financed()};
    if (!series_.empty()) interest_ = sum_interest(series_);
    grid_.reset();
    show_totals();
    // An empty result sends focus to the instalment count, otherwise to the grid.
    focus_.later(series_.empty() ? 104 : 150);
  }

  void accept() {
    if (xb::alltrim_text(xb::var_text(kAccountVar)).empty()) {
      kit::msg_stop("Debe indicar la cuenta de intereses.", "Atención.....");
      focus_.later(108);
      return;
    }
    if (series_.empty()) {
      kit::msg_stop("Genere la serie de cuotas antes de aceptar.", "Atención.....");
      focus_.later(200);
      return;
    }
    // The capital of the series must match the amount financed before it is accepted, e.g. after
    // hand edits left them apart.
    if (!capitals_match(series_, financed())) {
      kit::msg_stop("Los abonos a capital de la serie suman " + amount_text(sum_capital(series_)) +
                        " y el valor a financiar es " + amount_text(financed()) +
                        ".\nCorrija las cuotas o genere la serie de nuevo.",
                    "Atención.....");
      focus_.later(150);
      return;
    }
    // A down payment needs its payment form; if FORMAPAGO fails, the dialog stays open.
    if (cents(down_) > 0) {
      common::assign_or_publish("NCUOTAINIC", Value::num(money(cents(down_)), 14, 2));
      if (!FORMAPAGO()) return;
    }
    dlg_.end(1);
  }

  void show_totals() {
    dlg_.item(103).set_text(amount_text(financed()));
    dlg_.item(109).set_text(amount_text(interest_));
    // Total debt is the amount financed plus the interest shown, e.g. 800,000.00 + 84,000.00 =
    // 884,000.00.
    dlg_.item(110).set_text(amount_text(financed() + interest_));
    dlg_.item(151).set_text(amount_text(sum_payments(series_)));
    dlg_.item(152).set_text(amount_text(sum_interest(series_)));
    dlg_.item(153).set_text(amount_text(sum_capital(series_)));
    grid_.refresh();
    dlg_.refresh();
  }

  kit::Dialog dlg_;
  Series series_;
  // rows_ holds a reference to series_, so series_ must stay declared before it, as dlg_ must
  // before focus_.
  SeriesRows rows_;
  kit::DataGrid grid_;
  kit::LaterFocus focus_;
  // The parameters the series in the grid was built with.
  struct Built {
    int n = 0;
    double rate = 0;
    Cents financed = 0;
  } built_;
  // Set once in the constructor; the down payment is checked against it.
  Cents value_ = 0;  // the invoice less its withholdings
  Cents interest_ = 0;
  Value down_ = Value::num(0, 14, 2);
  Value instalments_ = Value::num(1, 3, 0);
  // A new plan starts at one instalment and a 3.5% monthly rate.
  Value rate_ = Value::num(3.5, 5, 2);
  Value emission_;
  Value first_due_;
};

}  // namespace

bool DLGVTAPLAZO() {
  // The frame scopes the private variables the dialog declares to this call.
  xb::PrivateFrame frame("DLGVTAPLAZO");
  PlanDialog dlg;
  return dlg.run();
}

// Only shows the two formulas of the financial model; it computes nothing.
void FORMULAPLZ() {
  kit::Dialog dlg("Dlg_Modelo_Fin", "Modelo Financiero");
  dlg.default_size(460, 200);
  dlg.say(101, "Modelo Financiero:");
  dlg.say(102, "F1 = Valor * (1 + g) ^ (días al primer vencimiento / 30)");
  dlg.say(103, "F2 = F1 * i * (1 + i) ^ n / ((1 + i) ^ n - 1)");
  dlg.button(1, "&Ok", [&dlg] { dlg.end(1); }).default_button();
  dlg.activate();
}

// Registers the instalment and payment-form functions first, then these two; FORMULAPLZ returns no
// value.
void register_instalment_sale_functions() {
  register_instalment_functions();
  register_payment_form_functions();
  xb::register_functions({
      {"DLGVTAPLAZO", [](xb::Args&) { return Value::logical(DLGVTAPLAZO()); }},
      {"FORMULAPLZ", [](xb::Args&) { return common::none(FORMULAPLZ); }},
  });
}

}  // namespace sales
