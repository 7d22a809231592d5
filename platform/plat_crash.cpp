// Fatal signals: handlers on an alternate stack, the context taken from the signal frame, safe reads.
#include "platform/plat_crash.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

const int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// The handler and its alternate stack: set by plat_CrashInstall, cleared by plat_CrashRemove.
struct CrashState {
  PLAT_CRASH_HANDLER handler = nullptr;
  bool installed = false;
  int probe[2] = {-1, -1};  // a pipe: writing from an unreadable address fails with EFAULT
  alignas(16) unsigned char stack[256 * 1024];
};
CrashState g_crash;

void fill_context(PLAT_CRASH_CONTEXT* c, int sig, siginfo_t* info, void* raw) {
  std::memset(c, 0, sizeof(*c));
  c->signal = sig;
  if (info && (sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE)) {
    c->fault_address = reinterpret_cast<uint64_t>(info->si_addr);
  }
#if defined(__x86_64__) && defined(__linux__)
  const ucontext_t* uc = static_cast<const ucontext_t*>(raw);
  if (!uc) return;
  const greg_t* g = uc->uc_mcontext.gregs;
  c->rax = static_cast<uint64_t>(g[REG_RAX]);
  c->rbx = static_cast<uint64_t>(g[REG_RBX]);
  c->rcx = static_cast<uint64_t>(g[REG_RCX]);
  c->rdx = static_cast<uint64_t>(g[REG_RDX]);
  c->rsi = static_cast<uint64_t>(g[REG_RSI]);
  c->rdi = static_cast<uint64_t>(g[REG_RDI]);
  c->rbp = static_cast<uint64_t>(g[REG_RBP]);
  c->rsp = static_cast<uint64_t>(g[REG_RSP]);
  c->r8 = static_cast<uint64_t>(g[REG_R8]);
  c->r9 = static_cast<uint64_t>(g[REG_R9]);
  c->r10 = static_cast<uint64_t>(g[REG_R10]);
  c->r11 = static_cast<uint64_t>(g[REG_R11]);
  c->r12 = static_cast<uint64_t>(g[REG_R12]);
  c->r13 = static_cast<uint64_t>(g[REG_R13]);
  c->r14 = static_cast<uint64_t>(g[REG_R14]);
  c->r15 = static_cast<uint64_t>(g[REG_R15]);
  c->rip = static_cast<uint64_t>(g[REG_RIP]);
  c->eflags = static_cast<uint64_t>(g[REG_EFL]);
  // CSGSFS packs cs, gs and fs in its low three 16-bit words.
  uint64_t segs = static_cast<uint64_t>(g[REG_CSGSFS]);
  c->seg_cs = segs & 0xFFFF;
  c->seg_gs = (segs >> 16) & 0xFFFF;
  c->seg_fs = (segs >> 32) & 0xFFFF;
#else
  (void)raw;
#endif
}

void on_fatal_signal(int sig, siginfo_t* info, void* raw) {
  int saved_errno = errno;
  PLAT_CRASH_CONTEXT context;
  fill_context(&context, sig, info, raw);
  PLAT_CRASH_HANDLER handler = g_crash.handler;
  if (handler) handler(&context);
  // The default action ends the process by this signal: a faulting instruction faults
  // again when the handler returns, and a raised signal arrives once the handler is left.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);
  errno = saved_errno;
}

}  // namespace

bool plat_CrashInstall(PLAT_CRASH_HANDLER handler) {
  g_crash.handler = handler;
  if (g_crash.installed) return true;
  if (g_crash.probe[0] < 0 && pipe2(g_crash.probe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_crash.probe[0] = g_crash.probe[1] = -1;
  }
  stack_t ss{};
  ss.ss_sp = g_crash.stack;
  ss.ss_size = sizeof(g_crash.stack);
  ss.ss_flags = 0;
  if (sigaltstack(&ss, nullptr) != 0) return false;
  struct sigaction sa {};
  sa.sa_sigaction = on_fatal_signal;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  for (int sig : kSignals) {
    if (sigaction(sig, &sa, nullptr) != 0) return false;
  }
  g_crash.installed = true;
  return true;
}

void plat_CrashRemove() {
  if (!g_crash.installed) return;
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  for (int sig : kSignals) sigaction(sig, &dfl, nullptr);
  g_crash.installed = false;
  g_crash.handler = nullptr;
}

int32_t plat_SafeRead(uint64_t address, void* out, int32_t count) {
  if (count <= 0) return 0;
  if (g_crash.probe[0] < 0 && pipe2(g_crash.probe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_crash.probe[0] = g_crash.probe[1] = -1;
    return 0;
  }
  auto* dest = static_cast<unsigned char*>(out);
  // One byte at a time: the kernel copies from the address and answers EFAULT instead of
  // faulting when the page cannot be read. The system call is made directly, so that a
  // memory checker's wrapper does not take the deliberate raw read for a fault.
  for (int32_t i = 0; i < count; ++i) {
    const void* from = reinterpret_cast<const void*>(static_cast<uintptr_t>(address + static_cast<uint64_t>(i)));
    if (syscall(SYS_write, g_crash.probe[1], from, 1) != 1) return i;
    if (read(g_crash.probe[0], dest + i, 1) != 1) return i;
  }
  return count;
}

void plat_GetSystemTimeUtc(PLAT_SYSTEM_TIME* time) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  time->year = tm.tm_year + 1900;
  time->month = tm.tm_mon + 1;
  time->day = tm.tm_mday;
  time->hour = tm.tm_hour;
  time->minute = tm.tm_min;
  time->second = tm.tm_sec;
}

int32_t plat_SegvSignal() { return SIGSEGV; }
