// Printing a spool file: to the page printer named in the terminal's
// LPARMIMPNR, to a PDF file, or page by page for the preview. Every printing
// reads the printer codes from ACODIGOS and lays the pages out for the
// report width (spool_pages.h).
//
// While a printing draws, it is the current run: the line routines called
// by name (PONEWIND, PONELAFONT, PINTA1, ...) act on it. GUI thread only.
#pragma once

#include <string>

#include "kit/print_document.h"
#include "reports/viewer/spool_pages.h"

namespace viewer {

// What a user is told when the terminal has no normal printer.
inline constexpr const char* kNoNormalPrinter =
    "Debe seleccionar Impresora Normal por [Otros - Instalación Periféricos]";

// The spool file `name` (as the program writes names) on this machine, as
// an absolute path, or "" when it does not exist.
std::string spool_path(const std::string& name);

// The report width of the running report: ANCHO, 400 when it is not set.
int report_width();

// The normal printer of this terminal (LPARMIMPNR, trimmed).
std::string normal_printer();

// Draws the file on `doc` (only page `only_page` when > 0; none when < 0)
// and returns the pages it holds; -1 with `error` when the file cannot be
// read. The document is left open.
int draw_spool(kit::PrintDocument& doc, const std::string& path, const SpoolLayout& layout, int only_page,
               std::string& error);

// The pages the file makes at `layout`.
int count_spool_pages(const std::string& path, const SpoolLayout& layout);

// Prints on the machine's printer `printer`; false after telling the user
// why (unknown printer, refused job, unreadable file).
bool print_spool(const std::string& path, const SpoolLayout& layout, const std::string& printer);

// Whether the normal printer is a serial port ("COM1".."COM6"), which
// takes a spool file unchanged through the port map.
bool is_port_printer(const std::string& printer);

// Prints on the terminal's normal printer: a serial port gets the file's
// bytes unchanged through the port map, a page printer the pages. False
// after telling the user why (no normal printer set, a port or a printer
// that refused).
bool print_on_normal_printer(const std::string& path, const SpoolLayout& layout);

// Writes the pages as a PDF file; an empty text on success, otherwise a
// message for the user.
std::string write_spool_pdf(const std::string& path, const SpoolLayout& layout, const std::string& pdf_file);

// The run the line routines act on, nullptr outside a printing.
SpoolPrinter* current_run();

}  // namespace viewer
