// GENREC: a table generated from expressions, and a table summarised by key
// through an index of this process's own.
#include <filesystem>
#include <fstream>

#include "common/record_sets.h"
#include "kit/scripted_user.h"
#include "company_folder.h"
#include "dbf/table.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

class RecordSets : public companytest::CompanyTest {
 protected:
  static std::vector<std::string> rows(const std::string& file) {
    std::vector<std::string> out;
    auto t = dbf::Table::open(file, true, true);
    std::string rec;
    for (uint32_t r = 1; r <= t->record_count(); ++r) {
      EXPECT_TRUE(t->read_record(r, rec));
      std::string line;
      for (const auto& f : t->fields()) {
        Value v = dbf::decode_field(f, rec.data(), nullptr);
        line += (line.empty() ? "" : "|") + (v.is_num() ? std::to_string(static_cast<long>(v.n())) : xb::alltrim_text(v.s()));
      }
      out.push_back(line);
    }
    return out;
  }
  void make_sales() {
    dbf::Table::create("ventas.dbf", {{"CLIENTE", 'C', 5}, {"VALOR", 'N', 10, 2}, {"CANT", 'N', 5}, {"NOTA", 'C', 4}});
    auto t = dbf::Table::open("ventas.dbf", false, false);
    struct Row {
      const char* who;
      double valor, cant;
      const char* nota;
    } data[] = {{"A", 10, 1, "x"}, {"B", 5, 1, "y"}, {"A", 20, 2, "z"}, {"C", 1, 1, "w"}};
    for (const auto& d : data) {
      std::string rec = t->blank_record();
      dbf::encode_field(t->fields()[0], rec.data(), Value::str(d.who));
      dbf::encode_field(t->fields()[1], rec.data(), Value::num(d.valor));
      dbf::encode_field(t->fields()[2], rec.data(), Value::num(d.cant));
      dbf::encode_field(t->fields()[3], rec.data(), Value::str(d.nota));
      t->append(rec);
    }
  }
  static Value list(std::initializer_list<const char*> items) {
    std::vector<Value> v;
    for (const char* i : items) v.push_back(Value::str(i));
    return Value::array(std::move(v));
  }
};

TEST_F(RecordSets, GenerateAppendsOneRecordPerTurnWithTheParametersPublished) {
  const Value params = Value::array({Value::array({Value::str("nTope"), Value::integer(2)}),
                                     Value::array({Value::str("nDoble"), Value::str("nTope * 2"), Value::str("")})});
  const Value structure = xb::eval("{{'N','N',5,0},{'T','C',10,0}}");
  // The plain parameter is asked in the prompt dialog; the user keeps it.
  kit::ScriptedUser user;
  user.on("LEER_DATOS").see("nTope:").press("C&ontinuar");
  EXPECT_TRUE(xb::call_function("GENREC", {Value::str("g"), Value(), params, Value::str("gen.dbf"), structure,
                                           list({"CONT * 10", "'fila' + STR(CONT, 1)"}), Value::integer(1),
                                           Value::str("CONT <= nDoble")})
                  .l());
  EXPECT_EQ(rows("gen.dbf"), (std::vector<std::string>{"10|fila1", "20|fila2", "30|fila3", "40|fila4"}));
  EXPECT_TRUE(dbf::workareas().used_areas().empty());
  EXPECT_TRUE(user.done()) << user.report();
  // Without a structure nothing happens.
  EXPECT_FALSE(common::GENREC({"G", "", Value(), "otra.dbf", Value(), Value(), Value(), Value::str(".F.")}));
  EXPECT_FALSE(std::filesystem::exists("otra.dbf"));
}

TEST_F(RecordSets, SummariseTotalsByKeyAndPublishesTheFirstGroup) {
  make_sales();
  std::ofstream(common::temp_index_name()) << "basura de otra ejecución";
  std::ofstream("temp.cdx") << "el índice de otra terminal";
  EXPECT_TRUE(xb::call_function("GENREC", {Value::str("S"), Value::str("ventas.dbf"), Value::str("CLIENTE"),
                                           Value::str("resumen.dbf"), list({"VALOR", "CANT"}), list({"nValor", "nCant"}),
                                           Value(), Value::str(".T.")})
                  .l());
  EXPECT_EQ(rows("resumen.dbf"), (std::vector<std::string>{"A|30|3|x", "B|5|1|y", "C|1|1|w"}));
  EXPECT_EQ(xb::get_var("nValor").n(), 30);
  EXPECT_EQ(xb::get_var("nCant").n(), 3);
  EXPECT_FALSE(std::filesystem::exists(common::temp_index_name()));
  EXPECT_TRUE(std::filesystem::exists("temp.cdx"));  // another terminal's index is left alone
  EXPECT_NE(common::temp_index_name(), "temp.cdx");
}

TEST_F(RecordSets, SummariseFromASeekKeyOrThroughAFilter) {
  make_sales();
  common::GENREC({"S", "ventas.dbf", Value::str("CLIENTE"), "desde_b.dbf", list({"VALOR"}), list({"nDesde"}),
                  Value::str("B"), Value::str(".T.")});
  EXPECT_EQ(rows("desde_b.dbf"), (std::vector<std::string>{"B|5|1|y", "C|1|1|w"}));
  EXPECT_EQ(xb::get_var("nDesde").n(), 5);
  common::GENREC({"S", "ventas.dbf", Value::str("CLIENTE"), "sin_a.dbf", list({"VALOR"}), list({}),
                  Value::block(xb::compile_block("CLIENTE <> 'A'")), Value::str("CLIENTE <> 'C'")});
  EXPECT_EQ(rows("sin_a.dbf"), (std::vector<std::string>{"B|5|1|y"}));
  // No source, nothing done.
  EXPECT_FALSE(common::GENREC({"S", "no_hay.dbf", Value(), "nada.dbf", list({}), list({}), Value(), Value()}));
  EXPECT_FALSE(std::filesystem::exists("nada.dbf"));
}

}  // namespace
