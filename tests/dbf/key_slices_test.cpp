// Keys read from a record's bytes: which texts are taken, and that a key so
// built is always the evaluator's, over good, blank and damaged dates and
// while a variable hides a field.
#include <optional>

#include "dbf/key_slices.h"
#include "dbf/table.h"
#include "dbf/table_check.h"
#include "dbf_test_util.h"
#include "xbase/dates.h"
#include "xbase/eval.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

class KeySlicesTest : public dbftest::EngineTest {
 protected:
  // Records 1-4: a good date, a blank one, and two the file damaged
  // ("2026AB01", "20261399").
  dbf::WorkArea& make_items() {
    // Byte layout: flag 1 + COD 6 + GRUPO 3 + NOMBRE 12, so FECHA starts at offset 22, the `fecha`
    // used below.
    dbf::Table::create(dir.file("items.dbf"),
                       {{"COD", 'C', 6, 0, 0}, {"GRUPO", 'N', 3, 0, 0}, {"NOMBRE", 'C', 12, 0, 0}, {"FECHA", 'D', 8, 0, 0}});
    {
      dbf::OpenOptions opt;
      opt.shared = false;
      opt.new_area = true;
      dbf::WorkArea& a = dbf::workareas().open(dir.file("items.dbf"), "ITEMS", opt);
      const char* codes[] = {"A1", "B22", "C333", "D4444"};
      for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(a.append_blank());
        a.put(0, Value::str(codes[i]));
        a.put(1, Value::num(i, 3, 0));
        a.put(2, Value::str("Ñandú número " + std::to_string(i)));
        // Record 2 (i == 1) is left with a blank date.
        if (i != 1) a.put(3, Value::date(xb::ymd_to_day(2026, 3, 7 + i)));
        a.commit();
      }
      dbf::workareas().close_all();
    }
    std::string bytes = dbftest::slurp(dir.file("items.dbf"));
    // The header length and record length are read as little-endian 16-bit values at bytes 8 and
    // 10 of the dBase header.
    header_ = static_cast<uint8_t>(bytes[8]) | static_cast<uint8_t>(bytes[9]) << 8;
    record_ = static_cast<uint8_t>(bytes[10]) | static_cast<uint8_t>(bytes[11]) << 8;
    const size_t fecha = 1 + 6 + 3 + 12;
    // Records 3 and 4 get dates no calendar has, written straight into the file's bytes so that no
    // put can refuse them.
    bytes.replace(header_ + 2 * record_ + fecha, 8, "2026AB01");
    bytes.replace(header_ + 3 * record_ + fecha, 8, "20261399");
    dbftest::spit(dir.file("items.dbf"), bytes);
    dbf::OpenOptions opt;
    opt.shared = false;
    opt.new_area = true;
    // The table is reopened so that the area reads the damaged bytes from the file.
    return dbf::workareas().open(dir.file("items.dbf"), "ITEMS", opt);
  }
  std::string image(uint32_t recno) {
    // The raw bytes of record `recno` as stored in the file, for example header_ bytes in for
    // record 1.
    return dbftest::slurp(dir.file("items.dbf")).substr(header_ + (recno - 1) * record_, record_);
  }
  size_t header_ = 0, record_ = 0;
};

TEST_F(KeySlicesTest, ASliceKeyIsTheEvaluatorsKeyOrNone) {
  dbf::WorkArea& a = make_items();
  const char* slices[] = {
      "COD",
      "COD+SUBSTR(DTOS(FECHA),3,6)",
      "cod + dtos( fecha )",
      "LEFT(NOMBRE,4)+COD",
      "SUBSTR(NOMBRE,3)",
      "SUBSTR(NOMBRE,20,5)+COD",
      "SUBSTR(SUBSTR(NOMBRE,2,8),3,4)",
      "LEFT(NOMBRE,0)+COD",
      "SUBSTR(DTOS(FECHA),1,4)+NOMBRE",
  };
  const char* others[] = {
      "GRUPO",          "STR(GRUPO,3)+COD", "UPPER(COD)",        "FECHA",         "ITEMS->COD",
      "COD+'X'",        "SUBSTR(COD,0,2)",  "SUBSTR(COD,-1)",    "SUBSTR(COD,1.5,2)", "&cTexto",
      "DTOS(COD)",      "SUBS(COD,1,2)",    "COD+",              "COD NOMBRE",    "(COD)",
      "LEFT(COD)",      "FIELD->COD",       "DTOS(FECHA)+GRUPO", "NOEXISTE+COD",  "",
  };
  // Each of these texts must get no slice key; they are left to the evaluator.
  for (const char* t : others) EXPECT_FALSE(dbf::SliceKey::of(t, a.fields())) << t;
  for (const char* t : slices) {
    auto k = dbf::SliceKey::of(t, a.fields());
    ASSERT_TRUE(k) << t;
    for (uint32_t r = 1; r <= 4; ++r) {
      a.go_to(r);
      const Value want = xb::eval(t);
      const auto got = k->build(image(r));
      // A key is built from bytes for every record unless the text reads FECHA; then records 3 and
      // 4, with damaged dates, must give no key, while the good date in 1 and the blank in 2 still
      // do.
      const bool reads_date = xb::upper_name(t).find("FECHA") != std::string::npos;
      // Good and blank dates are read from the bytes; damaged ones are left
      // to the evaluator.
      EXPECT_EQ(got.has_value(), r <= 2 || !reads_date) << t << " record " << r;
      if (got) {
        EXPECT_EQ(*got, want.s()) << t << " record " << r;
      }
    }
  }
}

TEST_F(KeySlicesTest, AVariableOfAFieldsNameLeavesTheKeyToTheEvaluator) {
  dbf::WorkArea& a = make_items();
  auto k = dbf::SliceKey::of("NOMBRE+COD", a.fields());
  ASSERT_TRUE(k);
  a.go_to(1);
  EXPECT_TRUE(k->build(image(1)));
  {
    // Inside the frame, a private COD hides the field, so the evaluator's key changes and the byte
    // key must refuse to build.
    xb::PrivateFrame frame("T_OCULTA");
    xb::declare_private("COD", Value::str("variable"));
    EXPECT_EQ(xb::eval("NOMBRE+COD").s(), a.get(2).s() + "variable");
    EXPECT_FALSE(k->build(image(1)));
  }
  // Once the frame ends, the variable is gone and the byte key again equals the evaluator's.
  EXPECT_EQ(k->build(image(1)), xb::eval("NOMBRE+COD").s());
}

// Tags over slice keys hold what a check computes with the evaluator,
// damaged dates included, and seeks find their records.
TEST_F(KeySlicesTest, TagsOverSliceKeysAgreeWithTheCheck) {
  dbf::WorkArea& a = make_items();
  a.order_create(dir.file("items.cdx"), "CODFEC", "COD+SUBSTR(DTOS(FECHA),3,6)", "", false);
  a.order_create(dir.file("items.cdx"), "NOMBRE", "LEFT(NOMBRE,5)+COD", "", false);
  a.go_to(2);
  // Record 2 changes after both tags exist, and record 5 is appended, so the keys of both tags
  // must follow writes.
  a.put(0, Value::str("Z9"));
  a.commit();
  ASSERT_TRUE(a.append_blank());
  a.put(0, Value::str("E5"));
  a.put(3, Value::date(xb::ymd_to_day(2025, 12, 31)));
  a.commit();
  a.set_order(a.order_number("CODFEC"));
  // COD padded to 6 gives "E5    ", and SUBSTR(DTOS(FECHA),3,6) of "20251231" gives "251231".
  EXPECT_TRUE(a.seek(Value::str("E5    251231"), false));
  EXPECT_EQ(a.recno(), 5u);
  // The key is given only up to the end of COD, since record 2 keeps its blank date.
  EXPECT_TRUE(a.seek(Value::str("Z9    "), false));
  EXPECT_EQ(a.recno(), 2u);
  a.set_order(a.order_number("NOMBRE"));
  EXPECT_TRUE(a.seek(Value::str("ÑandúZ9"), false));
  EXPECT_EQ(a.recno(), 2u);
  dbf::workareas().close_all();
  // The check recomputes every key with the evaluator, damaged dates in records 3 and 4 included,
  // and must report no problems.
  EXPECT_EQ(dbf::check_table(dir.file("items.dbf"), {dir.file("items.cdx")}), std::vector<std::string>{});
}

}  // namespace
