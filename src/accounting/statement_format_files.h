// The files of the statement formats, as the format editor keeps them.
//
// A format is a name in a list (template ZQLISBAL.ORG; only rows with a
// blank APLICA are statement formats) and a definition table named after
// it (template ZQWOR20.ORG, consolidated ZQWOR21.ORG) in the company folder,
// or in the program folder for the consolidated formats. The name is the
// file the editor overwrites and erases, so it is held to 1-8 letters,
// digits or "_", never a system table's name, and always inside its folder.
//
// Writers of a definition take the list's file lock: a definition is
// written under a work name and renamed into place, so a reader finds the
// old definition or the new one whole, and an editor holds the definition
// open exclusively for as long as it edits, so a second editor is told the
// format is in use.
#pragma once

#include <string>
#include <vector>

#include "common/done.h"
#include "dbf/dbf_header.h"

namespace dbf {
class WorkArea;
}

namespace accounting {

struct FormatKind {
  bool balance_sheet = true;
  bool consolidated = false;
};

// The list of the kind's formats: the table-path publics ZQLISBAL and
// ZQLISGAN of the company, ZQBALCON and ZQGANCON of the program folder.
std::string format_list_path(const FormatKind& k);
// Where the kind's definitions live ("" is the program folder).
std::string format_folder(const FormatKind& k);
// "ZQWOR20.ORG", or "ZQWOR21.ORG" for a consolidated definition.
const char* definition_template(const FormatKind& k);
std::vector<dbf::FieldDesc> definition_fields(const FormatKind& k);
// folder + name + ".DBF"
std::string definition_path(const std::string& folder, const std::string& name);

// Opens the list shared in a new work area under `alias`, showing only the
// statement formats; made from its template when missing. The area's
// number, 0 when it could not be opened (the user was told).
int open_format_list(const std::string& path, const std::string& alias);
// The statement formats of an open list, in record order.
std::vector<std::string> format_names(dbf::WorkArea& list);
bool is_listed(dbf::WorkArea& list, const std::string& name);

// Whether `name` (upper-cased, trimmed) may name a format of `folder`: the
// reason in Spanish when not. A name already `listed` owns its file.
common::Done check_format_name(const std::string& name, const std::string& folder, const FormatKind& k,
                               bool listed);

// The definition held open exclusively while it is edited; made empty when
// the format is new (and erased again when nothing was saved).
class DefinitionHold {
 public:
  DefinitionHold() = default;
  ~DefinitionHold();
  DefinitionHold(const DefinitionHold&) = delete;
  DefinitionHold& operator=(const DefinitionHold&) = delete;

  // Takes the hold under the list's lock. Fails, saying so, when another
  // terminal edits the format or the file cannot be made.
  common::Done take(dbf::WorkArea& list, const std::string& path, const FormatKind& k);
  // The held definition's area (0 when none).
  int area() const { return area_; }
  void release();
  // After a save the file is the new one: nothing to erase.
  void keep() { made_ = false; }

 private:
  int area_ = 0;
  std::string path_;
  bool made_ = false;
};

// Writes the non-blank rows of `lines` as the definition `name`: a work
// file renamed into place under the list's lock, the name added to the list
// when new. The hold is given up on the way (it names the old file).
common::Done save_definition(dbf::WorkArea& list, dbf::WorkArea& lines, const std::string& folder,
                             const std::string& name, const FormatKind& k, DefinitionHold& hold);

// Takes the name out of the list and erases its definition, under the
// list's lock; refused while another terminal edits it.
common::Done erase_format(dbf::WorkArea& list, const std::string& folder, const std::string& name);

}  // namespace accounting
