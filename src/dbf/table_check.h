// Listings and consistency checks of a table and its index bags, for the
// developers' tool and the tests.
//
// dump_order() writes one line per entry of a tag in the tag's order: the
// record number, a blank and the key as text (key_text.h), between a heading
// "# tag NAME key EXPR for EXPR" and a closing "# count N". check_table()
// reports every problem the index checker (cdx_check.h) finds in each bag
// and, when the bags are well formed, verifies that each tag walks in
// strictly increasing (key, record) order (reversed for DESCENDING), holds
// exactly the entries its key and FOR texts give for the records, that the
// memo file's header makes sense and that every memo reference is valid. Both open
// the table shared and read-only in a work area of workareas() and close it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace dbf {

// Writes CP1252 bytes, as the table holds them. Throws DbfError when the
// tag is not in the bag.
void dump_order(const std::string& table, const std::string& bag, const std::string& tag, std::ostream& out);
// Natural order: record number, deletion mark and field values (UTF-8).
void dump_records(const std::string& table, std::ostream& out);
// One line per problem found; empty when everything holds.
std::vector<std::string> check_table(const std::string& table, const std::vector<std::string>& bags);
// Header, fields, memo file and the tags of the bags named.
void describe_table(const std::string& table, const std::vector<std::string>& bags, std::ostream& out);

}  // namespace dbf
