/*
 * Shows progress boxes to scripts and native code. MSGMETER and MSGMETER2 run an action inside a
 * modal, non-closable box and end it when the action returns. With a script, MSGMETER3 runs it the
 * same way through the registered runner. Without one, it opens a single modeless box that later
 * calls share until FINMETER3 closes it. HACEDLGMET1 and FINDLGMET1 open and close the maintenance
 * box, whose status line can be changed in between. The boxes are tracked through file-level weak
 * pointers. The end flags are mirrored into OAP1's members, and the public variables ODLGEXT,
 * OTEXTEXT and OMETEREXT let scripts reach the shared box.
 */
#include "ui/progress.h"

#include <optional>

#include "kit/app.h"
#include "ui/boxes.h"
#include "ui/main_window.h"
#include "ui/raised_say.h"
#include "ui/registration.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace ui {

namespace {

constexpr kit::Color kFace = kit::rgb(236, 233, 216);

// Set through set_script_runner; MSGMETER3 with a script raises EG_NOFUNC when it is empty.
std::function<void(const std::string&)> g_script_runner;
// Weak pointers do not keep a box alive; lock() gives null once the box is gone.
std::weak_ptr<Box> g_shared;         // ODLGEXT
std::shared_ptr<TVMeter> g_shared_meter;
std::optional<kit::Say> g_shared_text;  // OTEXTEXT while the shared box is open
bool g_end_gauge = true;             // OAP1:lEndGauge
std::weak_ptr<Box> g_maintenance;    // OAP1:oDlgGauge
bool g_end_dlg_gau = true;           // OAP1:lEndDlgGau

// The body every progress box shares: a group frame, the text, the meter.
struct Body {
  kit::Say text;
  std::shared_ptr<TVMeter> meter;
};

// The dialog is 100 high. The text and meter are inset 20 on each side, so a width of 340 gives a
// 300-wide meter at y 56.
Body build_body(kit::Dialog& dlg, const std::string& text, kit::Color bar1, kit::Color bar2, int width) {
  dlg.default_size(width, 100);
  dlg.set_colors(kit::rgb(0, 0, 0), kFace);
  dlg.group(1).place(8, 4, width - 16, 88);
  Body b;
  b.text = dlg.say(2, text).center();
  b.text.set_colors(kit::rgb(0, 0, 0), kFace);
  b.text.place(20, 14, width - 40, 34);
  TVMeter::Spec spec;
  spec.x = 20;
  spec.y = 56;
  spec.width = width - 40;
  spec.height = 22;
  spec.bar1 = bar1;
  spec.bar2 = bar2;
  b.meter = TVMeter::New(dlg, 3, spec);
  return b;
}

// The action runs in on_init, once the dialog exists, so its meter updates are drawn. The dialog
// ends as soon as the action returns. An empty action shows the box and ends it at once, returning
// an empty Value.
xb::Value run_modal(const ProgressAction& action, const std::string& text, const std::string& title,
                    const char* resource) {
  kit::Dialog dlg(resource, title);
  Body body = build_body(dlg, text, kit::rgb(0, 0, 0), kit::rgb(255, 0, 0), 340);
  dlg.set_closable(false);
  xb::Value result;
  dlg.on_init([&] {
    ProgressBox box{body.meter, body.text, dlg, false};
    body.meter->Set(0);
    if (action) result = action(box);
    dlg.end(1);
  });
  dlg.activate();
  return result;
}

// A block as a progress action: called with (meter, text label, box, end
// flag); the flag comes back through the argument list.
ProgressAction action_of_block(const xb::Value& block) {
  if (!block.is_block()) return {};
  return [b = block.b()](ProgressBox& box) {
    xb::Args args{meter_object(box.meter), say_object(box.text), dialog_object(box.dialog),
                  xb::Value::logical(box.end)};
    xb::Value r = b->call(args);
    // The end flag is read from the fourth argument after the call, so a block can set it through
    // that parameter.
    box.end = args.size() > 3 && args[3].l();
    return r;
  };
}

// Any non-string argument falls back to the default text.
std::string text_or(const xb::Value& v, const char* def) { return v.is_str() ? v.s() : def; }

// The boxes' state is also published in the members of the OAP1
// container, for the scripts and options that read it there; nothing when
// the container is not there (tools, tests of the boxes alone).
void publish(const char* member, const xb::Value& v) {
  if (!xb::public_exists("OAP1")) return;
  xb::Value box = xb::get_var("OAP1");
  if (!box.is_object()) return;
  xb::Args args{v};
  xb::Value ignored;
  // Sends the setter message "_" + member; for example LENDGAUGE becomes "_LENDGAUGE". The reply
  // is ignored.
  box.o()->send(std::string("_") + member, args, ignored);
}

void set_maintenance_end(bool v) {
  g_end_dlg_gau = v;
  publish("LENDDLGGAU", xb::Value::logical(v));
}

void set_end_gauge(bool v) {
  g_end_gauge = v;
  publish("LENDGAUGE", xb::Value::logical(v));
}

}  // namespace

xb::Value MSGMETER(const ProgressAction& action, const std::string& text, const std::string& title) {
  // Returns the action's value; MSGMETER2 runs the same box under its own resource and discards
  // it.
  return run_modal(action, text, title, "MSGMETER");
}

void MSGMETER2(const ProgressAction& action, const std::string& text, const std::string& title) {
  run_modal(action, text, title, "MSGMETER2");
}

void set_script_runner(std::function<void(const std::string&)> runner) { g_script_runner = std::move(runner); }

// False from the start of MSGMETER3 until its script finishes or FINMETER3 runs.
bool end_gauge() { return g_end_gauge; }

std::shared_ptr<TVMeter> MSGMETER3(const std::string& script) {
  set_end_gauge(false);
  if (!script.empty()) {
    kit::Dialog dlg("MSGMETER3", "Por favor espere.....");
    Body body = build_body(dlg, "Procesando.....", kit::rgb(0, 0, 128), kit::rgb(0, 255, 255), 355);
    dlg.set_closable(false);
    place_above_main_bottom(dlg, 134);
    xb::declare_public("OTEXTEXT", say_object(body.text), true);
    xb::declare_public("OMETEREXT", meter_object(body.meter), true);
    xb::declare_public("ODLGEXT", dialog_object(dlg), true);
    dlg.on_init([&] {
      if (!g_script_runner)
        xb::throw_error(xb::EG_NOFUNC, "No hay intérprete de guiones para ejecutar " + script, "MSGMETER3");
      g_script_runner(script);
      set_end_gauge(true);
      dlg.end(1);
    });
    // Clears ODLGEXT and OTEXTEXT on every exit from this branch, including an error raised from
    // the script.
    struct Release {  // the publics must not outlive the box they name
      ~Release() {
        xb::declare_public("ODLGEXT", xb::Value(), true);
        xb::declare_public("OTEXTEXT", xb::Value(), true);
      }
    } release;
    dlg.activate();
    set_end_gauge(true);
    return body.meter;
  }
  // While the shared box is open, later calls get the same meter and no new box is made.
  if (auto open = g_shared.lock(); open && open->is_open()) return g_shared_meter;
  auto box = make_box();
  box->dialog = std::make_unique<kit::Dialog>("MSGMETER3", "Por favor espere.....");
  Body body = build_body(*box->dialog, "Procesando.....", kit::rgb(0, 0, 128), kit::rgb(0, 255, 255), 355);
  box->dialog->set_closable(false);
  place_above_main_bottom(*box->dialog, 134);
  box->dialog->show();
  body.meter->Set(0);
  g_shared = box;
  g_shared_meter = body.meter;
  g_shared_text = body.text;
  xb::declare_public("ODLGEXT", box_object(box), true);
  xb::declare_public("OTEXTEXT", say_object(body.text), true);
  xb::declare_public("OMETEREXT", meter_object(body.meter), true);
  // Lets the modeless box draw before the caller goes on with its work.
  kit::process_events();
  return body.meter;
}

// With no box open, it only resets the flag, the references and the publics; a public is cleared
// only when it exists.
void FINMETER3() {
  set_end_gauge(true);
  if (auto box = g_shared.lock()) box->close();
  g_shared.reset();
  g_shared_meter.reset();
  g_shared_text.reset();
  for (const char* name : {"ODLGEXT", "OTEXTEXT", "OMETEREXT"})
    if (xb::public_exists(name)) xb::declare_public(name, xb::Value(), true);
}

void meter3_text(const std::string& text) {
  const auto box = g_shared.lock();
  // Ignored unless the shared box is open and has a label.
  if (!box || !box->is_open() || !g_shared_text) return;
  g_shared_text->set_text(text);
  kit::process_events();
}

void HACEDLGMET1() {
  // Only one maintenance box at a time: a second call while it is open does nothing.
  if (maintenance_box_open()) return;
  set_maintenance_end(false);
  auto box = make_box();
  box->dialog = std::make_unique<kit::Dialog>("HACEDLGMET1", " ");
  kit::Dialog& dlg = *box->dialog;
  dlg.default_size(500, 170);
  dlg.set_colors(kit::rgb(0, 0, 0), kFace);
  dlg.set_closable(false);
  dlg.group(1).place(6, 4, 488, 160);
  // Centred by the label itself: blanks padding it to 76 characters would
  // push a proportional font past the label's width.
  const std::string title = "Procesando Automantenimiento General. Por favor espere........";
  kit::Say head = TRSay(dlg, 2, title, false, true).center();
  head.set_font("Ms Sans Serif", 13, true);
  head.place(14, 40, 472, 24);
  // Item 3 is the status line that maintenance_box_set_message and maintenance_box_message read
  // and write.
  kit::Say line = dlg.say(3, status_text()).center();
  line.set_colors(kit::from_number(7077888), kFace);
  line.place(14, 100, 472, 22);
  place_above_main_bottom(dlg, 210);
  dlg.show();
  g_maintenance = box;
  // Scripts reach the box through OAP1:oDlgGauge; FINDLGMET1 clears it again.
  publish("ODLGGAUGE", box_object(box));
  kit::process_events();
}

void FINDLGMET1() {
  set_end_gauge(true);
  // Both end flags become true before the box is closed.
  set_maintenance_end(true);
  if (auto box = g_maintenance.lock()) box->close();
  g_maintenance.reset();
  publish("ODLGGAUGE", xb::Value());
}

bool maintenance_box_open() {
  auto box = g_maintenance.lock();
  return box && box->is_open();
}

void maintenance_box_set_message(const std::string& text) {
  if (!maintenance_box_open()) return;
  g_maintenance.lock()->dialog->item(3).set_text(text);
  kit::process_events();
}

std::string maintenance_box_message() {
  return maintenance_box_open() ? g_maintenance.lock()->dialog->item(3).text() : std::string();
}

void register_progress_functions() {
  using xb::Args;
  using xb::Value;
  xb::register_functions({
      {"MSGMETER",
       [](Args& a) {
         return MSGMETER(action_of_block(xb::arg(a, 0)), text_or(xb::arg(a, 1), "Procesando..."),
                         text_or(xb::arg(a, 2), "Por favor espere"));
       }},
      {"MSGMETER2",
       [](Args& a) {
         MSGMETER2(action_of_block(xb::arg(a, 0)), text_or(xb::arg(a, 1), "Procesando....."),
                   text_or(xb::arg(a, 2), "Por favor espere"));
         return Value();
       }},
      {"MSGMETER3", [](Args& a) { return meter_object(MSGMETER3(text_or(xb::arg(a, 0), ""))); }},
      {"FINMETER3", [](Args&) { FINMETER3(); return Value(); }},
      {"HACEDLGMET1", [](Args&) { HACEDLGMET1(); return Value(); }},
      {"FINDLGMET1", [](Args&) { FINDLGMET1(); return Value(); }},
  });
}

}  // namespace ui
