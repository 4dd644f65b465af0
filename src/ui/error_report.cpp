#include "ui/error_report.h"

#include <sys/resource.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "dbf/workareas.h"
#include "xbase/dates.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"
#include "xbase/transform.h"

namespace ui {

namespace {

using xb::Value;

constexpr int kMaxLevels = 72;  // the routines a report lists, innermost first
constexpr const char* kMask = "********";
const char* const kSecretMarks[] = {"CLAVE", "PASS", "PSW", "PWD"};
// Members of the user container that hold a password.
const char* const kUserSecretMembers[] = {"XG_CLAVE"};

std::string pad3(long long n) { return xb::padl_text(std::to_string(n), 3); }
std::string pad4(long long n) { return xb::padl_text(std::to_string(n), 4); }

bool names_a_secret(const std::string& text) {
  const std::string upper = xb::upper_text(text);
  return std::any_of(std::begin(kSecretMarks), std::end(kSecretMarks),
                     [&](const char* m) { return upper.find(m) != std::string::npos; });
}

bool word_char(char c) {
  return xb::cp1252_is_alpha(c) || (c >= '0' && c <= '9') || c == '_';
}

// Runs a visitor over the parts of an expression line: the code outside
// quotes and each quoted text (without its quotes), in order.
template <typename Code, typename Quoted>
void split_quotes(const std::string& line, Code&& code, Quoted&& quoted) {
  std::string cur;
  char quote = 0;
  for (char c : line) {
    if (quote) {
      if (c == quote) {
        quoted(cur, quote, true);
        cur.clear();
        quote = 0;
      } else {
        cur += c;
      }
    } else if (c == '"' || c == '\'') {
      code(cur);
      cur.clear();
      quote = c;
    } else {
      cur += c;
    }
  }
  if (quote) quoted(cur, quote, false);
  else code(cur);
}

// A line that works with a secret variable (`cClave := "..."`, a
// comparison, a call that passes it): its quoted texts may be the secret.
// A secret's name inside quotes (a field called CLAVE in a column list)
// is not such a use.
bool uses_a_secret(const std::string& line) {
  bool found = false;
  split_quotes(
      line,
      [&](const std::string& code) {
        for (size_t i = 0; i < code.size() && !found;) {
          if (!word_char(code[i])) {
            ++i;
            continue;
          }
          size_t j = i;
          while (j < code.size() && word_char(code[j])) ++j;
          found = names_a_secret(code.substr(i, j - i));
          i = j;
        }
      },
      [](const std::string&, char, bool) {});
  return found;
}

// The texts in quotes of an expression line.
std::vector<std::string> quoted_texts(const std::string& line) {
  std::vector<std::string> out;
  split_quotes(line, [](const std::string&) {}, [&](const std::string& q, char, bool) { out.push_back(q); });
  return out;
}

// Texts that must never reach the log: the values of the secret variables,
// and the quoted texts of a running script line that uses a secret (the
// line may be about to store them: `cClave := "..."`).
std::vector<std::string> secret_values() {
  std::vector<std::string> out;
  auto keep_text = [&](const std::string& s) {
    if (!xb::alltrim_text(s).empty()) out.push_back(xb::alltrim_text(s));
  };
  auto keep = [&](const Value& v) {
    if (v.is_str()) keep_text(v.s());
  };
  if (const Value line = xb::get_var("G_REP"); line.is_str() && uses_a_secret(line.s()))
    for (const std::string& q : quoted_texts(line.s())) keep_text(q);
  for (const std::string& name : xb::visible_var_names())
    if (is_secret_name(name)) keep(xb::get_var(name));
  const Value users = xb::get_var("OPSWUS");
  if (users.is_object() && users.o()) {
    for (const char* member : kUserSecretMembers) {
      xb::Args none;
      Value v;
      try {
        if (users.o()->send(member, none, v)) keep(v);
      } catch (const xb::XbError&) {
        // A container without the member holds no password.
      }
    }
  }
  // Longer values first, so a value containing another is masked whole.
  std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  return out;
}

// Where `what` stands in `text` from `from` on as a value of its own, not
// as letters of a longer word: "D" in "EDITORVSDIR" is no occurrence, in
// "clave D usada" it is.
size_t find_whole(const std::string& text, const std::string& what, size_t from) {
  for (size_t p = text.find(what, from); p != std::string::npos; p = text.find(what, p + 1)) {
    const size_t end = p + what.size();
    const bool open_before = p == 0 || !word_char(text[p - 1]) || !word_char(what.front());
    const bool open_after = end == text.size() || !word_char(text[end]) || !word_char(what.back());
    if (open_before && open_after) return p;
  }
  return std::string::npos;
}

// Prose (an error name, a description, code outside quotes): each secret
// standing as a word of its own becomes the mask; the rest is untouched.
std::string masked(const std::string& text, const std::vector<std::string>& secrets) {
  std::string out = text;
  for (const std::string& s : secrets) {
    if (s.empty()) continue;
    for (size_t p = find_whole(out, s, 0); p != std::string::npos; p = find_whole(out, s, p + std::strlen(kMask)))
      out.replace(p, s.size(), kMask);
  }
  return out;
}

bool holds_secret(const std::string& text, const std::vector<std::string>& secrets, bool as_word) {
  return std::any_of(secrets.begin(), secrets.end(), [&](const std::string& s) {
    return !s.empty() && (as_word ? find_whole(text, s, 0) : text.find(s)) != std::string::npos;
  });
}

// A value the failing operation was given: masked whole when a secret is
// in it anywhere (a password glued to other text is still a password).
std::string masked_value(const std::string& value, const std::vector<std::string>& secrets) {
  return holds_secret(value, secrets, false) ? std::string(kMask) : value;
}

// A script line: the code keeps its letters (only a secret standing as a
// word of its own goes); a quoted text holding a secret, or any quoted text
// of a line that uses a secret variable, is masked whole.
std::string masked_line(const std::string& line, const std::vector<std::string>& secrets) {
  const bool sensitive = uses_a_secret(line);
  std::string result;
  split_quotes(
      line, [&](const std::string& code) { result += masked(code, secrets); },
      [&](const std::string& q, char quote, bool closed) {
        result += quote;
        result += sensitive || holds_secret(q, secrets, true) ? std::string(kMask) : q;
        if (closed) result += quote;
      });
  return result;
}

std::string plain_text(const Value& v) {
  switch (v.type()) {
    case xb::Type::Char:
    case xb::Type::Memo: return v.s();
    case xb::Type::Num: return xb::alltrim_text(xb::transform_value(v, ""));
    case xb::Type::Date: return xb::day_to_text(v.d());
    case xb::Type::Logical: return v.l() ? ".T." : ".F.";
    case xb::Type::Nil: return "NIL";
    case xb::Type::Array: return "{...}";
    case xb::Type::Block: return v.b() ? v.b()->text() : std::string();
    case xb::Type::Object: return v.o() ? v.o()->class_name() : std::string();
  }
  return {};
}

// A value as the variables section shows it.
std::string report_value(const Value& v, const std::vector<std::string>& secrets) {
  if (v.is_str()) return "\"" + masked_line(v.s(), secrets) + "\"";
  if (v.is_object()) return "Class: " + (v.o() ? v.o()->class_name() : std::string());
  if (v.is_array()) return "Len: " + pad4(static_cast<long long>(v.a()->items.size()));
  return masked(plain_text(v), secrets);
}

class Text {
 public:
  void line(const std::string& s = {}) { out_ += s + "\r\n"; }
  void heading(const std::string& s) {
    line(s);
    line(std::string(s.size(), '='));
  }
  const std::string& str() const { return out_; }

 private:
  std::string out_;
};

std::string now_date() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return xb::day_to_text(xb::ymd_to_day(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday));
}

// A "Key:  value kB" figure of /proc/self/status or /proc/meminfo, in kB.
long long proc_figure(const char* file, const std::string& key) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, key.size() + 1, key + ":") == 0) {
      std::istringstream rest(line.substr(key.size() + 1));
      long long v = 0;
      rest >> v;
      return v;
    }
  }
  return 0;
}

std::string cpu_type() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("model name", 0) == 0) {
      size_t p = line.find(':');
      if (p != std::string::npos) return xb::alltrim_text(line.substr(p + 1));
    }
  utsname u{};
  return uname(&u) == 0 ? std::string(u.machine) : std::string("???");
}

std::string program_path() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

void section_application(Text& t, const xb::Error& e, const std::string& name,
                         const std::vector<std::string>& secrets) {
  t.heading("Aplicación:");
  const std::string exe = program_path();
  std::error_code ec;
  auto size = exe.empty() ? 0 : std::filesystem::file_size(exe, ec);
  if (ec) size = 0;
  rlimit rl{};
  long long handles = getrlimit(RLIMIT_NOFILE, &rl) == 0 ? static_cast<long long>(rl.rlim_cur) : 0;
  t.line("   Path y nombre: " + exe);
  t.line("   Tam.: " + xb::transform_value(Value::num(static_cast<double>(size)), "9,999,999") + " bytes");
  t.line("   Máximo de ficheros abiertos: " + pad3(handles));
  t.line("   Error ocurrido el día: " + now_date() + ", a la hora: " + xb::time_text());
  t.line("   Nombre del error: " + name);
  if (!e.args.empty()) {
    t.line("   Args:");
    for (size_t i = 0; i < e.args.size(); ++i)
      t.line("     [" + pad4(static_cast<long long>(i + 1)) + "] = " + e.args[i].type_letter() + "   " +
             masked_value(plain_text(e.args[i]), secrets));
  }
  t.line();
}

std::vector<std::string> call_lines(const std::vector<std::string>& secrets) {
  std::vector<std::string> out;
  const int depth = std::min(xb::call_depth(), kMaxLevels);
  for (int level = 0; level < depth; ++level) {
    const std::string name = xb::proc_name(level);
    if (name.empty()) continue;
    std::string line = "   Llamado por " + name + "(" + std::to_string(xb::proc_line(level)) + ")";
    if (name == "EJECUTAR") {
      Value number;
      const Value holder = xb::get_var("OAPEJEC");
      if (holder.is_object() && holder.o()) {
        xb::Args none;
        try {
          holder.o()->send("NLINEJEC", none, number);
        } catch (const xb::XbError&) {
          number = Value();
        }
      }
      line += "  : " + masked_line(plain_text(xb::get_var("G_REP")), secrets) + " - Lin.: " +
              xb::alltrim_text(plain_text(number));
    }
    out.push_back(line);
  }
  return out;
}

void section_system(Text& t) {
  t.heading("Sistema");
  const long long avail = proc_figure("/proc/meminfo", "MemAvailable");
  const long long total = proc_figure("/proc/meminfo", "MemTotal");
  const long long figure = avail + 768;
  const long long free_pct = total > 0 ? avail * 100 / total : 0;
  utsname u{};
  int major = 0, minor = 0;
  if (uname(&u) == 0) std::sscanf(u.release, "%d.%d", &major, &minor);
  char version[32];
  std::snprintf(version, sizeof version, "%02d.%02d, %02d.%02d", major % 100, minor % 100, 0, 0);
  t.line("   CPU tipo: " + cpu_type());
  t.line("   Memoria: " + std::to_string(figure) + " (" + std::to_string(figure / 1024) + " megas)");
  t.line("   Recursos libres .....: % " + std::to_string(free_pct));
  t.line("        GDI  recursos ..: % 0");
  t.line("        Usuarios recurs.: % 0");
  t.line(std::string("   Version de Windows y MS-Dos: ") + version);
  std::string self = std::filesystem::path(program_path()).filename().string();
  t.line("   Total de aplicaciones WIN ejecutandose: " + pad3(1));
  t.line("    " + pad3(1) + " " + self);
  t.line();
}

void section_variables(Text& t, const std::vector<std::string>& secrets) {
  t.heading("Variables en uso");
  t.line("   Programa      Tipo   Valor");
  t.line("   " + std::string(60, '='));
  const int depth = std::min(xb::call_depth(), kMaxLevels);
  for (int level = 0; level < depth; ++level)
    if (std::string name = xb::proc_name(level); !name.empty()) t.line("   " + name);
  for (const std::string& name : xb::visible_var_names()) {
    const Value v = xb::get_var(name);
    const std::string shown = is_secret_name(name) ? std::string(kMask) : report_value(v, secrets);
    t.line("     Var   " + xb::padr_text(name, 10) + ":    " + v.type_letter() + "    " + shown);
  }
  t.line();
}

void section_tables(Text& t) {
  t.heading("Linked RDDs");
  t.line("   DBFCDX");
  t.line();
  t.heading("Ficheros en uso");
  dbf::WorkAreas& w = dbf::workareas();
  for (int n : w.used_areas()) {
    if (n > 255) break;
    dbf::WorkArea* a = w.area(n);
    if (!a) continue;
    const std::string head = pad3(n) + ": " + (n == w.selected() ? "=> " : "   ") + xb::padr_text(a->alias(), 15) +
                             std::string(20, ' ') + "RddName: DBFCDX";
    t.line(head);
    t.line(std::string(head.size(), '='));
    t.line("     RecNo    RecCount    BOF   EOF");
    t.line("     " + xb::transform_value(Value::num(a->recno()), "99999") + "    " +
           xb::transform_value(Value::num(a->record_count()), "99999") + "      " + (a->bof() ? ".T." : ".F.") +
           "   " + (a->eof() ? ".T." : ".F."));
    t.line("     Indices in uso" + std::string(23, ' ') + "TagName");
    t.line("     " + std::string(45, '-'));
    for (int o = 1; o <= std::min(a->order_count(), 15); ++o) {
      dbf::Tag* tag = a->order_tag(o);
      if (!tag || tag->info().key_expr.empty()) continue;
      t.line(std::string(8, ' ') + (o == a->order() ? "=> " : "   ") + xb::padr_text(tag->info().key_expr, 35) +
             tag->info().name);
    }
    t.line("     Relaciones en uso");
    int r = 0;
    for (const dbf::Relation& rel : a->relations()) {
      if (++r > 8) break;
      dbf::WorkArea* child = w.area(rel.child);
      t.line(std::string(8, ' ') + std::to_string(r) + ": TO " + rel.text + " INTO " +
             (child ? child->alias() : std::string()));
    }
  }
  t.line();
}

void section_classes(Text& t) {
  t.heading("Clases en uso:");
  std::set<std::string> classes;
  for (const std::string& name : xb::visible_var_names()) {
    const Value v = xb::get_var(name);
    if (v.is_object() && v.o()) classes.insert(v.o()->class_name());
  }
  int n = 0;
  for (const std::string& c : classes) t.line("   " + pad3(++n) + " " + c);
  t.line();
}

void section_memory(Text& t) {
  t.heading("Análisis de Memoria");
  const long long data = proc_figure("/proc/self/status", "VmData");
  const long long stack = proc_figure("/proc/self/status", "VmStk");
  const long long exe = proc_figure("/proc/self/status", "VmExe");
  t.line("   Memoria estática:");
  t.line("      Segmento de datos: " + std::to_string(data) + "k");
  t.line("      Tamaño inicial:       " + std::to_string(exe * 1024) + " (símbolos: " + std::to_string(exe * 1024) +
         ", pila: " + std::to_string(stack * 1024) + ", montón: " + std::to_string(data * 1024) + ")");
  t.line("      Pila: " + std::to_string(stack * 1024) + " bytes");
  t.line("      Variables estáticas: 0 (0 bytes)");
  t.line("   Memoria dinámica consumida:");
  t.line("      Valor actual  : " + std::to_string(proc_figure("/proc/self/status", "VmRSS") * 1024) + " bytes");
  t.line("      Valor más alto: " + std::to_string(proc_figure("/proc/self/status", "VmHWM") * 1024) + " bytes");
}

}  // namespace

bool is_secret_name(const std::string& name) { return names_a_secret(name); }

std::string mask_secrets(const std::string& text) { return masked(text, secret_values()); }

std::string error_name(const xb::Error& e) {
  std::string out;
  if (static_cast<int>(e.severity) > 1)
    out = "Error ";
  else if (e.os_code != 0)
    out = "(DOS Error " + std::to_string(e.os_code) + ") ";
  else
    out = "Atención ";
  out += e.sub_system.empty() ? std::string("???") : e.sub_system;
  out += e.sub_code != 0 ? "/" + std::to_string(e.sub_code) : std::string("/???");
  if (!e.description.empty()) out += "  " + e.description;
  if (!e.filename.empty())
    out += ": " + e.filename;
  else if (!e.operation.empty())
    out += ": " + e.operation;
  return out;
}

std::string user_error_text(const xb::Error& e) {
  std::string out = xb::alltrim_text(e.description);
  if (out.empty()) out = "Ocurrió un error que el programa no esperaba";
  // Engine texts usually name their file already, maybe with the other
  // slash.
  const std::string& about = !e.filename.empty() ? e.filename : e.operation;
  auto slashes = [](std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return xb::upper_text(s);
  };
  if (!about.empty() && slashes(out).find(slashes(about)) == std::string::npos) out += ": " + about;
  return out;
}

ErrorReport build_error_report(const xb::Error& e, bool with_details) {
  const std::vector<std::string> secrets = secret_values();
  ErrorReport r;
  r.name = masked(error_name(e), secrets);
  r.shown = masked(user_error_text(e), secrets);
  r.call_lines = call_lines(secrets);
  Text t;
  section_application(t, e, r.name, secrets);
  t.heading("Llamadas a funciones");
  for (const std::string& l : r.call_lines) t.line(l);
  t.line();
  r.summary = t.str();
  // A section that fails (a table that cannot be read any more) must not
  // keep the error itself from being reported.
  auto guarded = [&t](const char* heading, auto&& section) {
    try {
      section();
    } catch (const std::exception&) {  // DbfError and XbError among them
      t.line(std::string("   (") + heading + " no disponible)");
      t.line();
    }
  };
  guarded("Sistema", [&] { section_system(t); });
  if (with_details) {
    guarded("Variables en uso", [&] { section_variables(t, secrets); });
    guarded("Ficheros en uso", [&] { section_tables(t); });
    guarded("Clases en uso", [&] { section_classes(t); });
    guarded("Análisis de Memoria", [&] { section_memory(t); });
  }
  r.full = t.str();
  return r;
}

}  // namespace ui
