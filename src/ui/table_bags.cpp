/*
 * Lists the index bags of a table file: first those named by memory variables, then those found
 * beside the table on disk. Every candidate goes through one add step. That step drops bags that
 * do not exist and bags whose resolved, upper-cased path has already been taken, so a bag reached
 * both ways is listed once, under its catalogue spelling.
 */
#include "ui/table_bags.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace ui {

namespace {

namespace fs = std::filesystem;

constexpr int kMaxCatalogueBags = 9;

// The file a name reaches on the disk, in one spelling for comparisons.
std::string same_file_key(const std::string& name) {
  std::error_code ec;
  // weakly_canonical resolves the part of the path that exists and normalises the rest. On error
  // the resolved name itself is used. The result is upper-cased either way, so names that differ
  // only in case compare equal.
  const fs::path p = fs::weakly_canonical(fs::path(xb::resolve_path(name)), ec);
  return xb::upper_text(ec ? xb::resolve_path(name) : p.string());
}

bool exists(const std::string& name) { return xb::is_file(xb::resolve_path(name)); }

std::string text_public(const std::string& name) {
  if (!xb::var_exists(name)) return {};
  const xb::Value v = xb::get_var(name);
  // A public that is not a string counts as absent.
  return v.is_str() ? xb::alltrim_text(v.s()) : std::string();
}

// "ZQDIR.CDX" or "ZQDIRX1.CDX" for the table ZQDIR.
bool own_bag_name(const std::string& upper_file, const std::string& upper_stem) {
  if (upper_file == upper_stem + ".CDX") return true;
  // The second form is exactly stem, "X", one digit and ".CDX", which is six characters longer
  // than the stem. For ZQDIR, ZQDIRX1.CDX passes and ZQDIRX10.CDX does not.
  return upper_file.size() == upper_stem.size() + 6 && upper_file.starts_with(upper_stem + "X") &&
         std::isdigit(static_cast<unsigned char>(upper_file[upper_stem.size() + 1])) &&
         upper_file.ends_with(".CDX");
}

}  // namespace

std::vector<std::string> table_index_bags(const std::string& table_file) {
  std::vector<std::string> bags, keys;
  auto add = [&](const std::string& bag) {
    const std::string key = same_file_key(bag);
    if (!exists(bag) || std::find(keys.begin(), keys.end(), key) != keys.end()) return;
    keys.push_back(key);
    bags.push_back(bag);
  };
  const fs::path table(xb::resolve_path(table_file));
  const std::string stem = xb::upper_text(table.stem().string());

  const std::string catalogued = text_public(stem);
  // The catalogue is used only when the public named after the stem points at this same file. Bag
  // publics 1 to 9 are all read, and a missing one is skipped rather than ending the scan.
  if (!catalogued.empty() && same_file_key(catalogued) == same_file_key(table_file))
    for (int n = 1; n <= kMaxCatalogueBags; ++n) {
      const std::string bag = text_public(stem + "X" + std::to_string(n));
      if (!bag.empty()) add(bag);
    }

  std::error_code ec;
  const fs::path folder = table.parent_path().empty() ? fs::path(".") : table.parent_path();
  std::vector<std::string> beside;
  // A folder that cannot be opened sets ec and adds nothing.
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (own_bag_name(xb::upper_text(e.path().filename().string()), stem)) beside.push_back(e.path().string());
  // Sorting gives the on-disk bags a fixed order, whatever order the directory listing returns.
  std::sort(beside.begin(), beside.end());
  for (const auto& b : beside) add(b);
  return bags;
}

}  // namespace ui
