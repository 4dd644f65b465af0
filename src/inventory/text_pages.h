// The paged screen lists of the inventory's text-mode screens: a heading
// and the lines, shown a page at a time with a pause between pages.
#pragma once

#include <string>
#include <vector>

namespace inventory {

// Shows `lines` under `heading`, `per_page` a page; the user may stop
// after any page.
void show_pages(const std::string& title, const std::string& heading, const std::vector<std::string>& lines,
                size_t per_page);

}  // namespace inventory
