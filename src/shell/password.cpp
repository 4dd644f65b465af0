/*
 * Hashes and checks passwords with libsodium and wipes typed text. `need_sodium` initialises the
 * library once before any hash call. `take_secret` moves a typed value out of an edit into a
 * `SecretText`, which `wipe` clears when it is destroyed. Hash texts are read back with trailing
 * blanks, because they come from fixed-width table fields.
 */
#include "shell/password.h"

#include <sodium.h>

#include <string>

#include "xbase/error.h"

namespace shell {

namespace {

void need_sodium() {
  // The function-local static runs `sodium_init` only once. When that fails, every later call
  // throws again.
  static const bool ready = sodium_init() >= 0;
  if (!ready) xb::throw_error(0, "No se pudo iniciar la librería de claves", "SODIUM_INIT");
}

}  // namespace

SecretText::~SecretText() { wipe(text_); }

SecretText take_secret(xb::Value& v) {
  std::string s = v.is_str() ? v.s() : std::string();
  while (!s.empty() && s.back() == ' ') s.pop_back();
  const size_t width = v.is_str() ? v.s().size() : 0;
  // The edit keeps its width but now holds only blanks.
  v = xb::Value::str(std::string(width, ' '));
  return SecretText(std::move(s));
}

void wipe(std::string& s) {
  // `sodium_memzero` is used because a plain store before `clear()` could be optimised away.
  if (!s.empty()) sodium_memzero(s.data(), s.size());
  s.clear();
}

std::string hash_password(std::string_view password) {
  need_sodium();
  // This keeps every hash within the CLAVE column width used by the tables.
  static_assert(crypto_pwhash_STRBYTES <= kPasswordHashWidth);
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    xb::throw_error(0, "No hay memoria suficiente para proteger la clave", "CRYPTO_PWHASH_STR");
  // `crypto_pwhash_str` writes a NUL-terminated text, and the copy stops at that NUL.
  return std::string(out);
}

bool verify_password(std::string_view hash, std::string_view password) {
  need_sodium();
  std::string h(hash);
  while (!h.empty() && h.back() == ' ') h.pop_back();
  // The verifier needs the text plus its NUL within `crypto_pwhash_STRBYTES`, so longer texts are
  // rejected before the call.
  if (h.empty() || h.size() >= crypto_pwhash_STRBYTES) return false;
  return crypto_pwhash_str_verify(h.c_str(), password.data(), password.size()) == 0;
}

}  // namespace shell
