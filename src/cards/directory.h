// The third party directory (ZQDIR, open as DIREC with the core tables):
// its grid "Fichas de Terceros" and the actions the record card calls by
// built names with the area code "DIR". A key stays unique: an add is
// refused when another terminal wrote the key first.
#pragma once

#include <string>
#include <vector>

#include "xbase/value.h"

namespace dbf {
class WorkArea;
}

namespace cards {

// The record image of the directory (`_ME` cleared first so the image
// takes the directory's field names): of its current record, or blank.
void directory_image(dbf::WorkArea& d, bool of_record);

// The caller's loaded record image and layout (_ME, _MP), put back when a
// card of the directory is done with them.
class CallersImage {
 public:
  CallersImage();
  ~CallersImage();
  CallersImage(const CallersImage&) = delete;
  CallersImage& operator=(const CallersImage&) = delete;

 private:
  xb::Value me_, mp_;
};

void ZQDIR31();  // the menu option: its right, then the grid
void ZQDIR();    // the grid over the directory
// Adds a third party through ZQGETDIR; true when one was written (the
// directory then stands on it). Called from another routine with the
// variable lEnviaMensj, the key in MCLAVE is kept as the default.
bool ZQINCDIR();
bool ZQMODDIR();
bool ZQELIDIR();
void ZQMASDIR();  // defaults the screen flags only
void ZQLIMDIR();  // nothing to clear: the card is a dialog
// The third party card: the directory layout in a dialog titled `title`;
// true when accepted.
bool ZQGETDIR(const std::string& title);

// The departments whose cards use a third party, by card kind present
// (C, D, P, V): the lines "*  Deudores", "*  Compradores", "*  Acreedores",
// "*  Vendedores" in that order.
std::vector<std::string> departments_of(const std::string& kinds);

void register_directory_routines();

}  // namespace cards
