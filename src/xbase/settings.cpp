/*
 * Builds the process-wide Settings record with its defaults on first call.
 */
#include "xbase/settings.h"

namespace xb {

Settings& settings() {
  static Settings s;
  return s;
}

}  // namespace xb
