// Dialogs driven through the real widgets by the scripted user.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kit/app.h"
#include "kit/dialog.h"
#include "kit/focused_field.h"
#include "kit/keyboard.h"
#include "kit/msgbox.h"
#include "kit/scripted_user.h"
#include "xbase/codepage.h"
#include "xbase/dates.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

// A block made of a C++ function (SET KEY handlers in these tests).
class FnBlock : public xb::Block {
 public:
  // call runs the wrapped function and always answers a default-constructed Value, so a handler's
  // return is never seen through this block.
  explicit FnBlock(std::function<void(xb::Args&)> fn) : fn_(std::move(fn)) {}
  xb::Value call(xb::Args& args) override {
    fn_(args);
    return {};
  }

 private:
  std::function<void(xb::Args&)> fn_;
};

// A customer dialog laid out by the kit: name (upper case), balance, date.
struct CustomerDialog {
  // The button lambdas capture this, so they act on this object's dlg; both Aceptar and Cancelar
  // end the dialog with the number activate returns.
  kit::Dialog dlg{"CLIENTE", "Datos del cliente"};
  kit::Get name, balance, date;
  CustomerDialog() {
    dlg.say(101, "Nombre:");
    // The "@!" picture upper-cases what is typed: "josé núñez" is stored as "JOSÉ NÚÑEZ" padded to
    // the 20 characters MNOMBRE was declared with.
    name = dlg.get(102, kit::bind_var("MNOMBRE")).picture("@!");
    dlg.say(103, "Saldo:");
    // With this picture "1.234,50" is read as 1234.5 and shown back as "1.234,50", point for
    // thousands and comma for decimals.
    balance = dlg.get(104, kit::bind_var("MSALDO")).picture("@E 9,999.99");
    dlg.say(105, "Fecha:");
    date = dlg.get(106, kit::bind_var("MFECHA"));
    dlg.button(1, "&Aceptar", [this] { dlg.end(1); }).default_button();
    // cancel() marks the button whose press ends the dialog without checking the gets, as the
    // bad-date test shows with MFECHA left at 0.
    dlg.button(2, "&Cancelar", [this] { dlg.end(0); }).cancel();
  }
};

class DialogTest : public testing::Test {
 protected:
  // Typeahead is cleared so keys stuffed by one test cannot answer another's windows; the privates
  // are declared inside frame_, which is built with the fixture before SetUp runs.
  void SetUp() override {
    xb::clear_typeahead();
    xb::declare_private("MNOMBRE", xb::Value::str(std::string(20, ' ')));
    xb::declare_private("MSALDO", xb::Value::num(0, 8, 2));
    xb::declare_private("MFECHA", xb::Value::date(0));
  }
  xb::PrivateFrame frame_{"TEST"};
};

// The steps are registered under the window name before the dialog exists; activate shows CLIENTE,
// the scripted user plays them, and Aceptar makes activate return 1.
TEST_F(DialogTest, ScriptedUserFillsGetsThroughTheirPictures) {
  kit::ScriptedUser user;
  user.on("CLIENTE").set(102, "josé núñez").set(104, "1.234,50").set(106, "31-12-2026").press("Aceptar");
  CustomerDialog c;
  EXPECT_EQ(c.dlg.activate(), 1);
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::get_var("MNOMBRE").s(), "JOSÉ NÚÑEZ          ");
  EXPECT_DOUBLE_EQ(xb::get_var("MSALDO").n(), 1234.5);
  // The date text is read day first: "31-12-2026" becomes the day number of 31 December 2026.
  EXPECT_EQ(xb::get_var("MFECHA").d(), xb::ymd_to_day(2026, 12, 31));
  EXPECT_EQ(c.balance.text(), "1.234,50");
}

// "   " is blank, so Tab runs the clause, which refuses (1) and keeps the focus; pressing Aceptar
// settles the get and refuses again (2); "ANA" then passes and Tab moves on to 104.
TEST_F(DialogTest, ValidClauseRefusesAndKeepsTheFocus) {
  int refused = 0;
  kit::ScriptedUser user;
  user.on("CLIENTE")
      .set(102, "   ")
      .keys("{Tab}")
      .expect_focus(102)
      .press("Aceptar")  // the press settles the get first: refused again
      .expect_focus(102)
      .set(102, "ANA")
      .keys("{Tab}")
      .expect_focus(104)
      .press("Aceptar");
  CustomerDialog c;
  c.name.valid([&] {
    if (!xb::get_var("MNOMBRE").empty()) return true;
    ++refused;
    return false;
  });
  EXPECT_EQ(c.dlg.activate(), 1);
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(refused, 2);
  EXPECT_EQ(xb::get_var("MNOMBRE").s().substr(0, 3), "ANA");
}

TEST_F(DialogTest, ValidClauseThatTellsWhyWithAMessageBox) {
  kit::ScriptedUser user;
  // The steps for MSGSTOP answer the message box the clause opens while CLIENTE is still open.
  user.on("CLIENTE").set(102, "x").keys("{Tab}").expect_focus(102).set(102, "ANA").press("Aceptar");
  user.on("MSGSTOP").see("El nombre debe tener al menos dos letras").keys("{Enter}");
  CustomerDialog c;
  c.name.valid([] {
    // "x" is stored as "x" plus 19 spaces, so the first space is at 1 and the clause refuses;
    // "ANA" puts it at 3 and is accepted.
    if (xb::get_var("MNOMBRE").s().find_first_of(' ') < 2) {
      kit::msg_stop("El nombre debe tener al menos dos letras");
      return false;
    }
    return true;
  });
  EXPECT_EQ(c.dlg.activate(), 1);
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::get_var("MNOMBRE").s().substr(0, 4), "ANA ");
}

// 31-02-2026 cannot be read as a date: leaving the field tells why in a MSGSTOP box and keeps the
// focus, and Cancelar still ends with 0 and stores nothing.
TEST_F(DialogTest, ABadDateIsToldAndKeepsTheFocusAndCancelSkipsTheCheck) {
  kit::ScriptedUser user;
  user.on("CLIENTE").set(106, "31-02-2026").keys("{Tab}").expect_focus(106).press("Cancelar");
  user.on("MSGSTOP").see("Fecha inválida: 31-02-2026").press("Aceptar");
  CustomerDialog c;
  EXPECT_EQ(c.dlg.activate(), 0);
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::get_var("MFECHA").d(), 0);
}

// A finishing button (keep_typed) stores what the focused get holds without
// asking its valid clause; a plain cancel button stores nothing; a text the
// picture cannot read stops even the finishing button.
TEST_F(DialogTest, AFinishingButtonStoresTheTypedTextCheckingOnlyWhatChanged) {
  // The name's valid clause refuses anything but "ANA".
  const struct {
    const char* label;
    const char* typed;   // nullptr: the field is left as it was
    const char* button;
    int result;
    int asked;
    const char* name_after;
  } cases[] = {
      {"changed and valid", "ana", "Terminar", 2, 1, "ANA"},
      {"untouched, its valid would refuse", nullptr, "Terminar", 2, 0, "BETO"},
      {"cancel stores nothing", "ana", "Cancelar", 0, 0, "BETO"},
  };
  // Each case starts from "BETO" padded to 20 so one case's stored name cannot leak into the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    xb::set_var("MNOMBRE", xb::Value::str("BETO" + std::string(16, ' ')));
    int asked = 0;
    kit::ScriptedUser user;
    auto& steps = user.on("CLIENTE");
    if (c.typed) steps.set(102, c.typed);
    else steps.focus(102);
    steps.press(c.button);
    CustomerDialog d;
    // The Terminar button is added after CustomerDialog is built; keep_typed makes it store the
    // focused get's text, and its action ends with 2.
    d.dlg.button(3, "&Terminar", [&] { d.dlg.end(2); }).keep_typed();
    d.name.valid([&] {
      ++asked;
      return xb::alltrim_text(xb::get_var("MNOMBRE").s()) == "ANA";
    });
    EXPECT_EQ(d.dlg.activate(), c.result);
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(xb::alltrim_text(xb::get_var("MNOMBRE").s()), c.name_after);
  }
  {
    SCOPED_TRACE("changed and refused: the press waits for a valid text");
    xb::set_var("MNOMBRE", xb::Value::str(std::string(20, ' ')));
    kit::ScriptedUser user;
    // "eva" changed and is refused, so the first press leaves the dialog open and the focus on
    // 102; "ana" passes on the second press, so the clause runs twice.
    user.on("CLIENTE").set(102, "eva").press("Terminar").expect_focus(102).set(102, "ana").press("Terminar");
    CustomerDialog d;
    d.dlg.button(3, "&Terminar", [&] { d.dlg.end(2); }).keep_typed();
    int asked = 0;
    d.name.valid([&] {
      ++asked;
      return xb::alltrim_text(xb::get_var("MNOMBRE").s()) == "ANA";
    });
    EXPECT_EQ(d.dlg.activate(), 2);
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(xb::alltrim_text(xb::get_var("MNOMBRE").s()), "ANA");
  }
  {
    SCOPED_TRACE("bad date");
    kit::ScriptedUser user;
    // An unreadable date stops even the finishing button: the box tells why, the focus stays on
    // 106, and only the valid 28-02-2026 lets Terminar end with 2.
    user.on("CLIENTE").set(106, "31-02-2026").press("Terminar").expect_focus(106).set(106, "28-02-2026").press("Terminar");
    user.on("MSGSTOP").see("Fecha inválida: 31-02-2026").press("Aceptar");
    CustomerDialog d;
    d.dlg.button(3, "&Terminar", [&] { d.dlg.end(2); }).keep_typed();
    EXPECT_EQ(d.dlg.activate(), 2);
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(xb::get_var("MFECHA").d(), xb::ymd_to_day(2026, 2, 28));
  }
}

// A button asks the last field's valid clause again only for a value the
// clause has not accepted since the field took the focus: a clause that
// opens a chooser must not open it a second time at the press and take the
// chooser's answer over the value the user saw.
TEST_F(DialogTest, AButtonDoesNotRerunAValidThatAcceptedTheValueShown) {
  const struct {
    const char* label;
    bool leave_first;   // Tab out of the date (its valid runs; the focus goes to a button)
    bool program_sets;  // the program changes the date after the clause accepted it
    bool enter_again;   // the user goes back into the date
    bool type_again;    // the user types a date again
    int asked;
  } cases[] = {
      {"accepted on leaving, then pressed", true, false, false, false, 1},
      {"never checked: the press checks it", false, false, false, false, 1},
      {"changed by the program since", true, true, false, false, 2},
      {"entered again", true, false, true, false, 2},
      {"typed again", true, false, false, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case starts from 15 January 2026 so the program's change in an earlier case cannot
    // carry over.
    xb::set_var("MFECHA", xb::Value::date(xb::ymd_to_day(2026, 1, 15)));
    int asked = 0;
    kit::ScriptedUser user;
    auto& steps = user.on("CLIENTE");
    // With the focus on the date, a Tab runs the clause once and it accepts; the press reruns it
    // only when the value changed or the field was entered again since. The case without a Tab is
    // checked once, by the press.
    steps.focus(106);
    if (c.leave_first) steps.keys("{Tab}");
    if (c.program_sets)
      steps.call([](kit::WindowView&) { xb::set_var("MFECHA", xb::Value::date(xb::ymd_to_day(2026, 2, 1))); });
    if (c.enter_again) steps.focus(106);
    if (c.type_again) steps.set(106, "20-01-2026");
    steps.press("Aceptar");
    CustomerDialog d;
    d.date.valid([&] {
      ++asked;
      return true;
    });
    EXPECT_EQ(d.dlg.activate(), 1);
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(asked, c.asked);
  }
}

// The balance get stays disabled while the clause is false; the first step sees it disabled with a
// blank name, and after "ANA" the Tab can enter it.
TEST_F(DialogTest, WhenClauseDisablesAGetUntilItHolds) {
  kit::ScriptedUser user;
  bool saw_disabled = false;
  user.on("CLIENTE")
      .call([&](kit::WindowView& w) {
        for (const auto& c : w.controls())
          if (c.id == 104) saw_disabled = !c.enabled;
      })
      .set(102, "ANA")
      .keys("{Tab}")
      .set(104, "10")
      .press("Aceptar");
  CustomerDialog c;
  c.balance.when([] { return !xb::get_var("MNOMBRE").empty(); });
  EXPECT_EQ(c.dlg.activate(), 1);
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(saw_disabled);
  EXPECT_DOUBLE_EQ(xb::get_var("MSALDO").n(), 10);
}

// The dialog's own clause is asked on Aceptar: with a blank name it refuses and the dialog stays
// open, then "ANA" lets it close, so it is asked twice.
TEST_F(DialogTest, DialogValidKeepsItOpen) {
  kit::ScriptedUser user;
  user.on("CLIENTE").press("Aceptar").set(102, "ANA").press("Aceptar");
  CustomerDialog c;
  int asked = 0;
  c.dlg.valid([&] {
    ++asked;
    return !xb::get_var("MNOMBRE").empty();
  });
  EXPECT_EQ(c.dlg.activate(), 1);
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(asked, 2);
}

// The stuffed keys are read in order: "ana" fills the name (upper-cased by its picture), Enter
// moves on, Esc closes the dialog with 0, and the last Enter is left over for the message box
// opened next.
TEST_F(DialogTest, StuffedKeysAnswerTheNextWindowsAsTypedKeys) {
  xb::stuff_keys("ana");
  xb::push_key(kit::K_ENTER);  // next field
  xb::push_key(kit::K_ESC);    // closes the dialog
  xb::push_key(kit::K_ENTER);  // stays for the message box: its default button
  CustomerDialog c;
  EXPECT_EQ(c.dlg.activate(), 0);
  EXPECT_EQ(xb::get_var("MNOMBRE").s().substr(0, 3), "ANA");
  // The last field is the default button's number; Enter on a box whose default is the second
  // button returns 2, and every stuffed key has then been used.
  EXPECT_EQ(kit::message_box({"MSGBOX", "Atención", "¿Continuar?", {"&Sí", "&No"}, 2}), 2);
  EXPECT_EQ(xb::keys_waiting(), 0u);
  EXPECT_EQ(xb::last_key(), kit::K_ENTER);
}

TEST_F(DialogTest, EscOnAMessageBoxGivesZero) {
  xb::push_key(kit::K_ESC);
  EXPECT_EQ(kit::message_box({"MSGBOX", "Atención", "Texto", {"&Sí", "&No"}, 1}), 0);
}

// No steps exist for MSGYESNO, so it is closed unanswered, msg_yes_no gives false, and the failure
// names the window, title and text; the OTRO steps never ran, which is the second failure.
TEST_F(DialogTest, UnexpectedWindowFailsWithItsNameTitleAndTexts) {
  kit::ScriptedUser user;
  user.on("OTRO").press("Aceptar");
  EXPECT_FALSE(kit::msg_yes_no("¿Borrar la factura 123?", "Confirme"));
  EXPECT_FALSE(user.done());
  const auto failures = user.failures();
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_NE(failures[0].find("MSGYESNO"), std::string::npos) << failures[0];
  EXPECT_NE(failures[0].find("Confirme"), std::string::npos) << failures[0];
  EXPECT_NE(failures[0].find("¿Borrar la factura 123?"), std::string::npos) << failures[0];
  EXPECT_NE(failures[1].find("OTRO"), std::string::npos) << failures[1];
}

// The steps run out while CLIENTE is open: the window is closed, activate returns 0 and the
// failure says it stayed open.
TEST_F(DialogTest, WindowLeftOpenAfterItsStepsIsAFailure) {
  kit::ScriptedUser user;
  user.on("CLIENTE").set(102, "ANA");
  CustomerDialog c;
  EXPECT_EQ(c.dlg.activate(), 0);
  ASSERT_EQ(user.failures().size(), 1u);
  EXPECT_NE(user.failures()[0].find("siguió abierta"), std::string::npos);
}

TEST_F(DialogTest, AnErrorInAnActionLeavesActivate) {
  kit::ScriptedUser user;
  user.on("CLIENTE").press("Aceptar");
  CustomerDialog c;
  c.dlg.item(1);
  // button(1) with only an id returns the existing Aceptar, and action replaces what its press
  // runs.
  kit::Button ok = c.dlg.button(1);
  ok.action([] { xb::throw_error(xb::EG_ARG, "Argumento inválido", "PRUEBA"); });
  // The error thrown by the action leaves activate through the exception, and the dialog is closed
  // when it does.
  EXPECT_THROW(c.dlg.activate(), xb::XbError);
  EXPECT_FALSE(c.dlg.is_open());
}

TEST_F(DialogTest, SetKeyHandlerRunsWhileAGetHasTheFocus) {
  std::string seen;
  xb::SetKeyGuard keys;
  // The handler gets the focused get's variable name as its second argument and writes MNOMBRE
  // while the get still has the focus.
  xb::set_key(kit::K_F2, xb::Value::block(std::make_shared<FnBlock>([&](xb::Args& a) {
    seen = xb::arg(a, 2).s();  // READVAR
    xb::set_var("MNOMBRE", xb::Value::str("DESDE F2"));
  })));
  kit::ScriptedUser user;
  user.on("CLIENTE").set(102, "ana").keys("{F2}").press("Aceptar");
  CustomerDialog c;
  // The key does not leave the field: its valid clause runs once, when
  // Aceptar takes the value the handler wrote.
  std::vector<std::string> validated;
  // The key does not move the focus, so the clause does not run at F2; it runs once at Aceptar and
  // sees "DESDE F2", not the typed "ana".
  c.name.valid([&] {
    validated.push_back(xb::get_var("MNOMBRE").s().substr(0, 8));
    return true;
  });
  EXPECT_EQ(c.dlg.activate(), 1);
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(seen, "MNOMBRE");
  EXPECT_EQ(xb::get_var("MNOMBRE").s().substr(0, 8), "DESDE F2");
  EXPECT_EQ(validated, (std::vector<std::string>{"DESDE F2"}));
}

// A block answering a value, for handlers whose answer the kit reads.
class AnsweringBlock : public xb::Block {
 public:
  explicit AnsweringBlock(std::function<xb::Value(xb::Args&)> fn) : fn_(std::move(fn)) {}
  // The kit reads the answer of an arrow handler as the number of the field to focus.
  xb::Value call(xb::Args& args) override { return fn_(args); }

 private:
  std::function<xb::Value(xb::Args&)> fn_;
};

// Down from 201 (field 1) answers 3 and focuses 203, since the say is not counted; Up answers an
// empty Value and leaves the focus; Down again answers 5, past the four fields, so nothing moves.
TEST_F(DialogTest, ArrowKeysReachTheirSetKeyHandlersWhichMayMoveTheFocus) {
  // Four entry fields 201..204 (fields 1..4), a say between them that is
  // not counted. Down answers the field two ahead of the focused one; Up
  // answers nothing and so leaves the focus where it was.
  for (const char* v : {"MUNO", "MDOS", "MTRES", "MCUATRO"}) xb::declare_private(v, xb::Value::str(std::string(8, ' ')));
  std::vector<std::string> read_vars;
  std::vector<int> numbers;
  xb::SetKeyGuard keys;
  xb::set_key(kit::K_DOWN, xb::Value::block(std::make_shared<AnsweringBlock>([&](xb::Args& a) {
    read_vars.push_back(xb::arg(a, 2).s());
    numbers.push_back(kit::focused_field_number());
    return xb::Value::integer(kit::focused_field_number() + 2);
  })));
  xb::set_key(kit::K_UP, xb::Value::block(std::make_shared<AnsweringBlock>([&](xb::Args& a) {
    read_vars.push_back(xb::arg(a, 2).s());
    numbers.push_back(kit::focused_field_number());
    return xb::Value();
  })));
  {
    kit::ScriptedUser user;
    user.on("FLECHAS")
        .focus(201)
        .keys("{Down}")
        .expect_focus(203)
        .keys("{Up}")
        .expect_focus(203)
        // A number past the last field moves nothing.
        .keys("{Down}")
        .expect_focus(203)
        .press("Aceptar");
    kit::Dialog dlg("FLECHAS", "Flechas");
    dlg.get(201, kit::bind_var("MUNO"));
    dlg.say(150, "Nota:");
    dlg.get(202, kit::bind_var("MDOS"));
    dlg.get(203, kit::bind_var("MTRES"));
    dlg.get(204, kit::bind_var("MCUATRO"));
    dlg.button(1, "&Aceptar", [&] { dlg.end(1); });
    EXPECT_EQ(dlg.activate(), 1);
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(read_vars, (std::vector<std::string>{"MUNO", "MTRES", "MTRES"}));
    EXPECT_EQ(numbers, (std::vector<int>{1, 3, 3}));
  }
  // Without handlers the arrows move to the next and previous field.
  xb::set_key(kit::K_DOWN, xb::Value());
  xb::set_key(kit::K_UP, xb::Value());
  kit::ScriptedUser plain;
  // From 202 Down reaches 203, then two Ups go 203 to 202 to 201.
  plain.on("FLECHAS").focus(202).keys("{Down}").expect_focus(203).keys("{Up}{Up}").expect_focus(201).press("Aceptar");
  kit::Dialog again("FLECHAS", "Flechas");
  again.get(201, kit::bind_var("MUNO"));
  again.get(202, kit::bind_var("MDOS"));
  again.get(203, kit::bind_var("MTRES"));
  again.button(1, "&Aceptar", [&] { again.end(1); });
  EXPECT_EQ(again.activate(), 1);
  EXPECT_TRUE(plain.done()) << plain.report();
}

TEST_F(DialogTest, NestedModalDialogsAreAnsweredInOrder) {
  kit::ScriptedUser user;
  user.on("CLIENTE").set(102, "ANA").press("Aceptar");
  user.on("MSGYESNO").see("¿Guardar?").press("Sí");
  CustomerDialog c;
  kit::Button ok = c.dlg.button(1);
  // The replaced action opens a nested MSGYESNO while CLIENTE stays open; its own steps press Sí,
  // so msg_yes_no is true and the dialog ends with 1.
  ok.action([&] {
    if (kit::msg_yes_no("¿Guardar?")) c.dlg.end(1);
  });
  EXPECT_EQ(c.dlg.activate(), 1);
  EXPECT_TRUE(user.done()) << user.report();
}

TEST_F(DialogTest, ControlsOfEveryKindTakeTheUsersChoices) {
  xb::declare_private("MACTIVO", xb::Value::logical(false));
  xb::declare_private("MTIPO", xb::Value::integer(1));
  xb::declare_private("MCIUDAD", xb::Value::str("Cali"));
  xb::declare_private("MLISTA", xb::Value::integer(1));
  kit::ScriptedUser user;
  // Each control takes a text: "S" checks the box, "Crédito" picks the second radio (stored as 2),
  // "Medellín" is stored as the string, "2" turns the folder to its second page, and "3" picks the
  // list's third row.
  user.on("VARIOS")
      .set(201, "S")
      .set(202, "Crédito")
      .set(203, "Medellín")
      .set(300, "2")
      .set(311, "3")
      .call([](kit::WindowView& w) { EXPECT_NE(w.describe().find("Página dos"), std::string::npos); })
      .press("Aceptar");
  kit::Dialog dlg("VARIOS", "Varios");
  dlg.check(201, "Activo", kit::bind_var("MACTIVO"));
  dlg.radio(202, {"Contado", "Crédito"}, kit::bind_var("MTIPO"));
  dlg.combo(203, {"Bogotá", "Cali", "Medellín"}, kit::bind_var("MCIUDAD"));
  kit::Folder f = dlg.folder(300, {"Uno", "Dos"});
  f.page(1).say(301, "Página uno");
  f.page(2).say(310, "Página dos");
  f.page(2).list(311, {"a", "b", "c"}, kit::bind_var("MLISTA"));
  kit::Meter m = dlg.meter(400, 0);
  m.set(5);  // a zero total counts as one: no division by zero
  EXPECT_EQ(m.percent(), 100);
  dlg.button(1, "&Aceptar", [&] { dlg.end(1); });
  EXPECT_EQ(dlg.activate(), 1);
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(xb::get_var("MACTIVO").l());
  EXPECT_EQ(xb::get_var("MTIPO").n(), 2);
  EXPECT_EQ(xb::get_var("MCIUDAD").s(), "Medellín");
  EXPECT_EQ(xb::get_var("MLISTA").n(), 3);
  EXPECT_EQ(f.current(), 2);
}

}  // namespace

namespace {

TEST(Unattended, AWindowNobodyAnswersIsClosedAndReported) {
  std::string seen;
  // With no scripted user the box is closed unanswered, returns 0 and its description goes to this
  // handler.
  kit::set_unattended_handler([&](const std::string& d) { seen = d; });
  EXPECT_EQ(kit::message_box({"MSGBOX", "Aviso", "Sin respuesta", {"&Aceptar"}, 1}), 0);
  // The handler put back fails any later test whose window goes unanswered, turning the cp1252
  // description into UTF-8 for the message.
  kit::set_unattended_handler([](const std::string& d) { ADD_FAILURE() << xb::cp1252_to_utf8(d); });
  EXPECT_NE(seen.find("Sin respuesta"), std::string::npos) << seen;
}

}  // namespace

namespace {

TEST(DialogEdit, PasswordAndMultiLineGets) {
  xb::PrivateFrame frame("TEST");
  xb::declare_private("MCLAVE", xb::Value::str("        "));
  xb::declare_private("MNOTA", xb::Value::memo(""));
  kit::ScriptedUser user;
  std::string shown;
  user.on("CLAVE")
      .set(1, "secreto")
      .set(2, "línea uno\nlínea dos")
      .call([&](kit::WindowView& w) {
        for (const auto& c : w.controls())
          if (c.id == 1) shown = c.value;
      })
      .press("Aceptar");
  kit::Dialog dlg("CLAVE", "Ingreso");
  dlg.get(1, kit::bind_var("MCLAVE")).password();
  dlg.memo(2, kit::bind_var("MNOTA"));
  dlg.button(3, "&Aceptar", [&] { dlg.end(1); });
  EXPECT_EQ(dlg.activate(), 1);
  EXPECT_TRUE(user.done()) << user.report();
  // Seven asterisks, one for each character of "secreto".
  EXPECT_EQ(shown, "*******");  // views and transcripts never show a password
  // The stored password is padded to the 8 characters MCLAVE was declared with.
  EXPECT_EQ(xb::get_var("MCLAVE").s(), "secreto ");
  EXPECT_EQ(xb::get_var("MNOTA").s(), "línea uno\nlínea dos");
  // The memo keeps its line break and stays of Memo type.
  EXPECT_EQ(xb::get_var("MNOTA").type(), xb::Type::Memo);
}

}  // namespace

namespace {

TEST(DialogResize, ControlsFollowAResizableDialog) {
  kit::Dialog dlg("LISTA", "Array list");
  dlg.set_resizable(true);
  kit::ListBox list = dlg.list(1, {"uno", "dos", "tres"});
  // The list follows both width and height, so it grows by the 100 and 50 the dialog grew.
  list.follow_resize(true, true);
  kit::Button close = dlg.button(2, "&Close", [&] { dlg.end(0); });
  dlg.show();
  const kit::Rect l0 = list.geometry(), b0 = close.geometry(), d0 = dlg.geometry();
  dlg.set_size(d0.w + 100, d0.h + 50);
  EXPECT_EQ(list.geometry(), (kit::Rect{l0.x, l0.y, l0.w + 100, l0.h + 50}));
  // The close button keeps its size and x and moves down by the 50 the height grew.
  EXPECT_EQ(close.geometry(), (kit::Rect{b0.x, b0.y + 50, b0.w, b0.h}));
  dlg.end(0);
}

}  // namespace

namespace {

// A designed layout grown to its content before it shows: marked controls
// grow or move by the growth, the others keep their place, and the dialog
// need not be resizable.
TEST(DialogResize, GrowStretchesADesignedLayout) {
  kit::Dialog dlg("CRECE", "Opciones");
  dlg.default_size(200, 120);
  kit::Say head = dlg.say(1, "Seleccione:");
  head.place(10, 10, 180, 20);
  xb::Value choice = xb::Value::integer(1);
  kit::RadioGroup options = dlg.radio(2, {"Uno"}, kit::bind_value(choice));
  options.place(10, 36, 180, 30);
  options.follow_resize(true, true);
  kit::Button ok = dlg.button(3, "&OK", [&] { dlg.end(1); });
  ok.place(100, 80, 90, 30);
  ok.follow_resize(false, false, true, true);
  // grow adds 60 and 40 before the dialog shows: 200 by 120 becomes 260 by 160, the options grow
  // from 180 by 30 to 240 by 70, OK moves from (100, 80) to (160, 120) with its size kept, and the
  // unmarked heading stays put.
  dlg.grow(60, 40);
  EXPECT_EQ(dlg.geometry().w, 260);
  EXPECT_EQ(dlg.geometry().h, 160);
  EXPECT_EQ(head.geometry(), (kit::Rect{10, 10, 180, 20}));
  EXPECT_EQ(options.geometry(), (kit::Rect{10, 36, 240, 70}));
  EXPECT_EQ(ok.geometry(), (kit::Rect{160, 120, 90, 30}));
}

}  // namespace
