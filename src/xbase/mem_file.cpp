/*
 * Converts memory variables to and from the .MEM byte layout and moves that layout to and from
 * files. decode_mem and encode_mem are pure byte conversions; read_mem_file and write_mem_file add
 * the file-name rule and a loop that retries through the error handler. save_memvars gathers the
 * visible variables whose names pass the mask; restore_memvars decodes the whole file before it
 * declares or assigns any variable in the caller's frame.
 */
#include "xbase/mem_file.h"

#include <algorithm>
#include <cstring>

#include "xbase/error.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_files.h"

namespace xb {

namespace {

constexpr size_t kHeader = 32;
constexpr size_t kNameBytes = 11;
constexpr char kEof = '\x1A';

// Assembles the eight bytes lowest first, so the file is little-endian whatever the host order,
// then copies the bits into a double.
double get_double(const unsigned char* p) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// The inverse of get_double: appends the double's bits lowest byte first.
void put_double(std::string& out, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  for (int i = 0; i < 8; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
}

// Never returns: throws EG_CORRUPTION tagged with the RESTORE operation.
[[noreturn]] void corrupt(const std::string& why) {
  throw_error(EG_CORRUPTION, "Archivo de variables dañado: " + why, "RESTORE");
}

// The default width of a number saved without one: 10 integer places, plus
// the point and decimals.
int save_width(const Value& v) {
  // The width goes into one header byte, hence the 255 cap; with no width, 2 decimals give 10 + 3
  // = 13 and 0 decimals give 10.
  if (v.width() > 0) return std::min(v.width(), 255);
  return std::min(10 + (v.dec() > 0 ? v.dec() + 1 : 0), 255);
}

bool has_extension(std::string_view name) {
  std::string norm = normalize_path(name);
  size_t slash = norm.rfind('/');
  size_t dot = norm.rfind('.');
  // Only a dot after the last slash counts, so "dir.x/file" has no extension while "dir/file.dat"
  // has one.
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// Runs an operation on a file until it succeeds or the error handler lets
// it go: true when done, false when the handler chose Default.
template <typename Op>
bool with_retry(int gen_code, const std::string& description, const std::string& operation,
                const std::string& filename, Op&& op) {
  Error e;
  e.gen_code = gen_code;
  e.sub_code = gen_code;
  e.description = description;
  e.operation = operation;
  e.filename = filename;
  // One Error serves every attempt; only os_code is refreshed after each failure.
  e.can_retry = true;
  e.can_default = true;
  for (;;) {
    if (op()) return true;
    e.os_code = file_error();
    // Any answer but Default runs the operation again.
    if (raise(e) == ErrorAction::Default) return false;
  }
}

}  // namespace

std::vector<MemVar> decode_mem(std::string_view bytes) {
  std::vector<MemVar> out;
  size_t p = 0;
  // Reading stops at the 0x1A marker or at the end of the bytes, so a file lacking the marker is
  // accepted.
  while (p < bytes.size() && bytes[p] != kEof) {
    // Any fragment shorter than a header after the last variable counts as corruption.
    if (bytes.size() - p < kHeader) corrupt("cabecera incompleta");
    auto h = reinterpret_cast<const unsigned char*>(bytes.data() + p);
    size_t name_len = 0;
    while (name_len < kNameBytes && h[name_len] != 0) ++name_len;
    MemVar mv;
    mv.name = upper_name(std::string_view(bytes.data() + p, name_len));
    if (mv.name.empty()) corrupt("variable sin nombre");
    // The high bit is masked off, so a type letter is accepted with or without it.
    char type = static_cast<char>(h[11] & 0x7F);
    size_t len = 0;
    switch (type) {
      // Bytes 16-17 hold the length little-endian: 0x05, 0x00 gives 5, four text bytes and the
      // NUL.
      case 'C': len = static_cast<size_t>(h[16]) | (static_cast<size_t>(h[17]) << 8); break;
      case 'N':
      case 'D': len = 8; break;
      case 'L': len = 1; break;
      default: corrupt("tipo desconocido en " + mv.name);
    }
    p += kHeader;
    if (bytes.size() - p < len) corrupt("datos incompletos en " + mv.name);
    auto d = reinterpret_cast<const unsigned char*>(bytes.data() + p);
    switch (type) {
      case 'C': {
        std::string s(bytes.substr(p, len));
        // One closing NUL is dropped; a length of 0 gives an empty text.
        if (!s.empty() && s.back() == '\0') s.pop_back();
        mv.value = Value::str(std::move(s));
        break;
      }
      // A width byte of 0 becomes -1, meaning no width; the decimals byte is taken as is.
      case 'N': mv.value = Value::num(get_double(d), h[16] ? h[16] : -1, h[17]); break;
      case 'D': mv.value = Value::date(static_cast<int32_t>(get_double(d))); break;
      case 'L': mv.value = Value::logical(d[0] != 0); break;
    }
    p += len;
    out.push_back(std::move(mv));
  }
  return out;
}

std::string encode_mem(const std::vector<MemVar>& vars) {
  // Every text is checked before any output is built, so the limit error leaves nothing half
  // written; with the NUL counted, 65534 bytes give 0xFFFF, the largest two-byte length.
  for (const MemVar& mv : vars)
    if (mv.value.is_str() && mv.value.s().size() >= 0xFFFF)
      throw_error(EG_LIMIT, "Variable demasiado larga para un archivo de variables: " + mv.name, "SAVE");
  std::string out;
  for (const MemVar& mv : vars) {
    const Value& v = mv.value;
    char type;
    if (v.is_str()) type = 'C';
    else if (v.is_num()) type = 'N';
    else if (v.is_date()) type = 'D';
    else if (v.is_logical()) type = 'L';
    else continue;
    std::string h(kHeader, '\0');
    // At most 10 bytes are kept, so byte 10 always stays the name's NUL.
    std::string name = upper_name(mv.name).substr(0, kNameBytes - 1);
    h.replace(0, name.size(), name);
    h[11] = static_cast<char>(static_cast<unsigned char>(type) | 0x80);
    switch (type) {
      case 'C': {
        size_t len = v.s().size() + 1;
        h[16] = static_cast<char>(len & 0xFF);
        h[17] = static_cast<char>(len >> 8);
        out += h;
        out += v.s();
        out += '\0';
        break;
      }
      case 'N':
        h[16] = static_cast<char>(save_width(v));
        // Decimals are clamped into one byte, negatives becoming 0.
        h[17] = static_cast<char>(std::clamp(v.dec(), 0, 255));
        out += h;
        put_double(out, v.n());
        break;
      case 'D':
        // Dates and logicals carry 1 in the width byte, as the layout sets.
        h[16] = 1;
        out += h;
        put_double(out, static_cast<double>(v.d()));
        break;
      case 'L':
        h[16] = 1;
        out += h;
        out += static_cast<char>(v.l() ? 1 : 0);
        break;
    }
  }
  out += kEof;
  return out;
}

std::string mem_file_name(std::string_view name) {
  std::string s(name);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  // "VARS" becomes "VARS.MEM"; "vars.dat" stays as given.
  if (!s.empty() && !has_extension(s)) s += ".MEM";
  return s;
}

namespace {
// False when the file could not be read and the handler chose Default.
bool load_mem_file(std::string_view name, std::vector<MemVar>& out) {
  std::string file = mem_file_name(name);
  std::string bytes;
  if (!with_retry(EG_OPEN, "No se puede abrir el archivo " + file, "RESTORE", file,
                  [&] { return read_whole_file(file, bytes); }))
    return false;
  // If decoding throws, `out` keeps what it held before.
  out = decode_mem(bytes);
  return true;
}
}  // namespace

std::vector<MemVar> read_mem_file(std::string_view name) {
  std::vector<MemVar> vars;
  // When the handler chose Default the list comes back empty.
  load_mem_file(name, vars);
  return vars;
}

void write_mem_file(std::string_view name, const std::vector<MemVar>& vars) {
  std::string file = mem_file_name(name);
  std::string bytes = encode_mem(vars);
  // The result is not checked: on Default nothing is written and no error reaches the caller.
  with_retry(EG_CREATE, "No se puede crear el archivo " + file, "SAVE", file,
             [&] { return write_whole_file(file, bytes); });
}

void save_memvars(std::string_view name, std::string_view mask, bool include) {
  // An empty mask matches every name.
  std::string m = mask.empty() ? std::string("*") : std::string(mask);
  std::vector<MemVar> vars;
  for (const std::string& n : visible_var_names()) {
    // With include the matching names are kept, otherwise the rest; visible_var_names is sorted,
    // so the file lists variables in name order.
    if (wildcard_match(m, n) != include) continue;
    vars.push_back({n, get_var(n)});
  }
  write_mem_file(name, vars);
}

void restore_memvars(std::string_view name, bool additive, int caller_level) {
  // Read (and decode) everything before touching any variable, so a bad
  // file leaves the variables as they were.
  std::vector<MemVar> vars;
  // A read answered with Default returns before any variable changes.
  if (!load_mem_file(name, vars)) return;
  // The caller's own privates go only after the file decoded, so a corrupt file releases nothing.
  if (!additive) release_frame_privates(caller_level);
  for (MemVar& mv : vars) {
    if (additive) {
      // With ADDITIVE a visible name is assigned where it lives, keeping its public or private
      // scope.
      if (Value* cur = find_var(mv.name)) {
        *cur = std::move(mv.value);
        continue;
      }
    }
    // A name appearing twice in the file is declared once in that frame; the second value
    // overwrites the first.
    declare_private_at(caller_level, mv.name, std::move(mv.value));
  }
}

}  // namespace xb
