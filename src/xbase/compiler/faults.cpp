#include "xbase/compiler/faults.h"

#include <pthread.h>

#include <cstdint>

namespace xb::compiler {

namespace {

[[noreturn]] void fail(int gen, std::string description, std::string_view op, Args args, int sub) {
  throw_error(gen, std::move(description), std::string(op), std::move(args), "BASE", sub);
}

// Texts in messages are cut so a huge expression does not flood the dialog.
std::string shorten(std::string_view text) {
  constexpr size_t kMax = 80;
  if (text.size() <= kMax) return std::string(text);
  return std::string(text.substr(0, kMax)) + "...";
}

#if defined(__SANITIZE_ADDRESS__)
constexpr uintptr_t kStackMargin = 4u << 20;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr uintptr_t kStackMargin = 4u << 20;
#else
constexpr uintptr_t kStackMargin = 512u << 10;
#endif
#else
constexpr uintptr_t kStackMargin = 512u << 10;
#endif

// The lowest usable address of this thread's stack (stacks grow down).
uintptr_t stack_limit() {
  thread_local uintptr_t limit = [] {
    uintptr_t result = 0;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      void* addr = nullptr;
      size_t size = 0;
      if (pthread_attr_getstack(&attr, &addr, &size) == 0 && addr) {
        uintptr_t low = reinterpret_cast<uintptr_t>(addr);
        uintptr_t margin = kStackMargin < size / 2 ? kStackMargin : size / 2;
        result = low + margin;
      }
      pthread_attr_destroy(&attr);
    }
    return result;
  }();
  return limit;
}

}  // namespace

void type_mismatch(std::string_view op, int sub_code, Args args) {
  fail(EG_ARG, "Tipos incompatibles", op, std::move(args), sub_code);
}

void zero_division(std::string_view op, int sub_code, Args args) {
  fail(EG_ZERODIV, "División por cero", op, std::move(args), sub_code);
}

void bound_error(bool assigning, Args args) {
  fail(EG_BOUND, assigning ? "Error de límite: asignación al array" : "Error de límite: acceso al array",
       "[]", std::move(args), assigning ? 1133 : 1132);
}

void undefined_variable(std::string_view name) {
  fail(EG_NOVAR, "Variable no definida: " + std::string(name), name, {}, 1003);
}

void undefined_function(std::string_view name, Args args) {
  fail(EG_NOFUNC, "Función no definida: " + std::string(name), name, std::move(args), 1001);
}

void undefined_alias(std::string_view alias) {
  fail(EG_NOALIAS, "Alias no definido: " + std::string(alias), alias, {}, 1002);
}

void unknown_message(std::string_view message, Args args) {
  fail(EG_NOMETHOD, "Mensaje no reconocido: " + std::string(message), message, std::move(args), 1004);
}

void string_overflow(std::string_view op) {
  fail(EG_STROVERFLOW, "Cadena demasiado larga", op, {}, 1209);
}

ErrorPtr make_syntax_error(std::string_view text, std::string_view why) {
  auto e = std::make_shared<Error>();
  e->gen_code = EG_SYNTAX;
  e->sub_code = 1449;
  e->description = "Error de sintaxis (" + std::string(why) + "): " + shorten(text);
  e->operation = "&";
  e->args = {Value::str(std::string(text))};
  e->can_default = true;
  return e;
}

void syntax_error(std::string_view text, std::string_view why) {
  throw XbError(make_syntax_error(text, why));
}

void check_stack() {
  char probe = 0;
  uintptr_t here = reinterpret_cast<uintptr_t>(&probe);
  uintptr_t limit = stack_limit();
  if (limit == 0 || here > limit) return;
  auto e = std::make_shared<Error>();
  e->severity = Severity::Catastrophic;
  e->gen_code = EG_LIMIT;
  e->sub_code = 1210;
  e->description = "Desbordamiento de pila: expresión demasiado recursiva";
  e->operation = "EVAL";
  throw XbError(std::move(e));
}

}  // namespace xb::compiler
