// Schema sources: the one readable description of every table template.
//
// A file "<template>.schema" anywhere under install/ describes one template
// ("ZQdaacon.org.schema" describes "ZQdaacon.org"). It is UTF-8 text, one
// directive a line; "#" starts a comment line, blank lines are ignored:
//
//   table NAME                      a table made from this template (several
//                                   allowed; "??" stands for the period of a
//                                   per-period table: "ZQDAACON.??")
//   field NAME TYPE WIDTH [DEC]     one per field, in table order
//   index BAG TAG KEY [for COND]    an order its tables carry ("??" as above)
//   sample FILE                     a table of the sample company PRUEBA
//                                   made from the template, with the rows
//                                   below and the index bags above ("??"
//                                   in a bag name becomes FILE's extension)
//   row v1 | v2 | ...               one record of every sample table, values
//                                   as in table sources (table_source.h)
//
// From all of them zqgen writes, in the program folder: every template as an
// empty table, the structure dictionary ZQorg.ini (ARCHIVO, ESTRUCTURA,
// TABLAS, INDICES) with its index ZQorg.cdx on ARCHIVO, and the sample
// company's tables. Errors name the file and line.
#pragma once

#include <string>
#include <vector>

#include "dbf/dbf_header.h"

namespace zqgen {

struct SchemaSource {
  std::string template_name;  // "ZQdaacon.org"
  std::vector<std::string> tables;
  std::vector<dbf::FieldDesc> fields;
  std::vector<std::string> indexes;  // "BAG TAG KEY [for COND]"
  std::vector<std::string> samples;
  std::vector<std::string> rows;  // raw "row" texts (UTF-8), for the samples
};

SchemaSource parse_schema_source(const std::string& text, const std::string& file_name);

// The array-literal text the dictionary stores for a structure.
std::string structure_literal(const std::vector<dbf::FieldDesc>& fields);

// Writes the templates, the dictionary and the sample company's tables into
// the program folder `out`. Needs the runtime and the engine started.
void write_schemas(const std::vector<SchemaSource>& schemas, const std::string& out);

}  // namespace zqgen
