#include "dbf/mapped_read.h"

#include <csetjmp>
#include <csignal>
#include <cstring>
#include <mutex>

namespace dbf {

namespace {

// The jump target of the load in progress on this thread, if any.
thread_local sigjmp_buf* g_probe = nullptr;
struct sigaction g_previous {};

void on_bus(int sig, siginfo_t* info, void* context) {
  if (g_probe) siglongjmp(*g_probe, 1);
  // Not a guarded load: whoever handled SIGBUS before handles it.
  if (g_previous.sa_flags & SA_SIGINFO) {
    if (g_previous.sa_sigaction) g_previous.sa_sigaction(sig, info, context);
    return;
  }
  if (g_previous.sa_handler == SIG_IGN) return;
  if (g_previous.sa_handler == SIG_DFL || g_previous.sa_handler == nullptr) {
    ::signal(SIGBUS, SIG_DFL);
    ::raise(SIGBUS);
    return;
  }
  g_previous.sa_handler(sig);
}

void install_handler() {
  struct sigaction sa {};
  sa.sa_sigaction = on_bus;
  // SIGBUS stays unblocked in the handler, so the jump out of it needs no
  // signal mask restored.
  sa.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGBUS, &sa, &g_previous);
}

// Installed once, for loads and stores alike.
void ensure_handler() {
  static std::once_flag installed;
  std::call_once(installed, install_handler);
}

// Runs `access` on mapped memory: false when the file under the mapping
// was cut short (SIGBUS) and the access did not complete. The jump lands in
// this frame, which stays live while `access` runs.
template <class Access>
bool guarded(Access&& access) {
  ensure_handler();
  sigjmp_buf jump;
  if (sigsetjmp(jump, 0) != 0) {
    g_probe = nullptr;
    return false;
  }
  g_probe = &jump;
  access();
  g_probe = nullptr;
  return true;
}

}  // namespace

bool load_mapped_u32(const void* p, uint32_t& out) {
  return guarded([&] { out = __atomic_load_n(static_cast<const uint32_t*>(p), __ATOMIC_ACQUIRE); });
}

bool load_mapped_bytes(const void* p, void* out, size_t n) {
  return guarded([&] {
    std::memcpy(out, p, n);
    __atomic_thread_fence(__ATOMIC_ACQUIRE);
  });
}

bool store_mapped_u32(void* p, uint32_t v) {
  return guarded([&] {
    // Release orders the stores before it; the barrier after keeps later
    // stores (a commit's pages after its odd counter) from being moved
    // ahead of it by the compiler. x86 keeps them in order on the way out.
    __atomic_store_n(static_cast<uint32_t*>(p), v, __ATOMIC_RELEASE);
    __atomic_signal_fence(__ATOMIC_SEQ_CST);
  });
}

bool store_mapped_bytes(void* p, const void* src, size_t n) {
  return guarded([&] {
    __atomic_signal_fence(__ATOMIC_SEQ_CST);
    std::memcpy(p, src, n);
    __atomic_signal_fence(__ATOMIC_SEQ_CST);
  });
}

}  // namespace dbf
