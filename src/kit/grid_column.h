// GridColumn: one column of a data grid, described by closures that run with
// the grid's source standing on the row (its work area selected): what the
// cell holds, how it shows (picture, width in characters, alignment,
// colours), and whether and how it is edited.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "kit/color.h"
#include "xbase/value.h"

namespace kit {

enum class Align { Auto, Left, Center, Right };  // Auto: numbers right, the rest left

struct CellColors {
  Color text, back;
  bool operator==(const CellColors&) const = default;
};

struct GridColumn {
  std::string heading;
  std::function<xb::Value()> data;
  std::string picture;
  int width = 0;  // characters; 0: the wider of the heading and the first value shown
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
};

// A column over a field of the work area the grid shows: its value, and
// writing it while holding the record's lock (released after the write; a
// record another process holds is "Fichero no disponible", nothing written).
GridColumn field_column(const std::string& field, const std::string& heading = {});

}  // namespace kit
