/*
 * Checks the path routines: turning DOS-style names into slash-separated ones, mapping drive
 * letters to roots, resolving names against real folders without regard to case, matching DOS
 * wildcards, listing, searching the default folder and PATH, and confining names to a folder. The
 * tests that touch the disk build their files in a fresh TempDir. Drive roots and settings are
 * shared state, so the tests that change them put them back at the end.
 */
#include "xbase/paths.h"

#include <gtest/gtest.h>

#include "xbase/error.h"
#include "xbase/settings.h"
#include "xbase/sys_test_dir.h"

namespace {

using xbtest::TempDir;

// Backslashes become slashes, and repeated separators collapse into one. Trailing dots, blanks and
// separators are dropped, even at the end of an inner component. An unmapped drive letter is
// removed, leaving the rest of the path.
TEST(Paths, NormalizesDosNames) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"PRUEBA\\zqctl.org", "PRUEBA/zqctl.org"},
      {"a\\\\b//c\\", "a/b/c"},
      {"NOMBRE.", "NOMBRE"},
      {"DATOS.\\X.DBF", "DATOS/X.DBF"},
      {"SACLAVES.ORG   ", "SACLAVES.ORG"},
      {"..\\x", "../x"},
      {".\\x", "./x"},
      {"\\ZQ\\X", "/ZQ/X"},
      {"C:\\ZQ\\X", "/ZQ/X"},
      {"c:X.TXT", "X.TXT"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(xb::normalize_path(c.in), c.out) << c.in;
}

// The drive letter matches in either case: it is set as 'd' and cleared as 'D'. With an empty root
// the drive is simply dropped, giving "/EMP01".
TEST(Paths, DriveLetterMapsToItsRoot) {
  xb::set_drive_root('d', "/srv/datos");
  EXPECT_EQ(xb::normalize_path("D:\\EMP01\\X.DBF"), "/srv/datos/EMP01/X.DBF");
  EXPECT_EQ(xb::normalize_path("d:EMP01"), "/srv/datos/EMP01");
  xb::set_drive_root('D', "");
  EXPECT_EQ(xb::normalize_path("D:\\EMP01"), "/EMP01");
}

// Each component is matched against the entries that exist, ignoring case. Backslash separators
// and a trailing dot are accepted too.
TEST(Paths, ResolvesWithoutRegardToCaseBothWays) {
  TempDir t;
  t.put_file("SACLAVES.ORG");
  t.put_file("prueba/ZQCTL.ORG");
  t.put_file("Datos/cuentas.dbf");
  EXPECT_EQ(xb::resolve_path(t / "Saclaves.Org"), t / "SACLAVES.ORG");
  EXPECT_EQ(xb::resolve_path(t.path() + "\\PRUEBA\\zqctl.org"), t / "prueba/ZQCTL.ORG");
  EXPECT_EQ(xb::resolve_path(t / "DATOS\\CUENTAS.DBF"), t / "Datos/cuentas.dbf");
  EXPECT_EQ(xb::resolve_path(t / "saclaves.org."), t / "SACLAVES.ORG");
  // What does not exist keeps the case written, below the resolved part.
  EXPECT_EQ(xb::resolve_path(t / "PRUEBA\\Nuevo.txt"), t / "prueba/Nuevo.txt");
  // Once a component is missing, it and everything after it are kept as written.
  EXPECT_EQ(xb::resolve_path(t / "NoHay\\Prueba"), t / "NoHay/Prueba");
}

TEST(Paths, ExactNameWinsOverOtherCase) {
  TempDir t;
  t.put_file("a.txt", "lower");
  t.put_file("A.TXT", "upper");
  EXPECT_EQ(xb::resolve_path(t / "A.TXT"), t / "A.TXT");
  EXPECT_EQ(xb::resolve_path(t / "a.txt"), t / "a.txt");
  // With no exact match, the candidate first in byte order wins. Upper-case letters sort before
  // lower-case ones, so "A.TXT" is chosen over "a.txt".
  EXPECT_EQ(xb::resolve_path(t / "A.txt"), t / "A.TXT");  // the first in byte order
}

TEST(Paths, DosWildcards) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "LEEME", true},       {"*.DBF", "cuentas.dbf", true}, {"*.DBF", "cuentas.cdx", false},
      {"CU?NTAS.*", "CUENTAS.DBF", true}, {"?.TXT", "AB.TXT", false},  {"AI??????.txt", "AI000123.TXT", true},
      {"*.", "LEEME", true},        {"*.", "LEEME.TXT", false},     {"A*B*C", "AxxBxxC", true},
      {"A*B*C", "AxxBxxCx", false}, {"*", "", true},                {"ñ*", "Ñandu", true},
  };
  // Matching ignores case, including ñ against Ñ. "?" stands for exactly one character. "*.*"
  // matches a name without a dot, "*." matches only names without an extension, and "*" matches
  // the empty name.
  for (const Case& c : cases) EXPECT_EQ(xb::wildcard_match(c.mask, c.name), c.match) << c.mask << " " << c.name;
}

TEST(Paths, ListsMatchingEntriesOfAResolvedFolder) {
  TempDir t;
  t.put_file("Datos/CUENTAS.DBF");
  t.put_file("Datos/fuente.dbf");
  t.put_file("Datos/fuente.dbt");
  t.put_file("Datos/sub/x.dbf");
  // The folder is resolved ignoring case, and the mask is applied ignoring case. Only direct
  // entries are listed, so sub/x.dbf is left out.
  auto rows = xb::list_matching(t / "DATOS\\*.dbf");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, "CUENTAS.DBF");
  EXPECT_EQ(rows[1].path, t / "Datos/fuente.dbf");
  auto all = xb::list_matching(t / "datos\\*.*");
  // "*.*" also lists the folder sub, and it comes last here.
  ASSERT_EQ(all.size(), 4u);
  EXPECT_TRUE(all[3].is_dir);
  EXPECT_EQ(xb::list_matching(t / "DATOS\\FUENTE.DBT").size(), 1u);
  EXPECT_TRUE(xb::list_matching(t / "DATOS\\*.cdx").empty());
}

TEST(Paths, FindFileSearchesDefaultThenPath) {
  TempDir t;
  t.put_file("emp/QLVPARAM.MEM");
  t.put_file("prog/IVA.MEM");
  // Settings are global, so they are copied here and put back at the end.
  xb::Settings saved = xb::settings();
  xb::settings().default_path = t / "EMP";
  // The entries of path are separated by ';'. The missing folder "nada" is skipped, and the
  // backslashed entry still resolves.
  xb::settings().path = t / "nada;" + t.path() + "\\PROG";
  EXPECT_EQ(xb::find_file("qlvparam.mem"), t / "emp/QLVPARAM.MEM");
  EXPECT_EQ(xb::find_file("iva.mem"), t / "prog/IVA.MEM");
  EXPECT_FALSE(xb::find_file("otro.mem"));
  EXPECT_FALSE(xb::find_file("/iva.mem"));  // absolute names only as given
  xb::settings() = saved;
}

TEST(Paths, ConfineNameKeepsNamesInsideTheFolder) {
  TempDir t;
  t.put_file("ZQCTL.ORG");
  // The name is resolved against the folder's real entries, and a trailing blank is dropped, as in
  // "nuevo.txt ".
  EXPECT_EQ(xb::confine_name(t.path(), "zqctl.org"), t / "ZQCTL.ORG");
  EXPECT_EQ(xb::confine_name(t.path(), "nuevo.txt"), t / "nuevo.txt");
  EXPECT_EQ(xb::confine_name(t.path(), "nuevo.txt "), t / "nuevo.txt");
  const std::string bad[] = {"../x", "a/b", "C:x", "\\x", "..", ".", "...", "", "   ", "a\\b",
                             std::string("x\0y", 3), "x:y"};
  // Each refused name fails both checks: is_plain_file_name gives false, and confine_name throws
  // XbError with EG_ARG and that description.
  for (const std::string& name : bad) {
    EXPECT_FALSE(xb::is_plain_file_name(name)) << name;
    try {
      xb::confine_name(t.path(), name);
      ADD_FAILURE() << "accepted " << name;
    } catch (const xb::XbError& e) {
      EXPECT_EQ(e.error()->gen_code, xb::EG_ARG);
      EXPECT_NE(e.error()->description.find("Nombre de archivo no permitido"), std::string::npos);
    }
  }
}

}  // namespace
