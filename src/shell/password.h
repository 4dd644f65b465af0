// Password hashing for the users table: salted, deliberately slow hashes in
// the self-describing text form of libsodium's password hashing (Argon2id),
// so a stolen users table does not give the passwords away.
//
// Typed passwords live only in a SecretText, which wipes its bytes when it
// goes; nothing else in the program keeps them.
#pragma once

#include <string>
#include <string_view>

#include "xbase/value.h"

namespace shell {

// At most this many bytes of a hash text.
constexpr int kPasswordHashWidth = 128;

// A typed password, wiped from memory on destruction.
class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(std::string text) : text_(std::move(text)) {}
  ~SecretText();
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;
  const std::string& view() const { return text_; }
  bool empty() const { return text_.empty(); }

 private:
  std::string text_;
};

// Takes the password typed into an edit's value and blanks the value, so the
// only copy left is the SecretText's.
SecretText take_secret(xb::Value& edit_value);

// Wipes a string's bytes and empties it.
void wipe(std::string& s);

// A new hash of the password (a new random salt each time). Throws
// xb::XbError when the system cannot make one (out of memory).
std::string hash_password(std::string_view password);

// True when the password matches the hash; false for an empty or malformed
// hash.
bool verify_password(std::string_view hash, std::string_view password);

}  // namespace shell
