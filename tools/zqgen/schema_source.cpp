/*
 * Reads template schema files into SchemaSource records and turns a set of them into the program
 * folder's files. parse_schema_source keeps row texts raw, converts all other directive texts to
 * CP1252, and normalises the fields through the engine's header builder. write_schemas creates
 * each template as an empty table and adds one dictionary row per template. It writes each sample
 * by rebuilding a table-source text and passing it through parse_table_source and write_table, and
 * finally writes the dictionary sorted. Template names must be distinct, ignoring case.
 */
#include "schema_source.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "dbf/table.h"
#include "table_source.h"
#include "xbase/codepage.h"

namespace zqgen {

namespace fs = std::filesystem;

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// A sample table as a table source: the template's fields, the schema's
// rows and its bags, a period bag ("ZQDAACOX.??") taking the sample's own
// extension.
TableSource sample_source(const SchemaSource& s, const std::string& file) {
  std::string text;
  for (const auto& f : s.fields)
    text += "field " + f.name + " " + std::string(1, f.type) + " " + std::to_string(f.width) + " " +
            std::to_string(f.dec) + "\n";
  for (const auto& r : s.rows) text += "row " + r + "\n";
  const std::string ext = fs::path(file).extension().string();
  // A period's sample ("ZQTRAPTV.01") takes the period bags, the other
  // samples the others: a template may name both a company table and its
  // per-period history.
  const bool period_sample = ext.size() == 3;
  for (std::string ix : s.indexes) {
    size_t q = ix.find("??");
    const bool period_bag = q != std::string::npos && q < ix.find(' ');
    if (period_bag != period_sample) continue;
    if (period_bag) ix.replace(q, 2, ext.substr(1));
    // Index texts were stored in CP1252 when parsed, so they go back to UTF-8 here because
    // parse_table_source converts its input again.
    text += "index " + xb::cp1252_to_utf8(ix) + "\n";
  }
  return parse_table_source(text, s.template_name + ".schema (" + file + ")");
}

}  // namespace

SchemaSource parse_schema_source(const std::string& text, const std::string& file_name) {
  SchemaSource s;
  fs::path p(file_name);
  s.template_name = p.stem().string();  // drops ".schema"
  std::istringstream in(text);
  std::string line;
  int n = 0;
  auto fail = [&](const std::string& why) { throw SourceError(file_name + ":" + std::to_string(n) + ": " + why); };
  while (std::getline(in, line)) {
    ++n;
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string word;
    words >> word;
    std::string rest;
    std::getline(words, rest);
    if (word == "row") {
      s.rows.push_back(trim(rest));  // converted when the sample is written
      continue;
    }
    // Only the part after the directive word is converted; the word itself is compared as read, so
    // directives must be written in lower case.
    rest = xb::utf8_to_cp1252(trim(rest));
    if (word == "field") {
      std::istringstream f(rest);
      dbf::FieldDesc d;
      std::string type;
      // WIDTH is required; DEC is optional and becomes 0 when it is missing or not a number.
      if (!(f >> d.name >> type >> d.width) || type.size() != 1) fail("se esperaba: field NOMBRE TIPO ANCHO [DECIMALES]");
      if (!(f >> d.dec)) d.dec = 0;
      d.name = upper(d.name);
      d.type = static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])));
      s.fields.push_back(d);
    } else if (word == "table" && !rest.empty()) {
      s.tables.push_back(rest);
    } else if (word == "index" && !rest.empty()) {
      s.indexes.push_back(rest);
    } else if (word == "sample" && !rest.empty()) {
      s.samples.push_back(rest);
    } else {
      fail("directiva desconocida: " + line);
    }
  }
  if (s.fields.empty()) fail("la plantilla no tiene campos");
  try {
    s.fields = dbf::make_header(s.fields).fields;  // normalised as the engine creates them
  } catch (const dbf::DbfError& e) {
    throw SourceError(file_name + ": " + e.what());
  }
  return s;
}

// For the fields NAME C 10 and TOTAL N 12 2 this gives {{"NAME","C",10,0},{"TOTAL","N",12,2}}; an
// empty list gives {}.
std::string structure_literal(const std::vector<dbf::FieldDesc>& fields) {
  std::string t = "{";
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) t += ",";
    t += "{\"" + fields[i].name + "\",\"" + std::string(1, fields[i].type) + "\"," + std::to_string(fields[i].width) +
         "," + std::to_string(fields[i].dec) + "}";
  }
  return t + "}";
}

void write_schemas(const std::vector<SchemaSource>& schemas, const std::string& out) {
  TableSource dict;
  dict.fields = {{"ARCHIVO", 'C', 20, 0, 0}, {"ESTRUCTURA", 'M', 10, 0, 0}, {"TABLAS", 'C', 120, 0, 0},
                 {"INDICES", 'M', 10, 0, 0}};
  dict.indexes.push_back({"ZQorg.cdx", "ARCHIVO", "ARCHIVO", ""});
  std::set<std::string> seen;
  for (const auto& s : schemas) {
    // Duplicates are found ignoring case, matching the upper-cased ARCHIVO value stored in the
    // dictionary.
    if (!seen.insert(upper(s.template_name)).second)
      throw SourceError("plantilla repetida: " + s.template_name);
    dbf::Table::create((fs::path(out) / s.template_name).string(), s.fields);
    std::string tables, indexes;
    // TABLAS gets the table names separated by single spaces; INDICES gets each index line
    // followed by a newline.
    for (const auto& t : s.tables) tables += (tables.empty() ? "" : " ") + t;
    for (const auto& i : s.indexes) indexes += i + "\n";
    dict.rows.push_back({upper(s.template_name), structure_literal(s.fields), tables, indexes});
    // Every sample of a template gets the same rows; only the period or non-period bags differ, as
    // chosen in sample_source.
    for (const auto& f : s.samples) write_table(sample_source(s, f), (fs::path(out) / "PRUEBA" / f).string());
  }
  // Rows sort as string vectors, so by ARCHIVO first, which is unique after the check above; this
  // keeps the dictionary order independent of schema order.
  std::sort(dict.rows.begin(), dict.rows.end());
  write_table(dict, (fs::path(out) / "ZQorg.ini").string());
}

}  // namespace zqgen
