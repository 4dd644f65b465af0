// Waiting for a lock another terminal holds: the runner's retry loop
// (ACCIONRED) tries for a while and then lets the user retry or cancel, the
// file named in its message.
#pragma once

#include <functional>
#include <string>

namespace common {

// True as soon as `try_lock` succeeds; false when the user cancelled.
[[nodiscard]] bool wait_for_lock(const std::function<bool()>& try_lock, const std::string& file,
                                 const std::string& action_name = "Bloqueo de Registro");

}  // namespace common
