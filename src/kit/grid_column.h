// GridColumn: one column of a data grid, described by closures that run with
// the grid's source standing on the row (its work area selected): what the
// cell holds, how it shows (picture, width in characters, alignment,
// colours), and whether and how it is edited.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kit/color.h"
#include "xbase/value.h"

namespace kit {

enum class Align { Auto, Left, Center, Right };  // Auto: numbers right, the rest left

// Text on a background; with `back_to` the background is a gradient from
// `back` (top) to `back_to` (bottom).
struct CellColors {
  Color text, back;
  std::optional<Color> back_to{};
  bool operator==(const CellColors&) const = default;
};

struct GridColumn {
  std::string heading;
  std::function<xb::Value()> data;
  std::string picture;
  int width = 0;  // characters; 0: the wider of the heading and the first value shown
  // The column stays `width` wide and a longer text ends in "…" in its
  // cell, instead of widening the column once shown: the columns after it
  // stay in view.
  bool keep_width = false;
  Align align = Align::Auto;
  bool editable = false;
  xb::Value cargo;  // the caller's own data, carried along
  // Cell editing: the new value is offered to `valid` (when set) and then
  // written through `assign`, which returns an empty text or a Spanish
  // message saying why it could not write.
  std::function<bool(const xb::Value&)> valid;
  std::function<std::string(const xb::Value&)> assign;
  // The cell's colours on this row; nullopt leaves the row's colours.
  std::function<std::optional<CellColors>()> colors;
  // The value is the name of an image file, drawn centred in the cell
  // (nothing when it cannot be read); the text stays what transcripts show.
  bool bitmap = false;
  // The cell is edited by choosing one of these texts instead of typing.
  std::vector<std::string> choices;
  // The cell editor gets a lookup button: it receives the text being edited
  // and returns the text the editor shows afterwards.
  std::function<std::string(const std::string&)> lookup;
  // The controlling order this column is the key of (an index column; 0:
  // none): its heading takes the grid's order-column colours while that
  // order controls the source.
  int order = 0;
};

// A column over a field of the work area the grid shows: its value, and
// writing it while holding the record's lock (released after the write; a
// record another process holds is "Fichero no disponible", nothing written).
GridColumn field_column(const std::string& field, const std::string& heading = {});

// A field shown and never edited, `width` characters wide; with a picture it
// is a number column, aligned right.
GridColumn shown_field_column(const std::string& field, const std::string& heading, int width,
                              const std::string& picture = {});

// A column whose cell is worked out on each row (no field behind it to edit).
GridColumn computed_column(const std::string& heading, int width, std::function<xb::Value()> data);

}  // namespace kit
