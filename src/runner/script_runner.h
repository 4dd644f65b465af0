// The script runner EJECUTAR: finds a named text script, splits it into
// lines and evaluates them one by one in the caller's context. A script
// reads and sets the caller's privates and the publics; that is how its
// results come back.
//
// Where a script comes from, in this order:
// - a name holding ".ZQ" is a file in the program folder (the current
//   folder); any other name is a file in "PRUEBA\";
// - else the row of the library table "ZQFuente.dbf" (index "ZQFUENTE.CDX"
//   on NOMBRE, built when missing under an exclusive open) gives BEGIN and
//   LENGTH of the text inside the raw file "ZQFuente.dbt"; the optional text
//   given to EJECUTAR replaces the library's text;
// - else nothing runs (a missing script is not an error).
// A name is confined to its folder: a name with a separator, a drive letter
// or ".." runs nothing and goes to the error handler as a Spanish error.
//
// Lines: split on CR LF; blank lines and "//" comments are dropped. Each line
// runs inside a guard: an error goes to the installed error handler at the
// failing operation, and after its answer the runner goes on with the next
// line (a BREAK abandons only its line). During a run the privates G_REP
// (the line, then its value), _EXIT (a line that sets it ends the run) and
// A_P (the area selected at entry) exist, OAPEJEC:nLinEjec holds the line's
// number and PROCLINE of EJECUTAR is that number too. The caller's work area
// is selected again at the end.
//
// Cache: when the key (first 3 characters of the name + the first character
// after its ".") matches an entry of the list _FORM, the lines are kept in
// the public "V" + key and later runs take them from there; setting that
// variable to NIL forces a fresh read.
//
// Output: text lines ("[" lines) and the values of other lines, except NIL
// and logicals, are printed as QOUT prints them, to the console, printer
// and alternate file that are on (xbase/output_streams.h); an array value
// gives one line per element. A sink, when set, also sees each line while
// any of the three is on. A closure
// value runs over every record of the selected table whatever the output
// state. Not thread safe: GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "xbase/value.h"

namespace runner {

// EJECUTAR(name [, text]): runs the script through the function table (so
// it has its own frame, as when a script or a menu calls it). Returns NIL.
xb::Value EJECUTAR(const std::string& name, const xb::Value& text = xb::Value());

// The library's text of the script `name` ("" when the library has none):
// what a caller that runs one script many times reads once and hands to
// EJECUTAR, which still prefers a file of that name in "PRUEBA\".
std::string library_script_text(const std::string& name);

// The script's lines after splitting (blank and "//" lines dropped).
std::vector<std::string> split_script_lines(const std::string& text);

// The cache key of a script name as EJECUTAR normalises it ("ZQTASK1." ->
// "ZQT", "ZQINICI.ZQ" -> "ZQIZ").
std::string script_cache_key(const std::string& name);

// Drops the cached lines of the script `name` (its "V" + key variable), so
// that its next run reads it afresh.
void forget_cached_script(const std::string& name);

// Whether the script that just ran said its user gave up, by leaving
// LCANCSELE true, as company scripts do. C++ routines answer that in their
// return value; this is read only right after a script ran.
[[nodiscard]] bool script_cancelled();

// An observer of the lines a script prints (tests, transcripts). Returns
// the previous sink.
using ScriptSink = std::function<void(const std::string& line)>;
ScriptSink set_script_sink(ScriptSink sink);

// Registers EJECUTAR; calling again does nothing.
void init_scripts();

}  // namespace runner
