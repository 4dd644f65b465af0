// The DBF file format: the table header, the field descriptors and the byte
// form of each field type.
//
// We write dBASE III tables (version 0x03) without memo fields and FoxPro 2
// tables (0xF5, FPT memo) with them; both are the published layouts that
// every xBase reader understands. We read, besides those, dBASE III with a
// DBT memo (0x83), dBASE IV/7 and Visual FoxPro headers and the foreign field
// types I, B, Y, T, @, +, O, F, V, G, P and Q (read only).
//
// Layout promised by parse_header(): fields in file order, each with its byte
// offset inside the record (byte 0 of a record is the deletion flag, '*' for
// a deleted record). Any inconsistency (short header, field overrunning the
// record, header length past the end of the file) throws DbfError: a corrupt
// file never crashes the reader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/index_bag.h"
#include "xbase/value.h"

namespace dbf {

enum class MemoKind { None, Fpt, Dbt };

struct FieldDesc {
  std::string name;  // upper case, at most 10 characters
  char type = 'C';
  int width = 0;
  int dec = 0;
  int offset = 0;  // inside the record; the deletion flag is byte 0
};

struct Header {
  uint8_t version = 0x03;
  int year = 0, month = 0, day = 0;  // last update
  uint32_t record_count = 0;
  uint16_t header_length = 0;
  uint16_t record_length = 1;
  uint8_t table_flags = 0;
  uint8_t codepage = 0x03;  // Windows ANSI (CP1252)
  std::vector<FieldDesc> fields;

  MemoKind memo_kind() const;
  bool has_memo_fields() const;
  int field_index(std::string_view name) const;  // -1 when absent; case-insensitive
};

constexpr size_t kHeaderPrefix = 32;
constexpr size_t kRecordCountOffset = 4;

// Parses the header bytes (at least header_length of them, or all the file
// has). `file_size` is the size of the whole file.
Header parse_header(std::string_view bytes, uint64_t file_size);

// The number of header bytes to read first to learn the header length.
constexpr size_t kMinHeader = 32;
uint16_t header_length_of(std::string_view first32);

// A header for a new table from field rows (name, type, width, decimals).
// Checks names, types and widths; throws DbfError on a bad row.
Header make_header(const std::vector<FieldDesc>& rows);
// The header's bytes (prefix, descriptors, terminator).
std::string header_bytes(const Header& h);

class MemoFile;

// Reads one field from a record image. Memo fields read their text through
// `memo` (nullptr: the empty text).
xb::Value decode_field(const FieldDesc& f, const char* record, MemoFile* memo);
// The text of field `name` of a record (empty when the table has no such
// field): a read by name of a table whose layout another program may have
// changed.
std::string field_text(const Header& h, const char* record, std::string_view name);
// The memo block number a memo field refers to (0: none).
uint32_t memo_block_of(const FieldDesc& f, const char* record);
void set_memo_block(const FieldDesc& f, char* record, uint32_t block);

// Writes a value into a record image (not memo fields: the caller stores the
// text and sets the block). Throws xb::XbError on a type mismatch (EG_DATATYPE);
// a number too wide for its field is stored as asterisks, as xBase does.
void encode_field(const FieldDesc& f, char* record, const xb::Value& v);

// The blank value of a field (what the phantom record shows).
xb::Value blank_value(const FieldDesc& f);

// Number text of a field: right-aligned, `dec` decimals, or asterisks when
// it does not fit.
std::string number_text(double d, int width, int dec);

}  // namespace dbf
