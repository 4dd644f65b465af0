/*
 * Implements the standard array functions and registers them with register_std_arrays. Arrays are
 * shared, so each function changes the array it is given in place, and most return that same first
 * argument. Optional start and count arguments become a 0-based half-open range through range_of.
 * Loops that call a code block re-read the array's size each step, since the block may resize it.
 * ARRAY, AADD and ASIZE raise EG_BOUND past kMaxElements.
 */
#include "xbase/std_arrays.h"

#include <algorithm>
#include <map>

#include "xbase/compare.h"
#include "xbase/std_args.h"

namespace xb {

namespace {
using namespace stdfn;

// More elements than any program array holds; a wrong dimension raises an
// error instead of exhausting memory.
constexpr long long kMaxElements = 16LL * 1024 * 1024;

// One level per call: dims {2,3} gives two elements, each a fresh three-element array of NIL; a
// zero dimension ends the nesting there, as there are no elements to fill.
ArrayPtr build(const std::vector<long long>& dims, size_t level) {
  auto a = std::make_shared<Array>();
  a->items.resize(static_cast<size_t>(dims[level]));
  if (level + 1 < dims.size())
    for (Value& v : a->items) v = Value::array(build(dims, level + 1));
  return a;
}

// done maps each source array to its copy, recorded before the elements are visited, so an array
// reached twice is copied once and a cycle is reproduced instead of followed forever.
ArrayPtr clone_into(const ArrayPtr& a, std::map<const Array*, ArrayPtr>& done) {
  auto it = done.find(a.get());
  if (it != done.end()) return it->second;
  auto c = std::make_shared<Array>();
  done[a.get()] = c;
  c->items.reserve(a->items.size());
  for (const Value& v : a->items)
    c->items.push_back(v.is_array() && v.a() ? Value::array(clone_into(v.a(), done)) : v);
  return c;
}
}  // namespace

ArrayPtr make_array(const std::vector<long long>& dims) {
  if (dims.empty()) return std::make_shared<Array>();
  return build(dims, 0);
}

ArrayPtr clone_array(const ArrayPtr& a) {
  if (!a) return std::make_shared<Array>();
  std::map<const Array*, ArrayPtr> done;
  return clone_into(a, done);
}

bool default_sort_less(const Value& x, const Value& y) { return compare_values(x, y, true) < 0; }

namespace {

Array& array_arg(const char* fn, const Args& a, size_t i) {
  const Value& v = arg(a, i);
  if (!v.is_array() || !v.a()) arg_error(fn, a);
  return *v.a();
}

Block& block_arg(const char* fn, const Args& a, size_t i) {
  const Value& v = arg(a, i);
  if (!v.is_block() || !v.b()) arg_error(fn, a);
  return *v.b();
}

Value call_block(Block& b, Value x, Value y) {
  Args args{std::move(x), std::move(y)};
  return b.call(args);
}

// The 0-based range [from, to) that a 1-based start and an optional count
// select in an array of `size` elements.
struct Range {
  size_t from = 0, to = 0;
};
// Example: size 5, start 2, no count gives count 4 and range [1, 5); start 0 reads as 1; start 6
// or a count of 0 or less gives the empty range [0, 0).
Range range_of(const char* fn, const Args& a, size_t start_i, size_t count_i, size_t size) {
  long long start = opt_int(fn, a, start_i, 1);
  if (start < 1) start = 1;
  long long n = static_cast<long long>(size);
  long long count = opt_int(fn, a, count_i, n - start + 1);
  Range r;
  if (start > n || count <= 0) return r;
  r.from = static_cast<size_t>(start - 1);
  r.to = static_cast<size_t>(std::min(n, start - 1 + count));
  return r;
}

Value fn_array(Args& a) {
  std::vector<long long> dims;
  long long total = 1;
  for (size_t i = 0; i < a.size(); ++i) {
    long long d = int_arg("ARRAY", a, i);
    if (d < 0) arg_error("ARRAY", a);
    // A zero dimension counts as 1, so total bounds what build allocates; checking after each
    // factor keeps the product far from overflowing.
    total *= std::max(d, 1LL);
    if (total > kMaxElements)
      throw_error(EG_BOUND, "Arreglo demasiado grande", "ARRAY", a);
    dims.push_back(d);
  }
  if (dims.empty()) arg_error("ARRAY", a);
  return Value::array(make_array(dims));
}

Value fn_aadd(Args& a) {
  Array& arr = array_arg("AADD", a, 0);
  if (arr.items.size() >= static_cast<size_t>(kMaxElements))
    throw_error(EG_BOUND, "Arreglo demasiado grande", "AADD", a);
  Value v = arg(a, 1);
  arr.items.push_back(v);
  return v;
}

Value fn_ascan(Args& a) {
  Array& arr = array_arg("ASCAN", a, 0);
  const Value what = arg(a, 1);
  Range r = range_of("ASCAN", a, 2, 3, arr.items.size());
  for (size_t i = r.from; i < r.to && i < arr.items.size(); ++i) {
    // A block gets the element and its 1-based index and matches only on logical true; the size is
    // re-read each pass since the block may change the array.
    if (what.is_block() && what.b()) {
      Value hit = call_block(*what.b(), arr.items[i], Value::integer(static_cast<long long>(i) + 1));
      if (hit.is_logical() && hit.l()) return Value::integer(static_cast<long long>(i) + 1);
    } else {
      const Value& e = arr.items[i];
      // "=" between the element and the value: only values of one type
      // (texts with memos) can be equal.
      bool same = e.type() == what.type() || (e.is_str() && what.is_str());
      if (same && values_equal(e, what)) return Value::integer(static_cast<long long>(i) + 1);
    }
  }
  return Value::integer(0);
}

// A stable merge sort that only ever asks "does y go before x?". Unlike
// std::sort it stays within bounds when a closure answers inconsistently.
template <class Less>
void merge_sort(std::vector<Value>& v, Less less) {
  // Bottom-up: each pass merges neighbouring runs of width elements from v into tmp and swaps; on
  // a tie the left run's element goes first, keeping equal elements in order.
  std::vector<Value> tmp(v.size());
  for (size_t width = 1; width < v.size(); width *= 2) {
    for (size_t lo = 0; lo < v.size(); lo += 2 * width) {
      size_t mid = std::min(lo + width, v.size());
      size_t hi = std::min(lo + 2 * width, v.size());
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) tmp[k++] = less(v[j], v[i]) ? v[j++] : v[i++];
      while (i < mid) tmp[k++] = v[i++];
      while (j < hi) tmp[k++] = v[j++];
    }
    v.swap(tmp);
  }
}

Value fn_asort(Args& a) {
  Array& arr = array_arg("ASORT", a, 0);
  Range r = range_of("ASORT", a, 1, 2, arr.items.size());
  const Value order = arg(a, 3);
  // An order that is neither NIL nor a block is refused before any element is touched.
  if (!order.is_nil() && (!order.is_block() || !order.b())) arg_error("ASORT", a);
  std::vector<Value> part(arr.items.begin() + static_cast<std::ptrdiff_t>(r.from),
                          arr.items.begin() + static_cast<std::ptrdiff_t>(r.to));
  if (order.is_nil()) {
    merge_sort(part, default_sort_less);
  } else {
    Block& b = *order.b();
    merge_sort(part, [&b](const Value& x, const Value& y) {
      // The block receives the later element first, as merge_sort asks less(y, x); any result but
      // logical true means "not before".
      Value res = call_block(b, x, y);
      return res.is_logical() && res.l();
    });
  }
  // The closure may have resized the array meanwhile: write back what fits.
  for (size_t i = 0; i < part.size() && r.from + i < arr.items.size(); ++i)
    arr.items[r.from + i] = std::move(part[i]);
  return a[0];
}

Value fn_aeval(Args& a) {
  Array& arr = array_arg("AEVAL", a, 0);
  Block& b = block_arg("AEVAL", a, 1);
  Range r = range_of("AEVAL", a, 2, 3, arr.items.size());
  Value keep = a[0];  // the closure may drop the caller's last reference
  for (size_t i = r.from; i < r.to && i < arr.items.size(); ++i)
    call_block(b, arr.items[i], Value::integer(static_cast<long long>(i) + 1));
  return keep;
}

Value fn_acopy(Args& a) {
  Array& src = array_arg("ACOPY", a, 0);
  Array& dst = array_arg("ACOPY", a, 1);
  Range r = range_of("ACOPY", a, 2, 3, src.items.size());
  long long at = opt_int("ACOPY", a, 4, 1);
  if (at < 1) at = 1;
  size_t d = static_cast<size_t>(at - 1);
  // The source range is copied first, so copying an array onto itself reads the original values;
  // dst never grows, and elements past its end are dropped.
  std::vector<Value> part(src.items.begin() + static_cast<std::ptrdiff_t>(r.from),
                          src.items.begin() + static_cast<std::ptrdiff_t>(r.to));
  for (size_t i = 0; i < part.size() && d + i < dst.items.size(); ++i) dst.items[d + i] = part[i];
  return a[1];
}

Value fn_adel(Args& a) {
  Array& arr = array_arg("ADEL", a, 0);
  long long pos = int_arg("ADEL", a, 1);
  // The length stays: the element at pos goes, the rest shift down and NIL fills the end; a pos
  // outside 1..size does nothing.
  if (pos >= 1 && pos <= static_cast<long long>(arr.items.size())) {
    arr.items.erase(arr.items.begin() + (pos - 1));
    arr.items.emplace_back();
  }
  return a[0];
}

Value fn_ains(Args& a) {
  Array& arr = array_arg("AINS", a, 0);
  long long pos = int_arg("AINS", a, 1);
  if (pos >= 1 && pos <= static_cast<long long>(arr.items.size())) {
    // The length stays here too: the last element is lost to make room for the NIL at pos.
    arr.items.pop_back();
    arr.items.insert(arr.items.begin() + (pos - 1), Value());
  }
  return a[0];
}

Value fn_asize(Args& a) {
  Array& arr = array_arg("ASIZE", a, 0);
  long long n = int_arg("ASIZE", a, 1);
  if (n < 0) n = 0;
  if (n > kMaxElements) throw_error(EG_BOUND, "Arreglo demasiado grande", "ASIZE", a);
  arr.items.resize(static_cast<size_t>(n));
  return a[0];
}

Value fn_atail(Args& a) {
  Array& arr = array_arg("ATAIL", a, 0);
  return arr.items.empty() ? Value() : arr.items.back();
}

Value fn_aclone(Args& a) {
  const Value& v = arg(a, 0);
  if (!v.is_array()) return Value();
  return Value::array(clone_array(v.a()));
}

Value fn_afill(Args& a) {
  Array& arr = array_arg("AFILL", a, 0);
  Range r = range_of("AFILL", a, 2, 3, arr.items.size());
  // No block runs here, so the range stays within the array; the fill value is argument 1, start
  // and count are 2 and 3.
  for (size_t i = r.from; i < r.to; ++i) arr.items[i] = arg(a, 1);
  return a[0];
}

}  // namespace

void register_std_arrays() {
  register_functions({
      {"ARRAY", fn_array},
      {"AADD", fn_aadd},
      {"ASCAN", fn_ascan},
      {"ASORT", fn_asort},
      {"AEVAL", fn_aeval},
      {"ACOPY", fn_acopy},
      {"ADEL", fn_adel},
      {"AINS", fn_ains},
      {"ASIZE", fn_asize},
      {"ATAIL", fn_atail},
      {"ACLONE", fn_aclone},
      {"AFILL", fn_afill},
  });
}

}  // namespace xb
