/*
 * Tests TPublic containers. Members are added by name, read by sending the name and assigned by
 * sending the name with a leading underscore, with names ignoring case and kept upper case. An
 * unknown member raises "Miembro no definido: " plus the upper-cased name. Containers live in
 * public variables, found by name through public_container, and scripts reach members through the
 * evaluator's colon syntax.
 */
#include "runner/tpublic.h"

#include <gtest/gtest.h>

#include "runner/runner.h"
#include "shell/support.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/runtime.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using shell_test::same_value;
using xb::Value;

// The expectation fails the test when the object does not handle the message.
Value send(const xb::ObjectPtr& o, const std::string& msg, xb::Args args = {}) {
  Value r;
  EXPECT_TRUE(o->send(msg, args, r));
  return r;
}

// Answers the description of the XbError f throws, or "(no error)".
std::string error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const xb::XbError& e) {
    return e.error()->description;
  }
  return "(no error)";
}

TEST(TPublic, MembersAreAddedReadAndAssignedAsMessagesIgnoringCase) {
  auto c = runner::make_tpublic();
  xb::ObjectPtr o = c;
  // ADD answers NIL. A missing value makes the member NIL.
  EXPECT_TRUE(same_value(send(o, "ADD", {Value::str("cModulo"), Value::str("        ")}), Value()));
  send(o, "ADD", {Value::str("nLinEjec")});  // no value: NIL
  EXPECT_TRUE(same_value(send(o, "CMODULO"), Value::str("        ")));
  EXPECT_TRUE(same_value(send(o, "nlinejec"), Value()));

  // Assignment answers the value assigned.
  EXPECT_TRUE(same_value(send(o, "_CMODULO", {Value::str("X")}), Value::str("X")));
  EXPECT_TRUE(same_value(c->get("cmodulo"), Value::str("X")));
  // set accepts a value of another type.
  c->set("CModulo", Value::num(3));
  EXPECT_TRUE(same_value(send(o, "CMODULO"), Value::num(3)));

  // Adding a name again assigns it and keeps one member.
  send(o, "ADD", {Value::str("CMODULO"), Value::logical(true)});
  // Names come back upper case in order of addition, with no duplicate.
  EXPECT_EQ(c->names(), (std::vector<std::string>{"CMODULO", "NLINEJEC"}));
  EXPECT_TRUE(same_value(c->get("cModulo"), Value::logical(true)));
}

TEST(TPublic, UnknownMembersRaiseTheContainersError) {
  auto c = runner::make_tpublic();
  c->add("lSalir", Value::logical(false));
  xb::ObjectPtr o = c;
  xb::Args none;
  Value r;
  EXPECT_EQ(error_of([&] { o->send("LSALI", none, r); }), "Miembro no definido: LSALI");
  xb::Args one{Value::num(1)};
  // The reported name drops the assignment's underscore.
  EXPECT_EQ(error_of([&] { o->send("_LSALIRX", one, r); }), "Miembro no definido: LSALIRX");
  EXPECT_EQ(error_of([&] { c->get("nada"); }), "Miembro no definido: NADA");
  EXPECT_EQ(error_of([&] { c->set("nada", Value()); }), "Miembro no definido: NADA");
  EXPECT_TRUE(same_value(c->get("LSALIR"), Value::logical(false)));  // untouched
}

TEST(TPublic, ContainersLiveInPublicsAndAreCreatedByName) {
  xb::release_all_publics();
  auto c = runner::create_public_container("OPRUEBA");
  c->add("x", Value::num(1));
  // Lookup ignores case. A missing container gives nullptr.
  EXPECT_EQ(runner::public_container("oPrueba"), c);
  EXPECT_EQ(runner::public_container("NOEXISTE"), nullptr);

  runner::init_runner();
  // init_runner registers the TPUBLIC function called here.
  Value made = xb::call_function("TPUBLIC");
  ASSERT_TRUE(made.is_object());
  EXPECT_EQ(made.o()->class_name(), "TPUBLIC");
  // TPublic():New() answers the container itself.
  EXPECT_EQ(send(made.o(), "NEW").o(), made.o());
}

}  // namespace

namespace {

TEST(TPublic, ScriptsReachMembersThroughTheEvaluator) {
  xb::init_runtime();
  xb::release_all_publics();
  runner::init_runner();
  xb::eval("PUBLIC oPrueba := TPublic():New()");
  xb::eval("oPrueba:Add(\"cModulo\", Space(8))");
  EXPECT_TRUE(same_value(xb::eval("Len(oPrueba:CMODULO)"), Value::num(8)));
  xb::eval("oPrueba:cModulo := \"CON\"");
  EXPECT_TRUE(same_value(runner::public_container("OPRUEBA")->get("cModulo"), Value::str("CON")));

  std::vector<std::string> seen;
  // Answering Default lets evaluation go on, so both failing lines report. The old handler is put
  // back afterwards.
  auto old = xb::set_error_handler([&](xb::Error& e) {
    seen.push_back(e.description);
    return xb::ErrorAction::Default;
  });
  xb::eval("oPrueba:cNada");
  xb::eval("oPrueba:cNada := 1");
  xb::set_error_handler(old);
  EXPECT_EQ(seen, (std::vector<std::string>{"Miembro no definido: CNADA", "Miembro no definido: CNADA"}));
}

}  // namespace
