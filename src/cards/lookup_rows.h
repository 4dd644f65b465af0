// The rows of the lookup table F4Direc kept beside the cards: one per card
// (kind, account part, key, the third party's name and tax number, a
// balance written 0). Every writer of cards goes through these, so a row
// looks the same whoever wrote it.
#pragma once

#include <cstdint>
#include <string>

namespace dbf {
class WorkArea;
}

namespace cards {

// The live row of kind + account part + key in the open F4Direc `f`; 0
// when there is none.
uint32_t find_lookup_row(dbf::WorkArea& f, char kind, const std::string& account, const std::string& key);

// Appends the card's row to `f` (the caller holds its file lock); empty,
// or what failed.
std::string append_lookup_row(dbf::WorkArea& f, char kind, const std::string& account, const std::string& key,
                              const std::string& name, const std::string& nit);

// Rewrites row `row` of `f` (the caller holds its lock) with the card's
// kind, account part, key, name and tax number; empty, or what failed.
std::string rewrite_lookup_row(dbf::WorkArea& f, uint32_t row, char kind, const std::string& account,
                               const std::string& key, const std::string& name, const std::string& nit);

// F4Direc opened for an add (common::open_card_lookup_table), closed when
// this goes.
struct OpenLookupTable {
  int area = 0;
  OpenLookupTable() = default;
  OpenLookupTable(const OpenLookupTable&) = delete;
  OpenLookupTable& operator=(const OpenLookupTable&) = delete;
  ~OpenLookupTable();
};

// By name, each opening F4Direc itself and writing under its locks; false
// (told) when a write failed.
// ACTUDIRF4INC: a new card's row.
bool ACTUDIRF4INC(char kind, const std::string& account, const std::string& key, const std::string& name,
                  const std::string& nit);
// ACTUDIRF4MOD: the row of the card once kind + old account + old key
// takes its new account, key, name and number (appended when missing).
bool ACTUDIRF4MOD(char kind, const std::string& old_account, const std::string& old_key, const std::string& account,
                  const std::string& key, const std::string& name, const std::string& nit);
// ACTUDIRF4ELI: a deleted card's row goes too.
bool ACTUDIRF4ELI(char kind, const std::string& account, const std::string& key);

void register_lookup_row_routines();

}  // namespace cards
