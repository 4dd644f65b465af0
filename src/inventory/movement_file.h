// A period's movement file (ZQTRAINV.NN, or the order history ZQTRAPED in
// the same line layout) read whole for a run that walks it: its live lines
// in record order, and the walk order of ZQTRINX2 (item, then date, then
// the entry stamp; records of the same key in record order), worked out
// from the lines themselves so that a damaged bag cannot reorder them.
//
// A run changes a line's cost and VAT class in memory and writes back only
// the lines it changed, each into its own record (no field of an index key
// changes, so the bags stay as they are). The look-ahead's marks
// (CANT_PROC, PROCESADO) live in memory only: clear_marks_on_disk() clears
// those a run cut short may have left, before the first pass.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbf/table.h"

namespace inventory {

// An item code as the master's bag keys it: upper case, 15 characters.
std::string item_key(const std::string& code);

struct Movement {
  uint32_t recno = 0;
  std::string kind;        // TIPO, trimmed
  std::string number;      // NUMERO, trimmed
  std::string item;        // NO_PARTE as item_key gives it
  std::string npedido, orden_prod, warehouse, prod_fin, no_itm_prd, iva;
  int32_t date = 0;        // FECHA_TRA
  double quantity = 0, cost = 0, price = 0, bultos = 0, csti_prd = 0, supplied = 0;
  bool transfer = false;
  // The look-ahead's marks of this run: the quantity already used to
  // cover an earlier shortage, and whether all of it is.
  double used = 0;
  bool spent = false;
  bool marked_on_disk = false;  // the record held a mark when read
  bool cost_changed = false, iva_changed = false;
};

// The line in record `recno` of `t`, whose image is `image`.
Movement movement_of(const dbf::Table& t, const std::string& image, uint32_t recno);
// Writes the line's cost, VAT class and marks into `image`.
void put_movement(const dbf::Table& t, std::string& image, const Movement& m);

class MovementFile {
 public:
  std::unique_ptr<dbf::Table> table;  // held by the run
  std::vector<Movement> lines;        // live lines in record order
  std::vector<size_t> walk;           // indexes of `lines` in ZQTRINX2's order

  // Reads the lines of `table`.
  void load_held();
  // Opens `path` for reading (shared) and reads it.
  void load(const std::string& path, bool read_only);
  // Clears the marks the file holds (only records that hold one).
  void clear_marks_on_disk();
  // Writes the cost and VAT class of the changed lines; synced.
  void write_changes();
};

}  // namespace inventory
