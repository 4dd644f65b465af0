// zqtool dbf info|dump|check: looks into a table and its index bags.
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "dbf/engine.h"
#include "dbf/index_bag.h"
#include "dbf/table_check.h"
#include "xbase/codepage.h"
#include "xbase/error.h"
#include "xbase/runtime.h"

namespace {

// Prints the three forms and returns 2, the exit code this command uses for wrong usage.
int usage() {
  std::cerr << "uso: zqtool dbf info ARCHIVO [--index BOLSA]...\n"
               "     zqtool dbf dump ARCHIVO [--index BOLSA --tag ETIQUETA [--cp1252]]\n"
               "     zqtool dbf check ARCHIVO [--index BOLSA]...\n";
  return 2;
}

int run(int argc, char** argv) {
  if (argc < 2) return usage();
  std::string verb = argv[0];
  std::string file = xb::utf8_to_cp1252(argv[1]);
  std::vector<std::string> bags;
  std::string tag;
  bool raw = false;
  // Options may come in any order after FILE; an unknown option, or one missing its argument, ends
  // with the usage text.
  for (int i = 2; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--index") && i + 1 < argc) bags.push_back(xb::utf8_to_cp1252(argv[++i]));
    else if (!std::strcmp(argv[i], "--tag") && i + 1 < argc) tag = xb::utf8_to_cp1252(argv[++i]);
    else if (!std::strcmp(argv[i], "--cp1252")) raw = true;
    else return usage();
  }
  // The runtime and engine are started only after the arguments parse, so a usage error needs
  // neither.
  xb::init_runtime();
  dbf::init_engine();
  try {
    if (verb == "info") {
      dbf::describe_table(file, bags, std::cout);
      return 0;
    }
    if (verb == "dump") {
      // Without --index the records are dumped directly. With bags, only the first bag is used,
      // and --tag is required.
      if (bags.empty()) {
        dbf::dump_records(file, std::cout);
      } else {
        if (tag.empty()) return usage();
        // Keys are CP1252 bytes: shown as UTF-8 unless --cp1252 asks for
        // the bytes themselves.
        std::ostringstream text;
        dbf::dump_order(file, bags.front(), tag, text);
        std::cout << (raw ? text.str() : xb::cp1252_to_utf8(text.str()));
      }
      return 0;
    }
    if (verb == "check") {
      // Each problem is printed on its own line and exits with 1; no problems prints "correcto"
      // and exits with 0.
      auto problems = dbf::check_table(file, bags);
      for (auto& p : problems) std::cout << xb::cp1252_to_utf8(p) << '\n';
      if (problems.empty()) std::cout << "correcto\n";
      return problems.empty() ? 0 : 1;
    }
  } catch (const dbf::DbfError& e) {
    std::cerr << xb::cp1252_to_utf8(e.what()) << '\n';
    return 1;
  } catch (const xb::XbError& e) {
    std::cerr << xb::cp1252_to_utf8(e.error()->description) << '\n';
    return 1;
  }
  // An unknown verb ends here, after the engine has already been started, and gets the usage text.
  return usage();
}

zqtool::CommandRegistration reg("dbf", "dbf info|dump|check ARCHIVO [--index BOLSA] [--tag ETIQUETA]", run);

}  // namespace
