// Document counters: every numbered document of a company takes its number
// from the counters table (public ZQDOCUM, alias ZQdoc), whose record n is
// the counter of document kind n. NUM_INI holds the next number to give;
// kinds with a letter prefix keep only the part after the prefix.
//
// Promises:
// - A number is read and advanced under the counter's record lock, so two
//   terminals saving documents of one kind take successive numbers and
//   never the same one. INICIDOC only previews, without a lock.
// - When the lock cannot be had (the user cancels the retry) or the counter
//   cannot advance (no such counter, or its digits are used up), nothing
//   changes and ACTUALDOC returns false: the caller must not save.
// - The routines open the table themselves, close it before returning and
//   leave the caller's work area selected.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace common {

// The successor of a number text, padded with blanks to the length of the
// text as given: "" gives "00000000"; a trailing digit run moves by `step`
// keeping its width ("A-0009" -> "A-0010", and with a step of -1
// "00000010" -> "00000009"); otherwise the last character moves on by
// `step` ("00012B" -> "00012C"). Nothing when the digit run no longer fits
// its width ("99" + 1), would go below zero ("00" - 1), or the character
// code would leave 1..255: the width never grows and numbers never wrap.
std::optional<std::string> next_number(const std::string& text, int step = 1);

// The letters a kind's numbers begin with ("P", "I", "T", "D", "OP", "PR",
// "AJP", or "P" for any other kind called as a point-of-sale series).
std::string kind_prefix(int kind, bool pos);

// SIG_DOC by name raises a numeric overflow error when next_number has no
// answer ("no tiene siguiente" / "no tiene anterior en su ancho").
std::string SIG_DOC(const std::string& text, int step = 1);
// The proposed number of the kind, prefix included ("" without a counter).
std::string INICIDOC(int kind, bool pos = false);
// Takes the number for good: sets XNUMERO and advances the counter by the
// kind's rules (see doc_counters.cpp). True when the document may be saved.
bool ACTUALDOC(int kind, bool pos = false);

class OpenedTable;

// ACTUALDOC in two steps, for a save that writes its document first: the
// number is read under the counter's record lock, which the claim keeps;
// advance() then writes the successor. A claim that ends without advance()
// leaves the counter as it was, so a save that fails uses up no number.
class NumberClaim {
 public:
  NumberClaim(int kind, bool pos = false);
  ~NumberClaim();
  NumberClaim(const NumberClaim&) = delete;
  NumberClaim& operator=(const NumberClaim&) = delete;

  // False when no number could be had (said to the user): nothing may be
  // saved.
  bool ok() const { return ok_; }
  // False when this save keeps its number by the kind's rules (a change,
  // a return): nothing is locked and advance() does nothing.
  bool advances() const { return table_ != nullptr; }
  const std::string& number() const { return number_; }   // XNUMERO to give
  const std::string& counter() const { return counter_; }  // NUM_INI as read
  const std::string& next() const { return next_; }        // NUM_INI after
  // Writes the successor, syncs it to the disk and gives the lock back;
  // throws when the write or the sync fails (the counter then holds what
  // the file holds).
  void advance();

 private:
  std::unique_ptr<OpenedTable> table_;
  bool ok_ = false;
  std::string number_, counter_, next_;
};

// Moves counter `kind` from `from` to `to`, under its lock, only while it
// still holds `from` (or `to`, written again), and syncs it: finishing the
// save of a process that died after writing its document. False when the
// counter could not be locked; throws when its write or sync fails.
bool advance_counter_from(int kind, const std::string& from, const std::string& to);
// True when every counter holds a number; otherwise says
// "Debe inicializar su consecutivo de Documentos." and returns false.
bool ALERTDOC();

inline constexpr const char* kInitCounters = "Debe inicializar su consecutivo de Documentos.";

}  // namespace common
