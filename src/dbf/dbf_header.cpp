#include "dbf/dbf_header.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dbf/little_endian.h"
#include "dbf/memo_file.h"
#include "xbase/dates.h"
#include "xbase/error.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"

namespace dbf {

namespace {

uint16_t le16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(u[0] | (u[1] << 8));
}
void put_le16(char* p, uint16_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>(v >> 8);
}

bool is_visual_foxpro(uint8_t version) { return version == 0x30 || version == 0x31 || version == 0x32; }

std::string trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\0')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\0')) --e;
  return std::string(s.substr(b, e - b));
}

// Decimals shown for a number read from the text of an N field.
xb::Value number_from_text(std::string_view text, int width, int dec) {
  std::string t = trim(text);
  double d = 0;
  if (!t.empty() && t[0] != '*') d = std::strtod(t.c_str(), nullptr);
  return xb::Value::num(d, width, dec);
}

// A stored day number checked against the calendar (years 1 to 9999): a
// date field holding anything else is damage, not a date to compute with.
int32_t checked_day(double jd, const FieldDesc& f) {
  static const int32_t first = xb::ymd_to_day(1, 1, 1), last = xb::ymd_to_day(9999, 12, 31);
  if (jd == 0) return 0;
  if (!(jd >= first && jd <= last)) throw DbfError("Archivo DBF dañado: fecha inválida en el campo " + f.name);
  return static_cast<int32_t>(jd);
}

}  // namespace

MemoKind Header::memo_kind() const {
  if (!has_memo_fields()) return MemoKind::None;
  switch (version) {
    case 0x83:
    case 0x8B:
    case 0x8C:
    case 0x8E:
      return MemoKind::Dbt;
    default:
      return MemoKind::Fpt;
  }
}

bool Header::has_memo_fields() const {
  // The header's own memo mark decides: a dBASE III table without it opens
  // without a memo file even if a stray .dbt lies next to it.
  switch (version) {
    case 0x03:
    case 0x04:
      return false;
    case 0x30:
    case 0x31:
    case 0x32:
      return (table_flags & 0x02) != 0;
    default:
      break;
  }
  for (const auto& f : fields)
    if (f.type == 'M' || f.type == 'G' || f.type == 'P') return true;
  return false;
}

int Header::field_index(std::string_view name) const {
  std::string n = xb::upper_name(name);
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == n) return static_cast<int>(i);
  return -1;
}

uint16_t header_length_of(std::string_view first32) {
  if (first32.size() < kMinHeader) throw DbfError("Archivo DBF truncado: la cabecera está incompleta");
  return le16(first32.data() + 8);
}

Header parse_header(std::string_view b, uint64_t file_size) {
  if (b.size() < kMinHeader) throw DbfError("Archivo DBF truncado: la cabecera está incompleta");
  Header h;
  h.version = static_cast<uint8_t>(b[0]);
  switch (h.version) {
    case 0x02: case 0x03: case 0x04: case 0x05: case 0x30: case 0x31: case 0x32:
    case 0x43: case 0x63: case 0x83: case 0x8B: case 0x8C: case 0x8E: case 0xCB: case 0xE5: case 0xF5: case 0xFB:
      break;
    default:
      throw DbfError("El archivo no es una tabla DBF (versión desconocida)");
  }
  h.year = 1900 + static_cast<unsigned char>(b[1]);
  h.month = static_cast<unsigned char>(b[2]);
  h.day = static_cast<unsigned char>(b[3]);
  h.record_count = le32_at(b.data() + 4);
  h.header_length = le16(b.data() + 8);
  h.record_length = le16(b.data() + 10);
  h.table_flags = static_cast<uint8_t>(b[28]);
  h.codepage = static_cast<uint8_t>(b[29]);
  if (h.header_length < kHeaderPrefix + 1 || h.header_length > file_size || h.header_length > b.size())
    throw DbfError("Archivo DBF dañado: longitud de cabecera inválida");
  if (h.record_length < 1) throw DbfError("Archivo DBF dañado: longitud de registro inválida");
  // dBASE 7 has a longer prefix and 48-byte descriptors with 32-byte names.
  const bool dbase7 = h.version == 0x04 || h.version == 0x8C;
  const size_t desc_size = dbase7 ? 48 : 32;
  const size_t name_size = dbase7 ? 32 : 11;
  const size_t type_at = dbase7 ? 32 : 11, width_at = dbase7 ? 33 : 16, dec_at = dbase7 ? 34 : 17;
  size_t pos = dbase7 ? 68 : kHeaderPrefix;
  int offset = 1;
  while (pos < h.header_length && b[pos] != '\x0D') {
    if (pos + desc_size > h.header_length) throw DbfError("Archivo DBF dañado: descriptor de campo incompleto");
    const char* d = b.data() + pos;
    FieldDesc f;
    size_t name_len = 0;
    while (name_len < name_size && d[name_len] != '\0') ++name_len;
    f.name = xb::upper_name(trim(std::string_view(d, name_len)));
    f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(d[type_at])));
    f.width = static_cast<unsigned char>(d[width_at]);
    f.dec = static_cast<unsigned char>(d[dec_at]);
    if (f.type == 'C' && f.dec > 0 && !is_visual_foxpro(h.version)) {
      // Character fields wider than 255 keep the high byte in the decimals.
      f.width += f.dec * 256;
      f.dec = 0;
    }
    if (f.width <= 0) throw DbfError("Archivo DBF dañado: campo " + f.name + " de ancho cero");
    // A memo reference is a 4-byte block number or 10 digits; any other
    // width would take memos the table could then never read back.
    if ((f.type == 'M' || f.type == 'G' || f.type == 'P') && f.width != 4 && f.width != 10)
      throw DbfError("Archivo DBF dañado: el campo memo " + f.name + " tiene ancho " + std::to_string(f.width) +
                     " (debe ser 4 o 10)");
    f.offset = offset;
    offset += f.width;
    if (f.name.empty()) throw DbfError("Archivo DBF dañado: campo sin nombre");
    h.fields.push_back(std::move(f));
    pos += desc_size;
    if (h.fields.size() > 2048) throw DbfError("Archivo DBF dañado: demasiados campos");
  }
  // The descriptors end with their terminator inside the header: a header
  // length that cuts them short would make records out of descriptor bytes.
  if (pos >= h.header_length) throw DbfError("Archivo DBF dañado: falta el terminador de la cabecera");
  if (h.fields.empty()) throw DbfError("Archivo DBF dañado: la tabla no tiene campos");
  if (offset > h.record_length) throw DbfError("Archivo DBF dañado: los campos exceden la longitud del registro");
  return h;
}

Header make_header(const std::vector<FieldDesc>& rows) {
  Header h;
  if (rows.empty()) throw DbfError("Estructura vacía: la tabla necesita al menos un campo");
  int offset = 1;
  bool memo = false;
  for (const auto& r : rows) {
    FieldDesc f = r;
    f.name = xb::upper_name(trim(f.name));
    f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(f.type)));
    if (f.name.empty() || f.name.size() > 10)
      throw DbfError("Nombre de campo inválido: '" + f.name + "'");
    for (char c : f.name)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
        throw DbfError("Nombre de campo inválido: '" + f.name + "'");
    if (h.field_index(f.name) >= 0) throw DbfError("Campo repetido en la estructura: " + f.name);
    switch (f.type) {
      case 'C':
        if (f.width < 1 || f.width > 65535) throw DbfError("Ancho inválido para el campo " + f.name);
        f.dec = 0;
        break;
      case 'N':
      case 'F':
        if (f.width < 1 || f.width > 20 || f.dec < 0 || (f.dec > 0 && f.dec > f.width - 2))
          throw DbfError("Ancho o decimales inválidos para el campo " + f.name);
        break;
      case 'D': f.width = 8; f.dec = 0; break;
      case 'L': f.width = 1; f.dec = 0; break;
      case 'M': f.width = 10; f.dec = 0; memo = true; break;
      default:
        throw DbfError(std::string("Tipo de campo no soportado: ") + f.type + " (" + f.name + ")");
    }
    f.offset = offset;
    offset += f.width;
    h.fields.push_back(std::move(f));
  }
  if (offset > 65535) throw DbfError("El registro excede la longitud máxima");
  h.version = memo ? 0xF5 : 0x03;
  h.record_length = static_cast<uint16_t>(offset);
  h.header_length = static_cast<uint16_t>(kHeaderPrefix + 32 * h.fields.size() + 1);
  int32_t t = xb::today();
  xb::day_to_ymd(t, h.year, h.month, h.day);
  return h;
}

std::string header_bytes(const Header& h) {
  std::string out(h.header_length, '\0');
  out[0] = static_cast<char>(h.version);
  out[1] = static_cast<char>((h.year - 1900) & 0xFF);
  out[2] = static_cast<char>(h.month);
  out[3] = static_cast<char>(h.day);
  put_le32(out.data() + 4, h.record_count);
  put_le16(out.data() + 8, h.header_length);
  put_le16(out.data() + 10, h.record_length);
  out[28] = static_cast<char>(h.table_flags);
  out[29] = static_cast<char>(h.codepage);
  size_t pos = kHeaderPrefix;
  for (const auto& f : h.fields) {
    char* d = out.data() + pos;
    std::memcpy(d, f.name.data(), std::min<size_t>(f.name.size(), 10));
    d[11] = f.type;
    if (f.type == 'C') {
      d[16] = static_cast<char>(f.width & 0xFF);
      d[17] = static_cast<char>(f.width >> 8);
    } else {
      d[16] = static_cast<char>(f.width);
      d[17] = static_cast<char>(f.dec);
    }
    pos += 32;
  }
  out[pos] = '\x0D';
  return out;
}

std::string number_text(double d, int width, int dec) {
  // Rounded half away from zero on the decimal value, as ROUND and STR
  // give it: a price of 2.675 is stored as 2.68, never as the 2.67 its
  // binary value would round to.
  if (width <= 0) return {};
  return xb::format_number(d, width, dec);
}

uint32_t memo_block_of(const FieldDesc& f, const char* record) {
  const char* p = record + f.offset;
  if (f.width == 4) return le32_at(p);  // Visual FoxPro keeps a binary block number
  std::string t = trim(std::string_view(p, f.width));
  if (t.empty()) return 0;
  uint64_t v = 0;
  for (char c : t) {
    // Anything but a block number is damage: reading it as "no memo" would
    // hide the text that was there.
    if (c < '0' || c > '9' || v > 0xFFFFFFFFull / 10)
      throw DbfError("Archivo DBF dañado: referencia de memo inválida en el campo " + f.name);
    v = v * 10 + static_cast<uint32_t>(c - '0');
  }
  if (v > 0xFFFFFFFFull) throw DbfError("Archivo DBF dañado: referencia de memo inválida en el campo " + f.name);
  return static_cast<uint32_t>(v);
}

void set_memo_block(const FieldDesc& f, char* record, uint32_t block) {
  char* p = record + f.offset;
  if (f.width == 4) {
    put_le32(p, block);
    return;
  }
  if (block == 0) {
    std::memset(p, ' ', f.width);
    return;
  }
  std::string t = number_text(block, f.width, 0);
  std::memcpy(p, t.data(), f.width);
}

xb::Value blank_value(const FieldDesc& f) {
  switch (f.type) {
    case 'C': case 'V': case 'Q': case '0':
      return xb::Value::str(std::string(f.width, ' '));
    case 'N': case 'F':
      return xb::Value::num(0, f.width, f.dec);
    case 'I': case '+':
      return xb::Value::num(0, 10, 0);
    case 'B': case 'O':
      return xb::Value::num(0, 20, f.dec);
    case 'Y':
      return xb::Value::num(0, 20, 4);
    case 'D': case 'T': case '@':
      return xb::Value::date(0);
    case 'L':
      return xb::Value::logical(false);
    default:
      return xb::Value::memo("");
  }
}

xb::Value decode_field(const FieldDesc& f, const char* rec, MemoFile* memo) {
  const char* p = rec + f.offset;
  switch (f.type) {
    case 'C': case 'V': case 'Q': case '0':
      return xb::Value::str(std::string(p, f.width));
    case 'N': case 'F':
      return number_from_text(std::string_view(p, f.width), f.width, f.dec);
    case 'D': {
      std::string_view s(p, 8);
      if (trim(s).empty()) return xb::Value::date(0);
      return xb::Value::date(xb::dtos_to_day(s));
    }
    case 'L':
      return xb::Value::logical(*p == 'T' || *p == 't' || *p == 'Y' || *p == 'y');
    case 'M': case 'G': case 'P': {
      uint32_t block = memo_block_of(f, rec);
      if (block == 0 || memo == nullptr) return xb::Value::memo("");
      return xb::Value::memo(memo->read(block));
    }
    case 'I':
      if (f.width < 4) break;
      return xb::Value::num(static_cast<int32_t>(le32_at(p)), 10, 0);
    case '+':
      if (f.width < 4) break;
      return xb::Value::num(static_cast<int32_t>(le32_at(p)), 10, 0);
    case 'B': {
      if (f.width < 8) break;
      double d;
      std::memcpy(&d, p, 8);
      return xb::Value::num(d, 20, f.dec);
    }
    case 'O': {  // big-endian double with the sign bit flipped for ordering
      if (f.width < 8) break;
      uint64_t u = 0;
      for (int i = 0; i < 8; ++i) u = (u << 8) | static_cast<unsigned char>(p[i]);
      if (u & 0x8000000000000000ULL) u &= ~0x8000000000000000ULL; else u = ~u;
      double d;
      std::memcpy(&d, &u, 8);
      return xb::Value::num(d, 20, f.dec);
    }
    case 'Y': {
      if (f.width < 8) break;
      int64_t v;
      std::memcpy(&v, p, 8);
      return xb::Value::num(static_cast<double>(v) / 10000.0, 20, 4);
    }
    case 'T': {
      if (f.width < 8) break;
      return xb::Value::date(checked_day(static_cast<int32_t>(le32_at(p)), f));
    }
    case '@': {  // big-endian milliseconds since the Julian epoch
      if (f.width < 8) break;
      uint64_t u = 0;
      for (int i = 0; i < 8; ++i) u = (u << 8) | static_cast<unsigned char>(p[i]);
      if (u == 0) return xb::Value::date(0);
      if (u & 0x8000000000000000ULL) u &= ~0x8000000000000000ULL; else u = ~u;
      double ms;
      std::memcpy(&ms, &u, 8);
      return xb::Value::date(checked_day(std::floor(ms / 86400000.0), f));
    }
    default:
      break;
  }
  return xb::Value::str(std::string(p, f.width));
}

std::string field_text(const Header& h, const char* record, std::string_view name) {
  const int i = h.field_index(name);
  if (i < 0) return {};
  return decode_field(h.fields[static_cast<size_t>(i)], record, nullptr).s();
}

void encode_field(const FieldDesc& f, char* rec, const xb::Value& v) {
  char* p = rec + f.offset;
  auto mismatch = [&] {
    xb::throw_error(xb::EG_DATATYPE, "Tipo de dato incorrecto para el campo " + f.name, "FIELDPUT", {v}, "DBFCDX");
  };
  switch (f.type) {
    case 'C': {
      if (!v.is_str()) mismatch();
      const std::string& s = v.s();
      size_t n = std::min<size_t>(s.size(), f.width);
      std::memcpy(p, s.data(), n);
      std::memset(p + n, ' ', f.width - n);
      return;
    }
    case 'N': case 'F': {
      if (!v.is_num()) mismatch();
      std::string t = number_text(v.n(), f.width, f.dec);
      std::memcpy(p, t.data(), f.width);
      return;
    }
    case 'D': {
      if (!v.is_date()) mismatch();
      std::string t = v.d() == 0 ? std::string(8, ' ') : xb::day_to_dtos(v.d());
      std::memcpy(p, t.data(), 8);
      return;
    }
    case 'L':
      if (!v.is_logical()) mismatch();
      *p = v.l() ? 'T' : 'F';
      return;
    default:
      xb::throw_error(xb::EG_READONLY, "El campo " + f.name + " es de solo lectura", "FIELDPUT", {v}, "DBFCDX");
  }
}

}  // namespace dbf
