// What the scanner's reader and the scale do to the open point-of-sale
// ticket: the dialog implements it and hands it over while it is open
// (set_code_entry), so the device routines stay free of the dialog's
// controls. Without an entry (no ticket open) the device routines do
// nothing to the screen.
#pragma once

#include <string>

namespace pos {

class CodeEntry {
 public:
  virtual ~CodeEntry() = default;

  // The item code field has the keyboard focus: only then are codes taken.
  virtual bool code_focused() const = 0;
  // Puts a scanned code into the code field and runs the field's
  // validation (lookup, TVALFAC, description, VAT class, unit, price).
  // False when the code is no item: the field is left empty and the focus
  // stays on it, so the reader goes on with the next scan.
  virtual bool put_code(const std::string& code) = 0;
  // After a valid code: the focus goes to the quantity; `take_default`
  // (not in manual capture) then presses Enter on it, so the default
  // quantity 1 is taken and the line saved.
  virtual void to_quantity(bool take_default) = 0;
  // The counter was idle too long: the code field is disabled, "Incluír"
  // enabled and focused, and line entry left (ACCBTN3POS).
  virtual void park() = 0;

  // The quantity field has the focus (the scale's F12 works only there).
  virtual bool quantity_focused() const = 0;
  // Puts the scale's weight into the quantity field.
  virtual void put_quantity(double weight) = 0;
};

// The dialog sets its entry when it opens and nullptr when it closes.
void set_code_entry(CodeEntry* entry);
CodeEntry* code_entry();

// While set, the entry is the one in use; the previous one comes back at
// the end of the scope (the dialog's lifetime, a test).
class CodeEntryScope {
 public:
  explicit CodeEntryScope(CodeEntry* entry) : before_(code_entry()) { set_code_entry(entry); }
  ~CodeEntryScope() { set_code_entry(before_); }
  CodeEntryScope(const CodeEntryScope&) = delete;
  CodeEntryScope& operator=(const CodeEntryScope&) = delete;

 private:
  CodeEntry* before_;
};

}  // namespace pos
