// The answer of an operation that is either done or tells why not: the
// reason, in Spanish for the user, travels in the answer itself, never in an
// out-parameter a caller may forget to read or in an empty text that means
// success.
#pragma once

#include <string>
#include <utility>

namespace common {

struct [[nodiscard]] Done {
  bool ok = true;
  std::string why;  // empty when done

  static Done failed(std::string why) { return {false, std::move(why)}; }
  explicit operator bool() const { return ok; }
};

}  // namespace common
