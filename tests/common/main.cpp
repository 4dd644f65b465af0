// The shared helpers' tests run on Qt's offscreen platform, with every
// routine registered by name as the program registers them.
//
// Started as `test_common --take-numbers FOLDER KIND COUNT`, the program is
// instead a second terminal for the counters test: in FOLDER (a program
// folder) it takes COUNT numbers of document KIND and prints each one on a
// line of its own. Ready, it creates FOLDER/ready.<pid> and waits for
// FOLDER/go, so that both terminals start numbering together.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "counters/doc_counters.h"
#include "program_layers.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

int take_numbers(const char* folder, int kind, int count) {
  if (::chdir(folder) != 0) return 2;
  std::FILE* ready = std::fopen(("ready." + std::to_string(::getpid())).c_str(), "w");
  if (ready) std::fclose(ready);
  while (::access("go", F_OK) != 0) ::usleep(1000);
  xb::declare_public("G_CAMINO", xb::Value::str("PRUEBA\\"), true);
  // Never ask: another terminal only ever holds the counter for a moment.
  xb::call_function("WAITRED", {xb::Value::integer(600)});
  for (int i = 0; i < count; ++i) {
    if (!common::ACTUALDOC(kind)) return 1;
    std::printf("%s\n", xb::get_var("XNUMERO").s().c_str());
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  testsupport::start_helper_layers();
  if (argc == 5 && std::strcmp(argv[1], "--take-numbers") == 0)
    return take_numbers(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
