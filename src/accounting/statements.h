// The balance sheet and the profit and loss statement built from the roots
// of the chart (ZQREPBAL): the root codes kept in the company's parameters
// table ZQWOR10, each root's second- and third-level groups with their
// balances, the period's result carried into equity, and the totals.
#pragma once

#include <string>

#include "accounting/cents.h"

namespace accounting {

// BUSSALDO: the balance of a group in the statement's period (opening +
// debits - credits; for the profit and loss, less the first period's
// opening: the movement of the range).
Cents BUSSALDO(const std::string& code);
// ZQESCBAL: one statement line, after a page break when the page is full.
void ZQESCBAL(const std::string& line);

// The statement header's facts when a user's format prints: the kind and
// the period it names (a consolidated statement's chosen period).
void set_statement_heading(bool balance_sheet, const std::string& period);

// The parameters table of the company (ZQWOR10), or of the consolidated
// statements (ZQPERCON), open under PARAMCON on its record, which an empty
// table is given; its area, 0 when it could not be opened (the open said
// why). The selected area is left as it was.
int open_company_parameters(bool consolidated);
void ZQREPBAL(bool balance_sheet);
void ZQCON55();
void ZQCON56();
// The statement's page heading: company and page, title and dates, rule.
void print_statement_heading();
// The header part of a printed statement (the chart roots' and a user
// format's): the printer goes to compressed print before the first page's
// heading; the statement's last line puts it back to expanded print.
void ZQHCON55();
// A statement printed on paper has pages of 52 lines.
void use_statement_page();
void ZQDCON55();

}  // namespace accounting
