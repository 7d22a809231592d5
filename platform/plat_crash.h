// The crash handler: fatal signals caught on an alternate stack, with the failing thread's registers.
#pragma once
#include <cstdint>

// The processor context of the failing thread (x86-64 registers; zero where the machine
// has no such register).
struct PLAT_CRASH_CONTEXT {
  int32_t signal;          // the signal number
  uint64_t fault_address;  // the address the fault names (0 when none)
  uint64_t rax, rbx, rcx, rdx, rsi, rdi, rbp, rsp;
  uint64_t r8, r9, r10, r11, r12, r13, r14, r15;
  uint64_t rip, eflags;
  uint64_t seg_cs, seg_ds, seg_es, seg_fs, seg_gs, seg_ss;
};

// Runs on the failing thread with the context; when it returns, the signal's default
// action ends the process.
typedef void (*PLAT_CRASH_HANDLER)(const PLAT_CRASH_CONTEXT* context);

// Catches segmentation faults, bus errors, illegal instructions, floating-point errors and
// aborts on an alternate stack; answers false when they could not be caught.
bool plat_CrashInstall(PLAT_CRASH_HANDLER handler);
// Gives the signals back to their default actions.
void plat_CrashRemove();
// The number of the segmentation-fault signal (tests that expect a process to end by it).
int32_t plat_SegvSignal();

// Copies count bytes from address into out without faulting; answers how many bytes were
// readable before the first unreadable one.
int32_t plat_SafeRead(uint64_t address, void* out, int32_t count);

// The system time in UTC.
struct PLAT_SYSTEM_TIME {
  int32_t year, month, day, hour, minute, second;
};
void plat_GetSystemTimeUtc(PLAT_SYSTEM_TIME* time);
