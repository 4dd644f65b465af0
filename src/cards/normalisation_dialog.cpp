#include "cards/normalisation_dialog.h"

#include <memory>
#include <vector>

#include "cards/directory_routines.h"
#include "cards/guide_popup.h"
#include "cards/tax_identity.h"
#include "cards/window_effects.h"
#include "common/company_table.h"
#include "common/lock_wait.h"
#include "common/routine_args.h"
#include "dbf/workareas.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "kit/work_area_source.h"
#include "runner/dbuse.h"
#include "runner/net.h"
#include "ui/oem.h"
#include "ui/option_rights.h"
#include "xbase/functions.h"
#include "xbase/std_strings.h"

namespace cards {

namespace {

using xb::Value;

constexpr const char* kAlias = "DIRECTMP";
constexpr const char* kTitle = "Normalización datos de Terceros";
constexpr const char* kHeldElsewhere =
    "El tercero está en uso en otra terminal: el cambio no se grabó. Inténtelo de nuevo más tarde.";

enum Id { kValidate = 1, kLeave = 2, kGuide = 3, kNote = 10, kGrid = 101, kFooter = 102 };

dbf::WorkAreas& W() { return dbf::workareas(); }

std::vector<std::string> codes_of(const std::vector<IdentityCode>& codes) {
  std::vector<std::string> out;
  for (const IdentityCode& c : codes) out.push_back(c.code);
  return out;
}

std::vector<std::string> structure_codes() {
  std::vector<std::string> out{"0000"};
  for (const std::string& c : codes_of(name_structures())) out.push_back(c);
  return out;
}

std::string text_of(dbf::WorkArea& d, int field) {
  const Value v = d.get(field);
  return v.is_str() ? v.s() : std::string();
}

// Writes one field of the record the grid stands on under the record's
// lock, waiting while another terminal holds it; the record is read again
// once locked, so the other terminal's changes to other fields stay.
std::string write_field(dbf::WorkArea& d, int field, const Value& value) {
  const uint32_t rec = d.recno();
  if (!common::wait_for_lock([&] { return d.go_to_locked(rec); }, d.table().path())) {
    // The user gave up waiting and is told below: the failure is settled
    // here, not left for the next open to find.
    runner::NETERROR();
    d.go_to(rec);
    return kHeldElsewhere;
  }
  d.put(field, value);
  d.commit();
  d.unlock_record(rec);
  return {};
}

// The column over `field`: shown as stored, edited in place (typed, or
// chosen from `choices`) unless `read_only`.
kit::GridColumn field_column(dbf::WorkArea& d, const char* field, const std::string& heading, int width,
                             std::vector<std::string> choices = {}, bool read_only = false) {
  const int n = d.field_index(field);
  kit::GridColumn c;
  c.heading = heading;
  c.width = width;
  c.keep_width = true;
  c.align = kit::Align::Left;  // codes and numbers are texts here
  c.data = [&d, n] { return n < 0 ? Value::str("") : d.get(n); };
  c.editable = !read_only && n >= 0;
  c.choices = std::move(choices);
  if (c.editable) c.assign = [&d, n](const Value& v) { return write_field(d, n, v); };
  return c;
}

// The name structure's column: a legal person's becomes "0000" whatever
// was chosen; a natural person left with "0000" is told.
kit::GridColumn structure_column(dbf::WorkArea& d) {
  kit::GridColumn c = field_column(d, "ESTR_NOMB", "Est\nNomb", 4, structure_codes());
  const int n = d.field_index("ESTR_NOMB"), type = d.field_index("TP_P");
  if (!c.editable || type < 0) return c;
  c.assign = [&d, n, type](const Value& v) {
    const StructureEdit edit = structure_after_edit(text_of(d, type), v.is_str() ? v.s() : std::string());
    std::string error = write_field(d, n, Value::str(edit.structure));
    if (error.empty() && edit.wrong) kit::msg_info("Estructura errónea", "Atención.....");
    return error;
  };
  return c;
}

kit::GridColumn city_column(dbf::WorkArea& d) {
  kit::GridColumn c = field_column(d, "DIREC3", "Ciudad", 15, {}, true);
  const int n = d.field_index("DIREC3");
  if (n >= 0) c.data = [&d, n] { return Value::str(ui::OEMTOANSI(d.get(n))); };
  return c;
}

// The directory under DirecTmp, shared, with both bags; false when it
// could not be opened (the user was told).
bool open_directory() {
  if (W().area_with_alias(kAlias)) return true;
  const int previous = W().selected();
  W().select(0);
  runner::DbUseArgs a;
  a.file = common::company_table("ZQDIR", "ZQDIR.DBF");
  a.alias = kAlias;
  a.bags = Value::array({Value::str(common::company_table("ZQDIRX1", "ZQDIRX1.CDX")),
                         Value::str(common::company_table("ZQDIRX2", "ZQDIRX2.CDX"))});
  a.keys = Value::array({Value::str("CLAVE"), Value::str("SUBSTR(NOMBRE,1,15)")});
  const bool ok = runner::DBUSE(a);
  if (ok) {
    W().current()->set_order(1);
    W().current()->go_top();
  }
  W().select(previous);
  return ok;
}

}  // namespace

StructureEdit structure_after_edit(const std::string& person_type, const std::string& structure) {
  const std::string type = xb::upper_text(xb::alltrim_text(person_type));
  if (type == "J") return {"0000", false};
  const std::string s = xb::alltrim_text(structure);
  return {structure, type == "N" && s == "0000"};
}

void validate_shown_directory(kit::DataGrid grid) {
  // The pass comes back to the record the area stands on: the grid's.
  grid.to_current();
  VALIDADV01();
  grid.follow_source();
  grid.refresh();
  grid.set_focus();
}

void BRW_ZQDIR() {
  dbf::WorkArea* d = W().area_with_alias(kAlias);
  if (!d) return;
  dbf::AreaSelect here(W(), d->number());
  for (const char* field : {"CLAVE", "NOMBRE", "TP_P", "ESTR_NOMB", "DIREC4", "TP_N"})
    if (d->field_index(field) < 0) {
      kit::msg_stop("La tabla de terceros no tiene el campo " + std::string(field) +
                        ". Reindexe o actualice los archivos de la empresa antes de normalizarla.",
                    "Error.....");
      return;
    }
  kit::Dialog dlg("BRW_ZQDIR", kTitle);
  dlg.default_size(980, 600);
  dlg.set_colors(kit::rgb(0, 0, 0), kit::rgb(236, 242, 250));
  QUITA_X(dlg);

  kit::WorkAreaSource source(d->number());
  kit::DataGrid grid = dlg.data_grid(kGrid);
  kit::GridLook look;
  look.horizontal_scroll = true;
  look.header_extra = 22;  // two-line headings
  grid.bind(source)
      .look(look)
      .column(field_column(*d, "CLAVE", "Clave", 6, {}, true))
      .column(field_column(*d, "NOMBRE", "Nombre", 24))
      .column(field_column(*d, "TP_P", "Tp\nPer", 3, codes_of(person_types())))
      .column(structure_column(*d))
      .column(field_column(*d, "DIREC4", "Documento", 13))
      .column(field_column(*d, "TP_N", "Tp\nDoc", 3, codes_of(document_types())))
      .column(field_column(*d, "DIREC1", "Dirección", 16))
      .column(city_column(*d))
      .column(field_column(*d, "C_DPTO", "Dpto", 4))
      .column(field_column(*d, "C_MNCP", "Mncp", 4))
      .column(field_column(*d, "PAIS", "País", 4))
      .freeze(1);
  grid.place(10, 62, 960, 470);
  dlg.say(kFooter, "Verifique y modifique, de ser necesario, los datos de cada tercero.....").place(10, 536, 700, 20);

  dlg.button(kValidate, "&Validar DV", [&] { validate_shown_directory(grid); }).place(10, 12, 110, 34);
  dlg.say(kNote,
          "Recuerde: Si el tercero es persona natural digite primero\n"
          "                 los dos Apellidos y luego los dos Nombres.")
      .raised()
      .place(140, 10, 460, 40);
  kit::Button guide_button = dlg.bitmap_button(kGuide, "Arrow2", "    &Guía");
  guide_button.caption_first().place(770, 12, 110, 34);
  Guide guide(dlg, guide_button);
  set_open_screen_guide(&guide);
  guide_button.action([&guide] { guide.toggle(); });
  dlg.button(kLeave, "&Salir", [&] { dlg.end(1); }).cancel().place(860, 556, 110, 34);
  dlg.activate();
  set_open_screen_guide(nullptr);
}

void NORMALZDIR() {
  if (!ui::may_run("NORMALZDIR")) return;
  if (open_directory()) BRW_ZQDIR();
  W().close_all();
}

void register_normalisation_routines() {
  xb::register_functions({
      {"NORMALZDIR", [](xb::Args&) { return common::none(NORMALZDIR); }},
      {"BRW_ZQDIR", [](xb::Args&) { return common::none(BRW_ZQDIR); }},
  });
}

}  // namespace cards
