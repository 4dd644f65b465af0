// The error dialog of the error handler, the error log viewer (_SHOWERROR)
// and the printing of a report text (IMPERROR).
//
// The dialog (resource "ERRORDLG", title "LISTA DE ERRORES PRODUCIDOS POR
// EL PROGAMA") shows the error name, the call list with its first line
// selected, and the buttons "&Imprimir" (prints the summary), "&Mas..." (the
// log viewer), "&Salir", and "&Reintentar" / "&Omitir" only when the error
// allows them. Closing it otherwise (Esc, the close box) counts as Omitir
// when a default is allowed, else as Salir. Its layout is the template
// "ERRORDLG.dlg" of the program folder; the log viewer's are "ERRORLOG.dlg"
// and, on screens narrower than 800 pixels, "ERRORLOG600.dlg".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/error_report.h"

namespace ui {

enum class ErrorChoice { Quit, Retry, Default };

ErrorChoice show_error_dialog(const ErrorReport& report, bool can_retry, bool can_default);

// _SHOWERROR: the log viewer; opens the log and closes it when it ends.
void _SHOWERROR();

// IMPERROR: prints `text` as the report "Registro de Errores" in lines of 65
// characters; `refresh` (the viewer's list) runs afterwards when given.
void IMPERROR(const std::string& text, const std::function<void()>& refresh = {});

// Where IMPERROR's pages go. Returns the previous printer. With none set the
// document is written to "Error.prn" in the error log's folder.
using ErrorPrinter = std::function<void(const std::string& document)>;
ErrorPrinter set_error_printer(ErrorPrinter printer);

}  // namespace ui
