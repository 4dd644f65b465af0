// The journal line and the ledger's tables.
//
// The pending journal (ZQPDTCON) and the journal of each period
// (ZQTRACON.<period>) hold the same 13-field line: code, voucher type and
// number, voucher date, document type and number, third party, detail,
// signed amount (greater than 0 a debit, otherwise a credit), due date,
// sub-ledger, originating document type and the posting area. A voucher is
// every line of one key TIPO_COMP+COMPROBA (10 characters). Balance files
// (ZQDAACON.<period>) hold one record per card of the chart, group cards
// included; a card's APU_DAA is its record number in every period file.
#pragma once

#include <string>

#include "xbase/value.h"

namespace accounting {

inline constexpr int kVoucherKeyLength = 10;

// The 13 fields in table order, as a structure array {name, type, width,
// decimals} for creating a missing journal.
xb::Value journal_structure();

// The open period: G_PERIODO trimmed ("01" when unset).
std::string current_period();

// The table paths: the table-path publics of the catalogue, or the company
// folder + the file name (the period's extension from G_PERIODO).
std::string pending_journal_path();
std::string pending_index_path();
std::string period_journal_path();
std::string period_journal_index_path(int n);  // 1: by code, 2: by voucher
std::string balance_file_path();
std::string balance_index_path();  // its bag, keyed on the record number

// The index keys.
inline constexpr const char* kPendingKey = "TIPO_COMP+COMPROBA";
inline constexpr const char* kJournalByCodeKey = "CODIGO+SUBSTR(DTOS(FECHA_COM),3,6)";
// The journal's voucher order: the public _ORDEN, which begins with the
// voucher key.
std::string journal_by_voucher_key();

// The area whose pending lines a posting run of `area` takes: inventory and
// commercial documents post the accounting lines.
std::string posting_area(const std::string& area);

}  // namespace accounting
