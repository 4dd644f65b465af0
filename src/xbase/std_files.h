// File functions of the runtime: FILE, FERASE, FRENAME, the low-level
// FCREATE/FOPEN/FREAD/FREADSTR/FWRITE/FSEEK/FCLOSE/FERROR family, DIRECTORY,
// DIRMAKE/MAKEDIR, DIRREMOVE, DIRCHANGE, CURDIR, MEMOREAD, MEMOWRIT, GETENV
// and a few HB_ helpers. Every name goes through the path layer.
//
// Promises:
// - A handle is valid only when FOPEN or FCREATE returned it and it is not
//   closed yet; any other number (a table's descriptor among them) is
//   refused with FERROR() 6, so a script can never read, write or close a
//   descriptor it did not open.
// - Every handle holds presence on its file (see file_lock.h): shared for a
//   plain open, exclusive for FO_EXCLUSIVE and FO_DENYREAD. An open that
//   presence refuses fails with FERROR() 32.
// - FERASE, FRENAME and every truncation (FCREATE of an existing file,
//   MEMOWRIT) refuse a file that any other open holds: FERROR() 32, -1 (or
//   .F.). FRENAME never replaces an existing file (FERROR() 5).
// - Failures set FERROR() to a DOS-style code (2 not found, 3 path not
//   found, 4 too many open files, 5 access denied, 6 invalid handle, 32
//   sharing violation, 80 file exists) and never raise; a wrong argument
//   type makes the call fail the same way.
// - FILE() looks in the current folder, then SET DEFAULT, then SET PATH
//   (find_file in paths.h); the other routines take names as given.
// - FREAD(handle, @buffer, count) stores the filled buffer back into its
//   argument; a by-reference argument hands it to the caller.
// - CURDIR() is the current folder without its leading "/", with "/"
//   between components (the path layer accepts it either way).
// - FO_DENYWRITE shares presence (readers and writers alike may join); only
//   FO_EXCLUSIVE and FO_DENYREAD keep every other open out.
#pragma once

#include <string>

namespace xb {

// FOPEN modes: access in the low bits, sharing above.
constexpr int FO_READ = 0;
constexpr int FO_WRITE = 1;
constexpr int FO_READWRITE = 2;
constexpr int FO_COMPAT = 0;
constexpr int FO_EXCLUSIVE = 16;
constexpr int FO_DENYWRITE = 32;
constexpr int FO_DENYREAD = 48;
constexpr int FO_DENYNONE = 64;
constexpr int FO_SHARED = 64;

// FSEEK origins.
constexpr int FS_SET = 0;
constexpr int FS_RELATIVE = 1;
constexpr int FS_END = 2;

// The code FERROR() returns: the last file function's result.
int file_error();

// C++ forms of the routines, for code that calls them directly. They set
// file_error() exactly as the routines do.
int fopen_file(const std::string& name, int mode = FO_READ);
int fcreate_file(const std::string& name);
bool fclose_file(int handle);
int ferase_file(const std::string& name);
int frename_file(const std::string& from, const std::string& to);
std::string memoread_file(const std::string& name);
bool memowrit_file(const std::string& name, const std::string& text);

// The whole content of a file, unchanged; false (file_error() set) when it
// cannot be read.
bool read_whole_file(const std::string& name, std::string& out);
// Creates or replaces a file with `data`, refusing (file_error() 32) a file
// another open holds, as every truncation does.
bool write_whole_file(const std::string& name, const std::string& data);

// Registers the file routines in the function table.
void register_file_functions();

}  // namespace xb
