/*
 * Checks the array functions through the stdtest helpers. call runs a function by name,
 * error_code_of gives the code of the error it raises, and run_cases compares each result with an
 * expected Value. A, N, C, D, B, L and NIL build arguments. Arrays are shared, so in-place
 * functions such as AADD, ADEL, AINS and ASORT are checked by reading the same Value afterward.
 * Cases cover building, editing, scanning, sorting, copying and cloning, including an array that
 * holds itself.
 */
#include "xbase/std_arrays.h"
#include "std_test_support.h"

namespace {
using namespace stdtest;

class Arrays : public StdFunctions {};

// Flattens a one-level array into doubles for comparison; every element is read with n(), so it is
// used only on numeric arrays.
std::vector<double> numbers(const Value& a) {
  std::vector<double> r;
  for (const Value& v : a.a()->items) r.push_back(v.n());
  return r;
}

TEST_F(Arrays, ArrayBuildsNestedArraysOfNil) {
  Value a = call("ARRAY", {N(2), N(3)});
  ASSERT_TRUE(a.is_array());
  ASSERT_EQ(a.a()->items.size(), 2u);
  for (const Value& row : a.a()->items) {
    ASSERT_TRUE(row.is_array());
    EXPECT_EQ(row.a()->items.size(), 3u);
    EXPECT_TRUE(row.a()->items[0].is_nil());
  }
  // Compares the array pointers, so each row must be its own allocation, not one row shared.
  EXPECT_NE(a.a()->items[0].a(), a.a()->items[1].a());  // rows are distinct arrays
  EXPECT_EQ(call("ARRAY", {N(0)}).a()->items.size(), 0u);
  EXPECT_EQ(error_code_of("ARRAY", {N(-1)}), xb::EG_ARG);
  // 100000 by 100000 is ten billion elements, beyond what ARRAY accepts, and it reports a bound
  // error instead of trying.
  EXPECT_EQ(error_code_of("ARRAY", {N(100000), N(100000)}), xb::EG_BOUND);
}

TEST_F(Arrays, AddSizeTailInsertDelete) {
  Value a = A({N(1), N(2), N(3)});
  // AADD returns the value it appended, here 4, not the new length.
  EXPECT_EQ(call("AADD", {a, N(4)}).n(), 4);
  EXPECT_EQ(numbers(a), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(call("ATAIL", {a}).n(), 4);

  // Deleting position 2 from {1,2,3,4} gives {1,3,4,NIL}.
  call("ADEL", {a, N(2)});  // shifts left, NIL at the end, same length
  ASSERT_EQ(a.a()->items.size(), 4u);
  EXPECT_EQ(a.a()->items[1].n(), 3);
  EXPECT_TRUE(a.a()->items[3].is_nil());

  // Inserting at 1 gives {NIL,1,3,4}; the NIL that was last is pushed out.
  call("AINS", {a, N(1)});  // shifts right, last element dropped
  ASSERT_EQ(a.a()->items.size(), 4u);
  EXPECT_TRUE(a.a()->items[0].is_nil());
  EXPECT_EQ(a.a()->items[1].n(), 1);
  EXPECT_EQ(a.a()->items[3].n(), 4);

  call("ADEL", {a, N(9)});  // out of range: nothing happens
  // Position 0 is also out of range and changes nothing.
  call("AINS", {a, N(0)});
  EXPECT_EQ(a.a()->items[1].n(), 1);

  call("ASIZE", {a, N(2)});
  EXPECT_EQ(a.a()->items.size(), 2u);
  call("ASIZE", {a, N(5)});
  EXPECT_EQ(a.a()->items.size(), 5u);
  EXPECT_TRUE(call("ATAIL", {A({})}).is_nil());
}

TEST_F(Arrays, ScanByValueUsesEqualsSemantics) {
  Value a = A({C("ABC"), N(2), D(2024, 1, 1), C("X")});
  run_cases({
      {"ASCAN", {a, C("AB")}, N(1)},  // "ABC" = "AB" under EXACT OFF
      {"ASCAN", {a, N(2)}, N(2)},
      {"ASCAN", {a, D(2024, 1, 1)}, N(3)},
      {"ASCAN", {a, C("X")}, N(4)},
      {"ASCAN", {a, C("X"), N(1), N(3)}, N(0)},
      {"ASCAN", {a, C("ABC"), N(2)}, N(0)},
      {"ASCAN", {a, N(7)}, N(0)},
      {"ASCAN", {A({N(1), C("1")}), C("1")}, N(2)},  // no match across types
  });
  // With EXACT on, ABC no longer equals AB.
  xb::settings().exact = true;
  EXPECT_EQ(call("ASCAN", {a, C("AB")}).n(), 0);
}

TEST_F(Arrays, ScanWithClosureGetsElementAndIndex) {
  Value a = A({N(5), N(10), N(15)});
  std::vector<double> seen_index;
  Value block = B([&](Args& args) {
    // The second block argument is the 1-based index. The scan stops at the first true, so index 3
    // is never visited.
    seen_index.push_back(args[1].n());
    return L(args[0].n() > 7);
  });
  EXPECT_EQ(call("ASCAN", {a, block}).n(), 2);
  EXPECT_EQ(seen_index, (std::vector<double>{1, 2}));
}

TEST_F(Arrays, SortDefaultOrderAndClosure) {
  Value a = A({N(3), N(1), N(2), N(-5)});
  call("ASORT", {a});
  EXPECT_EQ(numbers(a), (std::vector<double>{-5, 1, 2, 3}));

  Value s = A({C("b"), C("ab"), C("a"), C("B")});
  call("ASORT", {s});
  std::vector<std::string> texts;
  for (const Value& v : s.a()->items) texts.push_back(v.s());
  // The default order puts uppercase before lowercase and a prefix before longer text: B, a, ab,
  // b.
  EXPECT_EQ(texts, (std::vector<std::string>{"B", "a", "ab", "b"}));

  Value d = A({D(2024, 5, 1), BlankDate(), D(2023, 1, 1)});
  call("ASORT", {d});
  // The blank date is day number 0 and sorts first.
  EXPECT_EQ(d.a()->items[0].d(), 0);
  EXPECT_EQ(d.a()->items[2].d(), D(2024, 5, 1).d());

  Value desc = B([](Args& args) { return L(args[0].n() > args[1].n()); });
  call("ASORT", {a, NIL(), NIL(), desc});
  EXPECT_EQ(numbers(a), (std::vector<double>{3, 2, 1, -5}));

  // Start and count sort a part only.
  Value p = A({N(9), N(3), N(2), N(1), N(0)});
  // Start 2 with count 3 sorts only {3,2,1} in positions 2 to 4, leaving 9 and 0 where they were.
  call("ASORT", {p, N(2), N(3)});
  EXPECT_EQ(numbers(p), (std::vector<double>{9, 1, 2, 3, 0}));

  // Rows sorted by a column, equal keys keep their order.
  Value rows = A({A({C("x"), N(2)}), A({C("y"), N(1)}), A({C("z"), N(2)})});
  // Rows x and z share the key 2 and keep their order after y, so the sort must be stable.
  call("ASORT", {rows, NIL(), NIL(),
                 B([](Args& args) { return L(args[0].a()->items[1].n() < args[1].a()->items[1].n()); })});
  EXPECT_EQ(rows.a()->items[0].a()->items[0].s(), "y");
  EXPECT_EQ(rows.a()->items[1].a()->items[0].s(), "x");
  EXPECT_EQ(rows.a()->items[2].a()->items[0].s(), "z");
}

TEST_F(Arrays, SortSurvivesInconsistentAndFailingClosures) {
  Value a = A({});
  for (int i = 0; i < 100; ++i) call("AADD", {a, N(i % 7)});
  // A block that always answers true is not a consistent order; the sort must still end with all
  // 100 elements present.
  call("ASORT", {a, NIL(), NIL(), B([](Args&) { return L(true); })});
  EXPECT_EQ(a.a()->items.size(), 100u);

  Value b = A({N(3), N(1), N(2)});
  int calls = 0;
  Value failing = B([&](Args&) -> Value {
    // The block throws on its second comparison; the check below requires that no partial result
    // is written back.
    if (++calls == 2) xb::throw_error(xb::EG_ARG, "falla");
    return L(true);
  });
  EXPECT_THROW(call("ASORT", {b, NIL(), NIL(), failing}), xb::XbError);
  EXPECT_EQ(numbers(b), (std::vector<double>{3, 1, 2}));  // untouched
}

TEST_F(Arrays, EvalCopyFillClone) {
  Value a = A({N(1), N(2), N(3), N(4)});
  double sum = 0, index_sum = 0;
  // Start 2 with count 2 visits elements 2 and 3: the values sum to 2+3=5, and so do the indexes.
  call("AEVAL", {a, B([&](Args& args) {
                   sum += args[0].n();
                   index_sum += args[1].n();
                   return NIL();
                 }),
                 N(2), N(2)});
  EXPECT_EQ(sum, 5);
  EXPECT_EQ(index_sum, 5);

  Value dst = A({N(0), N(0), N(0)});
  call("ACOPY", {a, dst});
  EXPECT_EQ(numbers(dst), (std::vector<double>{1, 2, 3}));
  Value dst2 = A({N(0), N(0), N(0), N(0)});
  // Copying from source position 3 reaches only 3 and 4, despite the count of 5, and they land at
  // target positions 2 and 3.
  call("ACOPY", {a, dst2, N(3), N(5), N(2)});
  EXPECT_EQ(numbers(dst2), (std::vector<double>{0, 3, 4, 0}));

  // Without a count AFILL fills from position 3 to the end.
  call("AFILL", {dst2, N(7), N(3)});
  EXPECT_EQ(numbers(dst2), (std::vector<double>{0, 3, 7, 7}));
  call("AFILL", {dst2, N(8), N(1), N(1)});
  EXPECT_EQ(numbers(dst2), (std::vector<double>{8, 3, 7, 7}));

  Value nested = A({N(1), A({N(2), N(3)})});
  Value copy = call("ACLONE", {nested});
  copy.a()->items[1].a()->items[0] = N(99);
  EXPECT_EQ(nested.a()->items[1].a()->items[0].n(), 2);  // deep copy

  // An array that holds itself clones without looping.
  Value self = A({N(1)});
  self.a()->items.push_back(self);
  Value c = call("ACLONE", {self});
  // The clone's self-reference points at the clone, not at the original.
  EXPECT_EQ(c.a()->items[1].a(), c.a());
  self.a()->items.clear();  // break the cycles so the test does not leak
  c.a()->items.clear();
}

TEST_F(Arrays, BadArgumentsRaiseErrors) {
  EXPECT_EQ(error_code_of("AADD", {C("x"), N(1)}), xb::EG_ARG);
  EXPECT_EQ(error_code_of("AEVAL", {A({}), N(1)}), xb::EG_ARG);
  EXPECT_EQ(error_code_of("ASORT", {A({}), NIL(), NIL(), N(1)}), xb::EG_ARG);
}

}  // namespace
