// The prompt dialog: mask parsing, default pictures, the dialog driven by
// the scripted user, the F4 rule, and the function-key save and restore.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/test_png.h"
#include "forms/function_keys.h"
#include "forms/prompt_dialog.h"
#include "forms/prompt_mask.h"
#include "kit/app.h"
#include "kit/dialog.h"
#include "kit/scripted_user.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/runtime.h"
#include "xbase/settings.h"

namespace {

using xb::Value;

using commontest::png_path;

TEST(PromptMask, FieldEntriesSplitIntoNamePictureAndValidation) {
  struct Case {
    const char* spec;
    const char* var;
    const char* picture;
    const char* valid;
  } cases[] = {
      {"copias", "COPIAS", "", ""},
      {"COPIAS,@K", "COPIAS", "@K", ""},
      {"COPIAS;COPIAS>0", "COPIAS", "", "COPIAS>0"},
      {"COPIAS,@K;COPIAS>0", "COPIAS", "@K", "COPIAS>0"},
      {"VALOR,@E 999,999.99;VALOR>0", "VALOR", "@E 999,999.99", "VALOR>0"},
      {"XCOD;AT(',', XCOD)=0", "XCOD", "", "AT(',', XCOD)=0"},  // a "," after the ";" is the validation's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    const common::MaskField f = common::parse_field_spec(c.spec);
    EXPECT_EQ(f.var, c.var);
    EXPECT_EQ(f.picture, c.picture);
    EXPECT_EQ(f.valid, c.valid);
  }
  const auto rows = common::parse_mask(xb::eval("{{'Desde:', {'XD1', 'XD2,@!'}, 'G1'}, {'Copias:', 'COPIAS'}, 'x'}"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].fields.size(), 2u);
  EXPECT_EQ(rows[0].fields[1].picture, "@!");
  EXPECT_EQ(common::mask_group(rows, "xd2"), "G1");
  EXPECT_EQ(common::mask_group(rows, "COPIAS"), "");
  // Labels of old masks in the DOS code page show in the program's; ours stay.
  const auto labels = common::parse_mask(
      xb::Value::array({xb::Value::array({xb::Value::str("C\xA2" "digo a\xA4o:"), xb::Value::str("COPIAS")}),
                        xb::Value::array({xb::Value::str("Código año:"), xb::Value::str("COPIAS")})}));
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].label, "Código año:");
  EXPECT_EQ(labels[1].label, "Código año:");
}

TEST(PromptMask, DefaultNumericPictureFollowsDecimalesOrPicture) {
  xb::init_runtime();
  struct Case {
    Value decimales;
    Value picture;
    std::string expected;
  } cases[] = {
      {Value::integer(0), Value(), std::string(20, '9')},
      {Value::integer(2), Value(), std::string(17, '9') + ".99"},
      {Value(), Value(), std::string(17, '9') + ".99"},
      {Value::integer(2), Value::str("999.9"), "999.9"},
  };
  for (const auto& c : cases) {
    xb::declare_public("DECIMALES", c.decimales, true);
    xb::declare_public("PICTURE", c.picture, true);
    EXPECT_EQ(common::default_numeric_picture(), c.expected);
    EXPECT_EQ(common::LON(Value::integer(1)), c.picture.is_str() ? 5 : 20);
  }
  xb::declare_public("PICTURE", Value(), true);
  EXPECT_EQ(common::LON(Value::str(std::string(50, 'x'))), 35);
  EXPECT_EQ(common::LON(Value::logical(true)), 10);
}

TEST(PromptDialog, AValidationRefusingZeroKeepsTheDialogOpen) {
  xb::init_runtime();
  xb::declare_public("DECIMALES", Value(), true);
  xb::declare_public("PICTURE", Value(), true);
  xb::declare_public("COPIAS", Value::integer(1), true);
  xb::declare_public("XNOMBRE", Value::str(std::string(20, ' ')), true);
  xb::declare_public("XVALOR", Value::num(0, 14, 2), true);
  kit::ScriptedUser user;
  user.on("LEER_DATOS")
      .see("Copias a imprimir:")
      .check_layout()
      .png(png_path("leer_datos.png"))
      .set(101, "0")
      .press("C&ontinuar")
      .see("Copias a imprimir:")  // still open: 0 was refused
      .set(101, "3")
      .set(102, "Peña")
      .set(103, "1234.5")
      .press("C&ontinuar");
  xb::settings().decimals = 4;
  const bool continued =
      common::LEER_DATOS(xb::eval("{{'Copias a imprimir:', 'COPIAS,@K;COPIAS>0'}, {'Nombre:', 'XNOMBRE,@!'}, "
                                  "{'Valor:', 'XVALOR'}}"),
                         "Impresión");
  EXPECT_TRUE(continued);
  EXPECT_EQ(xb::settings().decimals, 4);  // the decimals setting comes back
  xb::settings().decimals = 2;
  ASSERT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::get_var("COPIAS").n(), 3);
  EXPECT_EQ(xb::get_var("XNOMBRE").s().substr(0, 4), "PEÑA");
  EXPECT_EQ(xb::get_var("XVALOR").n(), 1234.5);
  EXPECT_FALSE(xb::get_var("LCANCSELE").l());
}

TEST(PromptDialog, CancelStopsTheScriptAndAMissingVariableIsReportedAndLeftOut) {
  xb::init_runtime();
  xb::declare_public("_EXIT", Value::logical(false), true);
  xb::declare_public("XDESDE", Value::str("01"), true);
  std::vector<std::string> faults;
  auto old = xb::set_error_handler([&](xb::Error& e) {
    faults.push_back(e.description);
    return xb::ErrorAction::Default;
  });
  kit::ScriptedUser user;
  user.on_title("Digite criterios").see("Desde:").press("Ca&ncelar");
  const bool continued = common::LEER_DATOS(xb::eval("{{'Desde:', 'XDESDE'}, {'Hasta:', 'XNOEXISTE'}}"), "");
  EXPECT_FALSE(continued);
  xb::set_error_handler(old);
  ASSERT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(xb::get_var("LCANCSELE").l());
  EXPECT_TRUE(xb::get_var("_EXIT").l());
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("fila 2 (XNOEXISTE)"), std::string::npos) << faults[0];
}

TEST(PromptDialog, RowsBeyondTheScreenScrollAndEveryRowStaysReachable) {
  xb::init_runtime();
  std::string mask = "{";
  for (int i = 1; i <= 45; ++i) {
    const std::string v = "XFILA" + std::to_string(i);
    xb::declare_public(v, Value::str("     "), true);
    mask += std::string(i > 1 ? "," : "") + "{'Fila " + std::to_string(i) + ":', '" + v + "'}";
  }
  mask += "}";
  // Whether control `id` shows whole inside the dialog's window.
  auto in_view = [](int id) {
    kit::Dialog* d = kit::Dialog::active();
    if (!d) return false;
    const kit::Rect r = d->item(id).geometry(), w = d->geometry();
    return r.y >= 0 && r.y + r.h <= w.h;
  };
  bool first_in_view = false, last_hidden = false, last_in_view = false, first_hidden = false, fits = false;
  kit::ScriptedUser user;
  user.on("LEER_DATOS")
      .see("Fila 1:")
      .check_layout()
      .png(png_path("leer_datos_desplazable.png"))
      .call([&](kit::WindowView&) {
        first_in_view = in_view(101);
        last_hidden = !in_view(145);
        fits = kit::Dialog::active()->geometry().h <= kit::screen_height();
      })
      .set(145, "ULT")  // the focus brings row 45 into view
      .call([&](kit::WindowView&) {
        last_in_view = in_view(145);
        first_hidden = !in_view(101);
      })
      .png(png_path("leer_datos_desplazada.png"))
      .see("Fila 45:")
      .check_layout()
      .press("C&ontinuar");
  EXPECT_TRUE(common::LEER_DATOS(xb::eval(mask), "Muchas filas"));
  ASSERT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(fits);
  EXPECT_TRUE(first_in_view);
  EXPECT_TRUE(last_hidden);
  EXPECT_TRUE(last_in_view);
  EXPECT_TRUE(first_hidden);
  EXPECT_EQ(xb::get_var("XFILA45").s(), "ULT  ");
  EXPECT_FALSE(xb::get_var("LCANCSELE").l());
}

TEST(PromptDialog, AltF1OpensTheCalculatorAndItsTotalGoesIntoANumericField) {
  xb::init_runtime();
  xb::declare_public("DECIMALES", Value(), true);
  xb::declare_public("PICTURE", Value(), true);
  struct Case {
    int field;
    const char* keys;
    double valor_after;
    const char* nombre_after;
  } cases[] = {
      {101, "{AltF1}12+3*2={Esc}", 38, "ANA  "},
      {101, "{AltF1}12+3={Esc}", 15, "ANA  "},
      {101, "{AltF1}12+{Esc}", 7, "ANA  "},     // no total shown: the field keeps its value
      {101, "{AltF1}5=9{Esc}", 7, "ANA  "},     // typed after the total: nothing goes back
      {102, "{AltF1}5={Esc}", 7, "ANA  "},      // a text field keeps its text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    xb::declare_public("XVALOR", Value::num(7, 14, 2), true);
    xb::declare_public("XNOMBRE", Value::str("ANA  "), true);
    kit::ScriptedUser user;
    user.on("LEER_DATOS").focus(c.field).keys(c.keys).press("C&ontinuar");
    EXPECT_TRUE(common::LEER_DATOS(xb::eval("{{'Valor:', 'XVALOR'}, {'Nombre:', 'XNOMBRE'}}"), "Calculadora"));
    ASSERT_TRUE(user.done()) << user.report();
    EXPECT_DOUBLE_EQ(xb::get_var("XVALOR").n(), c.valor_after);
    EXPECT_EQ(xb::get_var("XNOMBRE").s(), c.nombre_after);
    EXPECT_TRUE(xb::get_set_key(xb::K_ALT_F1).is_nil());  // the binding ends with the dialog
  }
}

TEST(PromptDialog, F4LooksUpOnlyTextFieldsOfTheLookupLengths) {
  xb::init_runtime();
  const Value mask = xb::eval("{{'Cuenta:', 'XCTA', 'G1'}, {'Otro:', 'XOTRO'}}");
  struct Case {
    Value value;
    std::optional<std::string> group;
  } cases[] = {
      {Value::str(std::string(20, ' ')), "G1"}, {Value::str(std::string(5, ' ')), "G1"},
      {Value::str(std::string(15, ' ')), "G1"}, {Value::str(std::string(40, ' ')), "G1"},
      {Value::str(std::string(10, ' ')), std::nullopt}, {Value::integer(5), std::nullopt},
  };
  for (const auto& c : cases) {
    xb::declare_public("XCTA", c.value, true);
    EXPECT_EQ(common::prompt_lookup_group(mask, "XCTA"), c.group);
  }
  xb::declare_public("XOTRO", Value::str(std::string(5, ' ')), true);
  EXPECT_EQ(common::prompt_lookup_group(mask, "XOTRO"), std::string());  // by the variable's name
}

TEST(FunctionKeys, ClearingAndRestoringLeavesF2ToF12ExactlyAsBefore) {
  xb::init_runtime();
  for (const auto& [name, key] : common::function_key_names()) xb::set_key(key, Value());
  xb::set_key(xb::K_F2, xb::eval("{|| 2}"));
  xb::set_key(xb::K_F4, xb::eval("{|| 4}"));
  xb::set_key(xb::K_F12, xb::eval("{|| 12}"));
  const auto before = [] {
    std::vector<std::string> out;
    for (const auto& [name, key] : common::function_key_names()) {
      const Value h = xb::get_set_key(key);
      out.push_back(name + "=" + (h.is_block() ? h.b()->text() : "NIL"));
    }
    return out;
  };
  const auto original = before();
  struct Case {
    const char* clear;
    const char* restore;
    const char* f2_after_clear;  // handler text of F2 while cleared
  } cases[] = {{"{'TODAS'}", "{'TODAS'}", "NIL"}, {"{'F4'}", "NIL", "{|| 2}"}, {"NIL", "{'F2','F4','F12'}", "NIL"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.clear) + " / " + c.restore);
    common::ANULATECLAS(xb::eval(c.clear));
    const Value f2 = xb::get_set_key(xb::K_F2);
    EXPECT_EQ(f2.is_block() ? f2.b()->text() : "NIL", c.f2_after_clear);
    EXPECT_TRUE(xb::get_set_key(xb::K_F4).is_nil());
    common::RESTORTECLAS(xb::eval(c.restore));
    EXPECT_EQ(before(), original);
  }
}

TEST(FunctionKeys, TheFieldCounterFollowsTheLastKey) {
  xb::init_runtime();
  struct Case {
    int key;
    bool cr;
    const char* condition;
    int campo_after;
    bool cr_after;
    bool result;
  } cases[] = {
      {xb::K_ENTER, true, ".T.", 4, true, true},  {xb::K_TAB, true, ".F.", 3, true, false},
      {xb::K_DOWN, false, ".F.", 3, false, true}, {xb::K_UP, true, "", 1, false, true},
      {xb::K_ESC, true, "", 3, false, true},      {'a', true, ".T.", 3, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    xb::declare_public("CAMPO", Value::integer(3), true);
    xb::declare_public("CR", Value::logical(c.cr), true);
    xb::set_last_key(c.key);
    EXPECT_EQ(common::TECLAS(c.condition), c.result);
    EXPECT_EQ(xb::get_var("CAMPO").n(), c.campo_after);
    EXPECT_EQ(xb::get_var("CR").l(), c.cr_after);
  }
}

}  // namespace

namespace {

TEST(RadioChoice, MenutoOpensOnEnterOnlyAndStoresTheChosenItem) {
  xb::init_runtime();
  struct Case {
    int last_key;
    const char* user;  // "" no dialog expected, "2" choose item 2, "esc" close
    const char* var_after;
  } cases[] = {{xb::K_TAB, "", "C"}, {xb::K_ENTER, "2", "D"}, {xb::K_ENTER, "esc", "C"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user);
    xb::declare_public("XTIPO", Value::str("C"), true);
    xb::set_key(xb::K_F5, xb::eval("{|| 5}"));
    xb::set_last_key(c.last_key);
    kit::ScriptedUser user;
    if (std::string(c.user) == "2") {
      user.on("MENUTO").call([](kit::WindowView& v) {
        EXPECT_TRUE(xb::get_set_key(xb::K_F5).is_nil());  // F2-F12 cleared meanwhile
        (void)v;
      }).check_layout().png(png_path("menuto.png")).set(101, "2").press("&OK");
    } else if (std::string(c.user) == "esc") {
      user.on("MENUTO").close();
    }
    const Value r = xb::eval("MENUTO({'Crédito', 'Débito', 'Contado'}, 'Forma de pago', 0, 0, 'XTIPO', 1)");
    ASSERT_TRUE(user.done()) << user.report();
    EXPECT_TRUE(r.l());
    EXPECT_EQ(xb::get_var("XTIPO").s(), c.var_after);
    EXPECT_TRUE(xb::get_set_key(xb::K_F5).is_block());  // restored
  }
  // Without a variable the choice number comes back; the forced default is preselected.
  kit::ScriptedUser user;
  user.on("MENUTO").press("&OK");
  EXPECT_EQ(xb::eval("MENUTO2({'Uno', 'Dos', 'Tres'}, '', 0, 0, NIL, 0, 0, 3)").n(), 3);
  EXPECT_TRUE(user.done()) << user.report();
}

}  // namespace
