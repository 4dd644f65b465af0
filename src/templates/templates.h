// Table templates: the structure a company table must have, read from the
// structure dictionary ZQorg.ini (a DBF in the program folder: one row per
// template, ARCHIVO the upper-case template name, ESTRUCTURA the structure as
// the text of an array literal {{"NAME","C",20,0},...}) or, when the
// dictionary has no row, from the template table itself (an empty DBF,
// normally NAME.ORG).
//
// A structure is an ordered list of field rows; order matters (value lists
// fill fields by position). Structures are normalised through the engine's
// header rules (upper-case names, the widths the engine gives D, L and M
// fields), so a table created from a structure always compares equal to it.
//
// Promises: the dictionary and the template tables are read on every call,
// nothing is cached; a template table that holds records is never written.
#pragma once

#include <string>
#include <vector>

#include "dbf/dbf_header.h"
#include "xbase/value.h"

namespace common {

using Structure = std::vector<dbf::FieldDesc>;

// The structure of a structure-array value ({{name, type, width, dec}, ...}).
// Raises an xb::Error (EG_ARG) when the value is not one.
Structure structure_from_value(const xb::Value& v);
// The array value of a structure.
xb::Value structure_value(const Structure& s);
// The structure a dictionary text describes; long texts are evaluated
// descriptor by descriptor.
Structure parse_structure_text(const std::string& text);
// The array-literal text of a structure (what the dictionary stores).
std::string structure_text(const Structure& s);
// The structure as the engine would create it (names upper-cased, widths of
// D/L/M fields fixed, offsets laid out).
Structure normalise(const Structure& s);
// Same fields, position by position: name (regardless of case), type, width
// and decimals.
bool same_structure(const Structure& a, const Structure& b);

// CREARDBF: the structure of a template name. With `refresh_template` a
// missing template table is created from its dictionary row, and an empty
// one whose structure differs is made anew; one with records is left alone.
Structure CREARDBF(const std::string& template_name, bool refresh_template = true);
// IGUALEST over two structure arrays, as CREA_FIC compares. (The routine
// of that name reachable by name is the table access layer's.)
bool IGUALEST(const xb::Value& a, const xb::Value& b);

// The dictionary's name in the program folder.
inline constexpr const char* kDictionary = "ZQorg.ini";

void register_template_functions();

}  // namespace common
