// GENREC: generates a table from expressions, or summarises a table by key.
//
// Mode "G" publishes the parameters ({name, value} as given, longer rows
// with their value text evaluated; the plain ones are asked for in one
// prompt when the prompt dialog is there), creates the target table from
// the structure and appends one record per turn while the condition holds
// (CONT counts from the start value), field i taking expression i.
//
// Mode "S" totals the listed numeric fields of the source by key into the
// target (one record per key, the other fields from the group's first
// record), then publishes, name by name, the totals of the target's first
// record. The source is read in the order of the index file named, or of a
// temporary index built on the key expression; that temporary index has a
// name of its own per process (temp_index_name), so two terminals never
// erase each other's.
#pragma once

#include <string>

#include "xbase/value.h"

namespace common {

struct GenrecArgs {
  std::string mode;      // "G" or "S" (any case)
  std::string source;    // S: the table summarised
  xb::Value params;      // G: parameter rows; S: an index file or a key expression
  std::string target;
  xb::Value fields;      // G: structure array; S: the numeric fields to total
  xb::Value values;      // G: expression texts; S: the names to publish
  xb::Value start;       // G: CONT's first value; S: a seek key (text) or a filter (block)
  xb::Value condition;   // G: the loop condition; S: the while condition
};

// False when nothing was done (no structure, no source, bad arguments).
bool GENREC(const GenrecArgs& a);

// The temporary index of this process: "temp" + process id + ".cdx".
std::string temp_index_name();

}  // namespace common
