// PDF files of spool reports read back by an independent reader (pdfinfo and
// pdftotext of poppler-utils): pages, paper size and orientation, and text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "reports/viewer/spool_pages.h"
#include "reports/viewer/spool_printing.h"
#include "viewer_folder.h"
#include "xbase/codepage.h"

namespace {

using viewertest::ViewerTest;

std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// The value of a "Name:   value" line of pdfinfo.
std::string field(const std::string& info, const std::string& name) {
  const size_t at = info.find("\n" + name);
  if (at == std::string::npos) return {};
  const size_t from = info.find_first_not_of(' ', at + 1 + name.size());
  return info.substr(from, info.find('\n', from) - from);
}

bool have_poppler() { return run("command -v pdfinfo && command -v pdftotext").find("pdftotext") != std::string::npos; }

TEST_F(ViewerTest, PdfPagesSizeAndTextAsAnotherReaderSeesThem) {
  if (!have_poppler()) GTEST_SKIP() << "pdfinfo/pdftotext (poppler-utils) are not installed: the PDF is not read back";
  struct Case {
    int width;
    int lines;
    const char* size;
  } cases[] = {{170, 62, "1008 x 612 pts"}, {160, 60, "612 x 792 pts"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    // Two pages' worth and a final form feed that makes no third page.
    std::string text;
    for (int i = 1; i <= 2 * c.lines; ++i) {
      std::string line = "\x1BM\x0F" "Cuenta " + std::to_string(100000 + i) + " Saldo año " + std::to_string(i);
      line += std::string(static_cast<size_t>(c.width - 10) - (line.size() - 3), '.') + "FIN" + std::to_string(1000 + i);
      text += line + "\r\n";
    }
    text += "\f";
    spool("ancho.txt", text);
    const std::string pdf = file("ancho.pdf");
    ASSERT_EQ(viewer::write_spool_pdf("ancho.txt", viewer::layout_for_width(c.width), pdf), "");
    const std::string info = run("pdfinfo '" + pdf + "'");
    EXPECT_EQ(field(info, "Pages:"), "2") << info;
    EXPECT_EQ(field(info, "Page size:").rfind(c.size, 0), 0u) << info;
    const std::string page2 = run("pdftotext -f 2 -l 2 -layout '" + pdf + "' -");
    // A whole line reads back on one line: its start and its end.
    EXPECT_NE(page2.find(xb::cp1252_to_utf8("Cuenta " + std::to_string(100000 + c.lines + 1) + " Saldo año")),
              std::string::npos)
        << page2;
    EXPECT_NE(page2.find("FIN" + std::to_string(1000 + 2 * c.lines)), std::string::npos) << page2;
    EXPECT_EQ(page2.find("FIN" + std::to_string(1000 + c.lines) + "\n"), std::string::npos) << "a first-page line on page 2";
  }
}

TEST_F(ViewerTest, ALedgerWideReportWithoutCompressedCodeReadsWholeInThePdf) {
  if (!have_poppler()) GTEST_SKIP() << "pdfinfo/pdftotext (poppler-utils) are not installed: the PDF is not read back";
  // A trial balance line of 141 columns in pica, as the spool holds it when
  // the printer set-up has no compressed-print code: its last amount lies
  // past column 130.
  std::string line = "1.1.05.05            CAJA GENERAL";
  line += std::string(53 - line.size(), ' ');
  for (const char* amount : {"1,000.00", "2,000.00", "1,500.50", "1,499.50"})
    line += std::string(22 - std::string(amount).size(), ' ') + amount;
  ASSERT_EQ(line.size(), 141u);
  spool("balance.txt", line + "\r\n" + std::string(136, '-') + "FINAL\r\n");
  const std::string pdf = file("balance.pdf");
  ASSERT_EQ(viewer::write_spool_pdf("balance.txt", viewer::layout_for_width(141), pdf), "");
  const std::string text = run("pdftotext -layout '" + pdf + "' -");
  EXPECT_NE(text.find("CAJA GENERAL"), std::string::npos) << text;
  EXPECT_NE(text.find("1,499.50"), std::string::npos) << text;
  EXPECT_NE(text.find("-FINAL"), std::string::npos) << text;
}

}  // namespace
