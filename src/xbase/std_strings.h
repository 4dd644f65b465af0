// Standard string functions: PADR/PADL/PADC, SUBSTR, LEFT, RIGHT, AT, RAT,
// STRTRAN, STUFF, UPPER, LOWER, the trims, SPACE, REPLICATE, CHR, ASC, the
// ISxxx tests, HARDCR, MEMOLINE, MLCOUNT, MEMOTRAN, DESCEND and LIKE.
//
// Strings are CP1252 bytes and every length and position counts bytes, as
// the tables do. Case conversion knows the CP1252 letters (á/Á, ñ/Ñ, ü/Ü,
// š/Š, œ/Œ, ž/Ž, ÿ/Ÿ); "ß" and "µ" have no single-byte upper case and stay.
// The C++ helpers below are what the registered routines call; C++ code
// that needs the same behaviour calls them directly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xbase/value.h"

namespace xb {

char cp1252_upper(char c);
char cp1252_lower(char c);
bool cp1252_is_alpha(char c);
bool cp1252_is_upper(char c);
bool cp1252_is_lower(char c);

std::string upper_text(std::string_view s);
std::string lower_text(std::string_view s);

std::string rtrim_text(std::string_view s);   // trailing blanks
std::string ltrim_text(std::string_view s);   // leading blanks, tabs, CR, LF
std::string alltrim_text(std::string_view s);

// Padded or cut to n bytes (n < 0 gives ""); a longer text keeps its left part.
std::string padr_text(std::string_view s, long long n, char fill = ' ');
std::string padl_text(std::string_view s, long long n, char fill = ' ');
std::string padc_text(std::string_view s, long long n, char fill = ' ');

// SUBSTR: start is 1-based; 0 counts as 1; a negative start counts from the
// end ("-1" is the last byte). count < 0 means "to the end".
std::string substr_text(std::string_view s, long long start, long long count = -1);

// STRTRAN: replaces occurrences from the start-th (1-based) on, at most
// count of them (count < 0: all).
std::string strtran_text(std::string_view s, std::string_view search, std::string_view repl,
                         long long start = 1, long long count = -1);

// The text of a memo split into display lines the way MEMOLINE and MLCOUNT
// see them: CR LF (and a soft CR LF) end a line, tabs expand to `tab`
// columns, and with `wrap` a line longer than `width` breaks after its last
// blank (or at `width` when it has none); without `wrap` it is cut.
std::vector<std::string> memo_lines(std::string_view text, int width, int tab, bool wrap);

// LIKE: "*" matches any run of bytes, "?" any one byte, other bytes match
// themselves (case matters). The whole text must match; trailing blanks of
// the text (a fixed-width field) are not needed to match, so "1305?" finds
// the field "13051   ". LIKE by name answers .F. unless both arguments are
// texts.
bool like_match(std::string_view pattern, std::string_view text);

// DESCEND of a C, N, D or L value; other values come back unchanged.
Value descend_value(const Value& v);

// Registers the routines of this module in the function table.
void register_std_strings();

}  // namespace xb
