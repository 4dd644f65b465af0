// SingleInstance: one running copy of the program per key on this machine
// and user. The first process to claim a key holds it until it ends (an
// operating-system lock, released by the kernel even when the process dies);
// a later process finds it held and can send the holder a short message,
// which the holder receives on its GUI thread while its event loop runs.
//
// Keys name what must run once (the program folder's canonical path): the
// lock and the message channel live in the user's own temporary folder, never
// in the key's folder, so terminals that share a program folder over the
// network do not see each other. Not thread safe (GUI thread only).
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace kit {

class SingleInstance {
 public:
  explicit SingleInstance(const std::string& key);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this process holds the key.
  bool primary() const;

  // Called with each message a later process sends (primary only).
  void on_message(std::function<void(const std::string&)> handler);

  // Sends `text` to the holder (secondary only), waiting up to `wait_ms` for
  // it to listen (it may be starting up). False when nobody took it.
  bool send(const std::string& text, int wait_ms = 3000);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kit
