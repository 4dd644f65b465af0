// Progress boxes: a text and a meter around a long process.
//
// MSGMETER and MSGMETER2 are modal: when shown they run the action, handing
// it the meter, the text label, the box and an end flag, then close; the
// user cannot close them meanwhile. MSGMETER3 opens the shared box ODLGEXT
// (text OTEXTEXT, meter OMETEREXT): modal around a script, or non-modal
// until FINMETER3. HACEDLGMET1 opens the maintenance box that shows the
// status text under a raised title until FINDLGMET1.
//
// An error raised inside the action ends the box and leaves the routine
// with it. Scripts run through the script runner the start-up installs.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "kit/dialog.h"
#include "ui/meter.h"
#include "ui/objects.h"
#include "xbase/value.h"

namespace ui {

struct ProgressBox {
  std::shared_ptr<TVMeter> meter;
  kit::Say text;
  kit::Dialog& dialog;
  bool end = false;
};

using ProgressAction = std::function<xb::Value(ProgressBox&)>;

// Returns the action's result.
xb::Value MSGMETER(const ProgressAction& action, const std::string& text = "Procesando...",
                   const std::string& title = "Por favor espere");
void MSGMETER2(const ProgressAction& action, const std::string& text = "Procesando.....",
               const std::string& title = "Por favor espere");

// The script runner (script name → runs it); installed at start-up.
void set_script_runner(std::function<void(const std::string&)> runner);

// With a script: modal, runs it, closes, and returns the meter (which then
// belongs to a closed box). Without: the box stays open until FINMETER3.
std::shared_ptr<TVMeter> MSGMETER3(const std::string& script = {});
void FINMETER3();
// The text of the shared box MSGMETER3 left open (nothing when none is).
void meter3_text(const std::string& text);
// OAP1:lEndGauge: true lets the shared box close.
bool end_gauge();

void HACEDLGMET1();
void FINDLGMET1();
bool maintenance_box_open();
// The maintenance box's message line (its third control).
void maintenance_box_set_message(const std::string& text);
std::string maintenance_box_message();

}  // namespace ui
