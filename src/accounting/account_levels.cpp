/*
 * Maps an account code to the balance record its MAESTRO card names in APU_DAA, and walks the code
 * up its group levels, collecting one record per level. balance_pointer memoises every trimmed
 * code in cache_, a code with no card included, and chain stores each finished chain in chains_,
 * so a code asked for again costs one map lookup.
 */
#include "accounting/account_levels.h"

#include "common/account_lookups.h"
#include "common/company_table.h"
#include "dbf/workareas.h"
#include "xbase/std_strings.h"

namespace accounting {

std::optional<long long> AccountLevels::balance_pointer(const std::string& code) {
  const std::string c = xb::rtrim_text(code);
  if (auto it = cache_.find(c); it != cache_.end()) return it->second;
  std::optional<long long> r;
  dbf::WorkAreas& W = dbf::workareas();
  if (const int m = W.find_alias("MAESTRO")) {
    dbf::AreaSelect here(W, m);
    dbf::WorkArea& w = *W.area(m);
    std::string key = " " + c;
    if (dbf::Tag* tag = w.order_tag(w.order()); tag && tag->info().key_type == 'C')
      key.resize(static_cast<size_t>(tag->info().key_length), ' ');
    if (w.seek(xb::Value::str(key), false)) r = static_cast<long long>(common::field_value(w, "APU_DAA").n());
  }
  cache_.emplace(c, r);
  return r;
}

bool AccountLevels::is_account(const std::string& code) { return balance_pointer(code).has_value(); }

const AccountLevels::Chain& AccountLevels::chain(const std::string& code) {
  std::string c = xb::rtrim_text(code);
  auto [it, fresh] = chains_.try_emplace(c);
  Chain& ch = it->second;
  if (!fresh) return ch;
  // The walk ends when ZQNIVANT yields empty or a single blank, the top level having no parent; a
  // failed chain stays cached too, with missing set and the records found so far.
  while (!c.empty() && c != " ") {
    const auto p = balance_pointer(c);
    if (!p || *p < 1 || *p > static_cast<long long>(balance_records_)) {
      ch.missing = c;
      return ch;
    }
    ch.records.push_back(static_cast<uint32_t>(*p));
    c = xb::rtrim_text(common::ZQNIVANT(c));
  }
  return ch;
}

}  // namespace accounting
