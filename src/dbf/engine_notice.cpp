#include <cstdio>
#include <utility>

#include "dbf/engine.h"
#include "xbase/codepage.h"

namespace dbf {

namespace {

std::function<void(const std::string&)>& handler() {
  static std::function<void(const std::string&)> h;
  return h;
}

}  // namespace

void set_notice_handler(std::function<void(const std::string&)> h) { handler() = std::move(h); }

void notice(const std::string& text) {
  if (handler()) {
    handler()(text);
    return;
  }
  std::fprintf(stderr, "%s\n", xb::cp1252_to_utf8(text).c_str());
}

}  // namespace dbf
