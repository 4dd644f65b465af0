/*
 * Parses table-source text into fields, rows and index specs, then writes such a source as a real
 * DBF table. parse_table_source checks each directive as it goes and converts row values and index
 * texts to CP1252. write_table creates the file, appends one record per row through a new
 * exclusive work area, builds the orders after all rows exist, and closes the area. Values stay
 * text until to_value turns each one into its field's type.
 */
#include "table_source.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "dbf/table.h"
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "xbase/codepage.h"
#include "xbase/dates.h"

namespace zqgen {

namespace {

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

[[noreturn]] void fail(const std::string& file, int line, const std::string& what) {
  throw SourceError(file + ":" + std::to_string(line) + ": " + what);
}

// Splits a row on unescaped bars and resolves the escapes.
std::vector<std::string> split_row(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    // A backslash escapes the next character: "n" gives a line break, and any other character
    // stands for itself, so "a\|b" is the single value "a|b". A backslash at the very end is kept
    // as is.
    if (c == '\\' && i + 1 < s.size()) {
      char n = s[++i];
      cur += n == 'n' ? '\n' : n;
    } else if (c == '|') {
      // Each value is trimmed, so "1 | 2" gives "1" and "2"; an empty text still yields one empty
      // value.
      out.push_back(trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(trim(cur));
  return out;
}

xb::Value to_value(const dbf::FieldDesc& f, const std::string& text) {
  switch (f.type) {
    // Numbers take the field's width and decimals; an empty text gives 0, and so does an
    // unreadable one, through strtod.
    case 'N': return xb::Value::num(text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr), f.width, f.dec);
    // Only T, t or Y as the first character means true; anything else, including empty, is false.
    case 'L': return xb::Value::logical(!text.empty() && (text[0] == 'T' || text[0] == 't' || text[0] == 'Y'));
    case 'D': {
      if (text.empty()) return xb::Value::date(0);
      // Eight characters with no dash are read as yyyymmdd. Otherwise the day is taken from
      // positions 0–1, the month from 3–4 and the year from position 6 on.
      if (text.size() == 8 && text.find('-') == std::string::npos) return xb::Value::date(xb::dtos_to_day(text));
      int d = std::atoi(text.substr(0, 2).c_str()), m = std::atoi(text.substr(3, 2).c_str()),
          y = std::atoi(text.substr(6).c_str());
      return xb::Value::date(xb::ymd_to_day(y, m, d));
    }
    case 'M': return xb::Value::memo(text);
    default: return xb::Value::str(text);
  }
}

}  // namespace

TableSource parse_table_source(const std::string& text, const std::string& file_name) {
  TableSource src;
  std::istringstream in(text);
  std::string raw;
  int line = 0;
  while (std::getline(in, raw)) {
    ++line;
    std::string s = trim(raw);
    if (s.empty() || s[0] == '#') continue;
    size_t sp = s.find(' ');
    std::string word = s.substr(0, sp);
    std::string rest = sp == std::string::npos ? "" : trim(s.substr(sp + 1));
    if (word == "field") {
      std::istringstream f(rest);
      dbf::FieldDesc d;
      std::string type;
      if (!(f >> d.name >> type >> d.width) || type.size() != 1) fail(file_name, line, "campo mal escrito");
      f >> d.dec;
      d.type = type[0];
      for (char& c : d.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // Names longer than 10 characters and types other than C, N, D, L or M are refused.
      if (d.name.size() > 10 || std::string("CNDLM").find(d.type) == std::string::npos)
        fail(file_name, line, "campo no válido: " + d.name);
      src.fields.push_back(d);
    } else if (word == "row") {
      if (!src.rows.empty() || src.fields.empty()) {
        if (src.fields.empty()) fail(file_name, line, "fila antes de los campos");
      }
      std::vector<std::string> vals = split_row(rest);
      // A "row" with nothing after it gives no values at all, so every field stays blank, rather
      // than one empty value for the first field.
      if (rest.empty()) vals.clear();
      // Values match fields by position; fewer values than fields is allowed.
      if (vals.size() > src.fields.size()) fail(file_name, line, "más valores que campos");
      for (size_t i = 0; i < vals.size(); ++i) {
        vals[i] = xb::utf8_to_cp1252(vals[i]);
        // The table would keep only the field's width: a longer text is a
        // fault of the source, not something to cut without a word.
        const dbf::FieldDesc& f = src.fields[i];
        if (f.type == 'C' && vals[i].size() > static_cast<size_t>(f.width))
          fail(file_name, line, "el valor de " + f.name + " tiene " + std::to_string(vals[i].size()) +
                                    " caracteres y el campo " + std::to_string(f.width));
      }
      src.rows.push_back(std::move(vals));
    } else if (word == "index") {
      IndexSpec ix;
      std::istringstream f(rest);
      if (!(f >> ix.bag >> ix.tag)) fail(file_name, line, "índice mal escrito");
      std::string tail;
      std::getline(f, tail);
      tail = trim(tail);
      // The key runs up to the first " for ", and the condition follows it: "NAME for ACTIVE"
      // gives the key NAME and the condition ACTIVE.
      size_t p = tail.find(" for ");
      ix.key = xb::utf8_to_cp1252(trim(tail.substr(0, p)));
      if (p != std::string::npos) ix.for_text = xb::utf8_to_cp1252(trim(tail.substr(p + 5)));
      if (ix.key.empty()) fail(file_name, line, "índice sin clave");
      src.indexes.push_back(ix);
    } else {
      fail(file_name, line, "línea no reconocida: " + word);
    }
  }
  // A source with only index or comment lines fails here, reported at the last line read.
  if (src.fields.empty()) fail(file_name, line, "tabla sin campos");
  return src;
}

void write_table(const TableSource& src, const std::string& path) {
  std::filesystem::path p(path);
  // The parent folder is created first, so a path such as out/PRUEBA/FILE works even before that
  // folder exists.
  std::filesystem::create_directories(p.parent_path());
  dbf::Table::create(path, src.fields);
  dbf::OpenOptions opt;
  opt.new_area = true;
  opt.shared = false;
  dbf::WorkAreas& was = dbf::workareas();
  dbf::WorkArea& wa = was.open(path, "ZQGEN_TABLE", opt);
  int area = wa.number();
  for (const auto& row : src.rows) {
    if (!wa.append_blank()) throw SourceError(path + ": no se pudo agregar un registro");
    // Only the given values are put; fields beyond a short row keep the blank from append_blank.
    for (size_t i = 0; i < row.size(); ++i) wa.put(static_cast<int>(i), to_value(src.fields[i], row[i]));
    wa.commit();
  }
  for (const auto& ix : src.indexes) {
    // Bag names are taken relative to the table's folder.
    std::string bag = (p.parent_path() / ix.bag).string();
    wa.order_create(bag, ix.tag, ix.key, ix.for_text, false);
  }
  was.close(area);
}

}  // namespace zqgen
