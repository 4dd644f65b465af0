// The frame every commercial document dialog shares (invoice, delivery
// note, purchase): only the date is open at first; leaving it opens the
// header, the grid and its buttons; "Incluír" and "Modificar" open the line
// fields for one line; Esc in them gives the line up; only the finish
// closes the dialog on a document, and an empty document left with Esc
// leaves the option. Each document builds its own fields and grid on it
// and names the routines it runs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "kit/data_grid.h"
#include "kit/dialog.h"
#include "kit/later_focus.h"
#include "kit/work_area_source.h"
#include "sales/line_entry.h"
#include "xbase/value.h"

namespace sales {

// A line routine or a finish by name; one not there yet is told, and
// counts as a refusal.
xb::Value call_part(const char* name);
bool said_yes(const xb::Value& v);
// `v` through TRANSFORM with `picture`, without the padding.
std::string picture_text(const xb::Value& v, const char* picture);

// Runs the pending picker `pick` as often as it asks (it returns true to be
// asked again and sets its argument to leave the option); false, with
// `leave` set, when the option is left.
bool run_pending_picker(const std::function<bool(bool& left)>& pick, bool& leave);

// The field of the work table's current line; empty or 0 when the table is
// not open. For the grids' computed columns.
std::string work_line_text(const char* field);
double work_line_figure(const char* field);
// A right-aligned column of figures computed by `of`.
kit::GridColumn figure_column(const char* heading, int width, const char* picture, std::function<double()> of);
// The item's name, blank for a free-text line (`free_text` says which).
kit::GridColumn item_name_column(std::function<bool()> free_text);

// What one document names differently.
struct DocumentDialogParts {
  const char* resource;             // its dialog template
  std::string title;
  const char* clear_line;           // empties the line variables
  const char* item_check;           // the item code's check
  const char* finish;               // the finish: true closes the dialog
  const char* amount_field = "PRECI_TOT";  // a line's amount
  TiedLines tied_lines = TiedLines::Refused;  // which lines "Eliminar" refuses
  int first_line_field = 113;       // where a line starts
  int description_label = 156;      // the line item's description
  int totals_labels[3] = {158, 160, 161};  // goods, "IVA: ", "Total: "
  bool retake_into_line = false;    // a retake goes on in the line fields
  char (*vat_mode)() = nullptr;     // the VAT mode of the totals; none: "1"
};

class DocumentDialog {
 public:
  DocumentDialog(bool& leave, DocumentDialogParts parts);
  virtual ~DocumentDialog();
  DocumentDialog(const DocumentDialog&) = delete;
  DocumentDialog& operator=(const DocumentDialog&) = delete;

  // Shows the dialog until it ends; any end but the finish's leaves the
  // option, so the loop never reopens a dialog nobody answers.
  void run();
  // Esc inside the line fields: the line is given up, the grid and the
  // buttons take over.
  void to_grid();
  // Lines reached the work table from outside the line entry (F7, F8):
  // the grid on the last one, the totals over all.
  void lines_changed();
  virtual void show_names() {}

  // The document dialog open now, if any.
  static DocumentDialog* open_dialog();

 protected:
  // "Incluír", "Modificar", "Eliminar", "Terminar", the calculator, the
  // calendar and the key list (`key_list`), and the end check.
  void add_buttons(std::function<void()> key_list);
  // The "Anular documento" box (124): the annulment decides what it shows.
  void add_annul_box();
  void add_grid();

  bool leave_date();
  bool leave_item();
  // The last key went back (up, shift-tab, Esc): a leaving field saves nothing.
  static bool backwards();
  // A line was saved: the entry waits for the next one.
  void line_saved();
  // The line `record` was loaded for a change: the line fields take it.
  void edit_line(uint32_t record);
  void sync();
  void recompute_totals();
  char vat_mode() const;
  // The line counter and the three totals.
  virtual void show_totals();

  virtual void modify() = 0;
  // The header variables into the document's, before the finish.
  virtual void header_to_document() = 0;
  // The keys the finish took, bound again after a retake.
  virtual void bind_keys();
  // What "Terminar" checks before the finish; false keeps the dialog.
  virtual bool ready_to_finish() { return true; }
  // The work table's line `record` was deleted.
  virtual void line_removed(uint32_t record) { (void)record; }

  bool& leave_;
  const DocumentDialogParts parts_;
  kit::Dialog dlg_;
  kit::WorkAreaSource src_;
  kit::DataGrid grid_;
  kit::LaterFocus focus_;
  bool date_left_ = false;
  bool line_active_ = false;
  bool closing_ = false;
  uint32_t editing_ = 0;

 private:
  void include();
  void remove();
  void annul();
  // "Terminar": the finish decides; a retake comes back with the document
  // as it was, header, lines and grid open.
  void finish();
  // Esc and the close box: a line being typed is given up; an empty
  // document leaves the option; one with lines stays until "Terminar".
  bool on_end();

  bool has_annul_box_ = false;
  bool annulling_ = false;
};

}  // namespace sales
