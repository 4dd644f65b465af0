// The counter's scanner and scale in the real program: the point of sale
// opened from the menu on a terminal whose scanner (COM1) and scale (COM2)
// are pseudo-terminals this test holds, the first ticket's header typed.
// Opening the ticket switches the scanner on; a frame of two letters and 13
// digits gives a line of the item at the terminal's price; a 7-character
// code is dropped, an unknown item empties the field and the next frame,
// split over two ticks, is read whole; 6 bytes without their CR give
// nothing; with the clock moved the idle seconds show and then the scanner
// goes off and "Incluír" takes the focus; F12 puts the scale's weight into
// the quantity, and a silent scale gives nothing after its tries.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/pos_steps.h"
#include "app/zq_run.h"
#include "pty_device.h"
#include "scale_stub.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

// Warehouse 01 (D001 has 4 there), the prices of list A (D001 at 500, VAT
// class A at 0 %), prices without VAT; the scanner and the scale present.
constexpr const char* kEntryScript =
    "LPARMBDPOS := \"01\"\r\n"
    "LPARMPRBSP := \"A\"\r\n"
    "LPARMTPIVP := \"1\"\r\n"
    "LPARMLIMLB := 1\r\n"
    "LPARMPTOLB := \"COM1\"\r\n"
    "LPARMLIMBZ := 1\r\n"
    "LPARMPTOBZ := \"COM2\"\r\n"
    "LPARMACBTP := .T.\r\n";

// D001's barcode as the scanner sends it.
constexpr const char* kD001Frame = "AB7701234000035\r";

bool wait_for_file(const std::string& file) {
  return testsupport::wait_for([&] { return std::filesystem::exists(file); }, 60);
}

void touch(const std::string& file) { std::ofstream(file).put('x'); }

TEST(PosDevicesScenario, ScannerFramesIdleRulesAndTheScaleOnATicket) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  testsupport::PtyDevice scanner, scale;
  ASSERT_FALSE(scanner.path().empty()) << "no pseudo-terminal on this machine";
  ASSERT_FALSE(scale.path().empty()) << "no pseudo-terminal on this machine";
  ProgramCopy folder;
  folder.write("Puertos.map", "COM1 = device " + scanner.path() + "\nCOM2 = device " + scale.path() + "\n");
  folder.write("CierPto1.ZQ", kEntryScript);
  auto sign = [&](const char* name) { return folder.file(name).string(); };

  std::string steps = app_test::kCreateAdmin + app_test::kEnterPrueba + app_test::kPosOption +
                      "window DLG_POS\n"
                      "  see \"P0000001\"\n" +
                      app_test::kFirstTicketHeader +
                      "  expect-focus 113\n"
                      // A whole frame: a line of D001, quantity 1, at 500.
                      "  touch \"" + sign("listo1") + "\"\n"
                      "  wait-file \"" + sign("hecho1") + "\"\n"
                      "  see \"# Items: 1\"\n"
                      "  see \"500.00\"\n"
                      "  expect-focus 113\n"
                      // A 7-character code, an unknown item, then D001 in
                      // two pieces: one more line.
                      "  touch \"" + sign("listo2") + "\"\n"
                      "  wait-file \"" + sign("hecho2") + "\"\n"
                      "  see \"# Items: 2\"\n"
                      "  see \"1,000.00\"\n"
                      "  check-layout\n" +
                      app_test::png_step("pos_png", "DLG_POS_lector.png") +
                      // Six bytes without CR: nothing.
                      "  touch \"" + sign("listo3") + "\"\n"
                      "  wait-file \"" + sign("hecho3") + "\"\n"
                      "  see \"# Items: 2\"\n"
                      // A minute idle, then three.
                      "  clock 61\n"
                      "  see-status \"Inactivo por:\"\n"
                      "  clock 120\n"
                      "  see-status \"Seleccione su opción\"\n"
                      "  expect-focus 222\n"
                      // The cashier takes over; F11 so the quantity is
                      // typed, the item scanned, then weighed.
                      "  press \"Incluír\"\n"
                      "  focus 113\n"
                      "  keys \"{F11}\"\n"
                      "  touch \"" + sign("listo4") + "\"\n"
                      "  wait-file \"" + sign("hecho4") + "\"\n"
                      "  expect-focus 116\n"
                      "  keys \"{F12}\"\n"
                      "  wait-file \"" + sign("pesado") + "\"\n"
                      "  see \"0.50\"\n"
                      // A scale that no longer answers: the weight stays.
                      "  keys \"{F12}\"\n"
                      "  see-status \"Esperando respuesta de la balanza\"\n"
                      "  wait-file \"" + sign("callada") + "\"\n"
                      "  see \"0.50\"\n"
                      "  keys \"{Enter}\"\n"
                      "  see \"# Items: 3\"\n"
                      "  see \"1,250.00\"\n";
  // The ticket emptied again (no supervisor control in the sample
  // folder), and left.
  for (int i = 0; i < 3; ++i) steps += "  press \"Eliminar\"\n";
  steps += "  see \"# Items: 0\"\n"
           "  keys \"{Esc}\"\n"
           "  keys \"{Esc}\"\n"
;
  for (int i = 0; i < 3; ++i)
    steps += "window ALERT\n"
             "  see \"Desea borrar registro ?\"\n"
             "  press \"Si\"\n";
  steps += app_test::kAnswerClosingQuestion;
  const pid_t pid = app_test::start_zq(folder, {u8(steps), {app_test::kTerminalArg}, false, false, {"ZQ_SCENARIO_BUDGET=120"}}, "lector");

  // Feeds the scanner's bytes and waits until the program took them.
  auto feed = [&](const std::string& bytes) {
    EXPECT_TRUE(scanner.send(bytes));
    EXPECT_TRUE(testsupport::wait_for([&] { return scanner.waiting() == 0; }, 5)) << bytes;
  };
  auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  std::string before_idle;
  std::string after_idle;
  int enquiries = -1;
  if (wait_for_file(sign("listo1"))) {
    feed(kD001Frame);
    pause(800);
    touch(sign("hecho1"));
  }
  if (wait_for_file(sign("listo2"))) {
    feed("AB1234567\r");
    pause(400);
    feed("AB1111111111111\r");
    pause(400);
    feed("AB770123");
    pause(500);  // two ticks read the first piece
    feed("4000035\r");
    pause(800);
    touch(sign("hecho2"));
  }
  if (wait_for_file(sign("listo3"))) {
    feed("AB1234");
    pause(800);
    before_idle = scanner.received(64, 0);
    touch(sign("hecho3"));
  }
  if (wait_for_file(sign("listo4"))) {
    feed(kD001Frame);
    pause(800);
    testsupport::ScaleStub stub(scale, {"0.500\r"});
    touch(sign("hecho4"));
    if (testsupport::wait_for([&] { return stub.enquiries() >= 1; }, 30)) {
      pause(500);
      touch(sign("pesado"));
    }
    // The second F12 asks again every 50 of its 500 tries.
    if (testsupport::wait_for([&] { return stub.enquiries() >= 11; }, 30)) {
      pause(1000);
      touch(sign("callada"));
    }
    enquiries = stub.enquiries();
  }
  int status = 0;
  waitpid(pid, &status, 0);
  after_idle = scanner.received(64, 0);
  const app_test::RunResult r = app_test::collect_zq(folder, "lector", status);
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // On while it read (opening, the cashier, each line), never off.
  EXPECT_FALSE(before_idle.empty());
  EXPECT_EQ(before_idle.find_first_not_of('E'), std::string::npos) << before_idle;
  // Off after three idle minutes, on again with "Incluír", off at the end.
  ASSERT_FALSE(after_idle.empty());
  EXPECT_EQ(after_idle.front(), 'D') << after_idle;
  EXPECT_NE(after_idle.find('E'), std::string::npos) << after_idle;
  EXPECT_EQ(after_idle.back(), 'D') << after_idle;
  EXPECT_EQ(enquiries, 11);
}

}  // namespace
