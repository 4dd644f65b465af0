// Whether the number of the document in the dialog is new for its kind:
// neither the period's posted headers (TRAFAC) nor, for a new document,
// the pending headers (CABEZA) hold that number with that kind.
//
// Several documents may share a number when their kinds differ (an
// invoice and a return), so every record with the number is looked at,
// not only the first one found.
#pragma once

#include <string>

namespace dbf {
class WorkArea;
}

namespace sales {

// True when `w` holds a live record with NUMERO `number` and TIPO `kind`
// (both compared as stored, padded). The area's record is kept.
bool holds_document(dbf::WorkArea& w, const std::string& kind, const std::string& number);

// Whether `number` is free for `kind`: not in the posted headers (TRAFAC)
// nor, unless MODIFICA, in the pending ones (CABEZA). A taken number is
// told as `what` + " ya existe" or `what` + " se encuentra en el
// Pendiente." and false comes back.
bool number_is_free(const std::string& kind, const std::string& number, const std::string& what);

// Over XTIPO (lower case while PEDIDO) and XNUMERO; tells the user and
// returns false when the number is taken.
bool CHENUMCONF();

void register_number_check_functions();

}  // namespace sales
