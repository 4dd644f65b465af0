#include "kit/printers.h"

#include <QPrinterInfo>

#include "kit/internal/qtext.h"

namespace kit {

std::vector<std::string> printer_names() {
  std::vector<std::string> names;
  for (const QString& n : QPrinterInfo::availablePrinterNames()) names.push_back(detail::from_q(n));
  return names;
}

std::string default_printer_name() { return detail::from_q(QPrinterInfo::defaultPrinterName()); }

}  // namespace kit
