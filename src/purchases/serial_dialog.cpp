/*
 * Runs the serial-number dialog for one line of the work table BUFFER. capture_line_serials reads
 * the line's item, warehouse and quantity and puts BUFFER back on its record. It opens the dialog
 * only for a live line of a serial-numbered item in a document that is not an order. The dialog
 * starts from the serials already kept for that line and lets the user add and remove them. On
 * Accept it checks them with serials_problem before put_line_serials replaces the line's rows in
 * the serial work table; SERIALESCMP offers the same capture to scripts.
 */
#include "purchases/serial_dialog.h"

#include <cmath>
#include <string>
#include <vector>

#include "common/account_lookups.h"
#include "common/field_reads.h"
#include "common/failure_report.h"
#include "dbf/workareas.h"
#include "kit/app.h"
#include "kit/dialog.h"
#include "kit/later_focus.h"
#include "kit/msgbox.h"
#include "purchases/serial_numbers.h"
#include "sales/line_totals.h"
#include "xbase/functions.h"
#include "xbase/keys.h"
#include "xbase/keyboard.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"

namespace purchases {

namespace {

using xb::Value;

constexpr const char* kTitle = "Atención.....";

// A quantity within 0.005 of a whole number shows as that integer, so 3.001 shows "3"; any other
// shows trimmed with two decimals.
std::string units_text(double units) {
  return std::fabs(units - std::round(units)) < 0.005 ? std::to_string(std::llround(units))
                                                      : xb::alltrim_text(xb::format_number(units, 12, 2));
}

class SerialDialog {
 public:
  // units_ drops the sign, so a return line asks for as many serials as it has units.
  SerialDialog(uint32_t line, std::string item, std::string warehouse, double quantity)
      : line_(line),
        item_(std::move(item)),
        warehouse_(std::move(warehouse)),
        units_(std::fabs(quantity)),
        serials_(line_serials(line)),
        dlg_("DLG_SERIES", "Números de Serie"),
        focus_(dlg_) {
    dlg_.say(101, item_ + " - " + xb::rtrim_text(common::BUSNOMIN(item_)));
    dlg_.say(102, units_text(units_));
    dlg_.say(103, "");
    // The valid rule always returns true, so focus can always leave the field.
    dlg_.get(104, kit::bind_value(typed_)).picture("@!").valid([this] {
      // Enter adds the one typed and stays for the next.
      if (xb::last_key() == xb::K_ENTER && !xb::alltrim_text(typed_.s()).empty()) {
        add();
        // Puts the focus back in the entry field once the current event is done, ready for the
        // next serial.
        focus_.later(104);
      }
      return true;
    });
    list_ = dlg_.list(105, {});
    dlg_.button(201, "A&gregar", [this] {
      add();
      focus_.later(104);
    });
    dlg_.button(202, "&Quitar", [this] { remove(); });
    dlg_.button(1, "&Aceptar", [this] { accept(); });
    dlg_.button(2, "&Cancelar", [this] { dlg_.end(0); }).cancel();
    dlg_.on_init([this] {
      show();
      focus_.later(104);
    });
  }

  bool run() { return dlg_.activate() == 1; }

 private:
  void show() {
    std::vector<std::string> rows;
    for (size_t i = 0; i < serials_.size(); ++i) rows.push_back(std::to_string(i + 1) + ". " + serials_[i]);
    list_.set_items(rows);
    // Selects the last row, the newest; selection is 1-based, as remove reads it.
    if (!rows.empty()) list_.set_selected(static_cast<int>(rows.size()));
    dlg_.item(103).set_text(std::to_string(serials_.size()) + " de " + units_text(units_));
    dlg_.refresh();
  }

  void add() {
    const std::string serial = xb::upper_text(xb::alltrim_text(typed_.s()));
    if (serial.empty()) {
      kit::beep();
      return;
    }
    // Compared exactly, since both sides are already trimmed and upper-cased.
    for (const std::string& s : serials_)
      if (s == serial) {
        // Already listed: nothing of it is lost by clearing the field.
        typed_ = Value::str(std::string(kSerialWidth, ' '));
        dlg_.refresh();
        kit::msg_stop("El número de serie " + serial + " ya está en la lista.", kTitle);
        return;
      }
    serials_.push_back(serial);
    typed_ = Value::str(std::string(kSerialWidth, ' '));
    show();
  }

  void remove() {
    const int n = list_.selected();
    // A selection of 0 means nothing is selected; anything out of range only beeps.
    if (n < 1 || n > static_cast<int>(serials_.size())) {
      kit::beep();
      return;
    }
    serials_.erase(serials_.begin() + (n - 1));
    show();
  }

  void accept() {
    // A serial left in the field is added first so Accept counts it; a duplicate there only shows
    // its message and the check goes on without it.
    if (!xb::alltrim_text(typed_.s()).empty()) add();
    // The document's own number is passed only when it is being changed, so its stored serials are
    // not taken as bought elsewhere.
    const std::string problem = serials_problem(serials_, units_, line_, item_, xb::var_text("XTIPO"),
                                                xb::var_flag("MODIFICA") ? xb::var_text("VNUMERO") : std::string());
    if (!problem.empty()) {
      kit::msg_stop(problem, kTitle);
      focus_.later(104);
      return;
    }
    if (const common::Done put = put_line_serials(line_, item_, warehouse_, serials_); !put) {
      // After a failed write the dialog stays open, so the user can try again or cancel.
      common::report_failure("GRABAITEMCMP", put.why);
      return;
    }
    // run() turns result 1 into true.
    dlg_.end(1);
  }

  uint32_t line_;
  std::string item_, warehouse_;
  double units_;
  std::vector<std::string> serials_;
  Value typed_ = Value::str(std::string(kSerialWidth, ' '));
  // dlg_ is declared before focus_ and list_, which are built from it, and members initialize in
  // declaration order.
  kit::Dialog dlg_;
  kit::LaterFocus focus_;
  kit::ListBox list_;
};

}  // namespace

bool capture_line_serials(uint32_t line) {
  if (xb::var_flag("PEDIDO") || !line) return true;
  dbf::WorkArea* b = sales::work_lines();
  if (!b) return true;
  // BUFFER is put back on its record before the dialog runs.
  const uint32_t was = b->recno();
  b->go_to(line);
  const bool live = !b->eof() && !b->deleted();
  const std::string item = xb::alltrim_text(common::field_text(*b, "NO_PARTE"));
  const std::string warehouse = common::field_text(*b, "BODEGA");
  const Value q = common::field_value(*b, "CANTIDAD");
  b->go_to(was);
  if (!live || !item_needs_serials(item)) return true;
  // A quantity that is not numeric asks for 0 serials.
  SerialDialog dlg(line, item, warehouse, q.is_num() ? q.n() : 0);
  return dlg.run();
}

void register_serial_functions() {
  // For a script run after a line ("ZQGES41"): the capture of the current
  // line, or of the line given.
  xb::register_functions({
      {"SERIALESCMP",
       [](xb::Args& a) {
         uint32_t line = 0;
         // A numeric argument names the line; 0 or no argument takes BUFFER's current record.
         if (!a.empty() && a[0].is_num()) line = static_cast<uint32_t>(a[0].n());
         if (!line)
           if (dbf::WorkArea* b = sales::work_lines()) line = b->recno();
         return Value::logical(capture_line_serials(line));
       }},
  });
}

}  // namespace purchases
