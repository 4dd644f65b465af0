#include "xbase/compare.h"

#include <cstring>

#include "xbase/settings.h"

namespace xb {

namespace {
int cmp_bytes(const std::string& a, const std::string& b, bool exact) {
  if (!exact) {
    // The right operand's length decides; trailing blanks of the left are
    // then irrelevant only up to that length, as in xBase.
    size_t n = b.size();
    if (n == 0) return 0;
    if (a.size() < n) {
      int c = std::memcmp(a.data(), b.data(), a.size());
      if (c != 0) return c;
      // a is shorter: pad it with blanks for the comparison.
      for (size_t i = a.size(); i < n; ++i)
        if (b[i] != ' ') return static_cast<unsigned char>(' ') < static_cast<unsigned char>(b[i]) ? -1 : 1;
      return 0;
    }
    return std::memcmp(a.data(), b.data(), n);
  }
  // Exact: trailing blanks are not significant for ordering, but "==" uses
  // values_exactly_equal, which compares the bytes whole.
  size_t la = a.size(), lb = b.size();
  while (la > 0 && a[la - 1] == ' ') --la;
  while (lb > 0 && b[lb - 1] == ' ') --lb;
  int c = std::memcmp(a.data(), b.data(), la < lb ? la : lb);
  if (c != 0) return c;
  return la < lb ? -1 : la > lb ? 1 : 0;
}
}  // namespace

int compare_values(const Value& a, const Value& b, bool exact) {
  if (a.is_str() && b.is_str()) {
    int c = cmp_bytes(a.s(), b.s(), exact);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  if (a.type() != b.type()) return a.type_letter() < b.type_letter() ? -1 : 1;
  switch (a.type()) {
    case Type::Num: return a.n() < b.n() ? -1 : a.n() > b.n() ? 1 : 0;
    case Type::Date: return a.d() < b.d() ? -1 : a.d() > b.d() ? 1 : 0;
    case Type::Logical: return static_cast<int>(a.l()) - static_cast<int>(b.l());
    case Type::Nil: return 0;
    case Type::Array: return a.a() == b.a() ? 0 : (a.a().get() < b.a().get() ? -1 : 1);
    case Type::Block: return a.b() == b.b() ? 0 : (a.b().get() < b.b().get() ? -1 : 1);
    case Type::Object: return a.o() == b.o() ? 0 : (a.o().get() < b.o().get() ? -1 : 1);
    default: return 0;
  }
}

bool values_equal(const Value& a, const Value& b) {
  return compare_values(a, b, settings().exact) == 0;
}

bool values_exactly_equal(const Value& a, const Value& b) {
  if (a.is_str() && b.is_str()) return a.s() == b.s();
  if (a.type() != b.type()) return false;
  return compare_values(a, b, true) == 0;
}

}  // namespace xb
