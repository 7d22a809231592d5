// The music program's loader, checked once against the file, and its interpreter, which checks
// every read, write, jump and stack move against the program's own blocks.
#include "sound/snd_musprog.h"

#include <cstring>
#include <initializer_list>

#include "shell/bytes.h"
#include "shell/file.h"
#include "shell/mem.h"
#include "sound/snd_music.h"

// Loading turns a program file into module records, testing their offsets once, and the
// interpreter then runs a module's bytecode a slice at a time. snd_StartMusicTrack allocates the
// variables and sets the first pc in snd_MusicTrack; snd_RunMusicTrack copies that pc into a
// Slice, calls step() until the slice ends or fails, and writes the pc back. Failures are recorded
// in the Slice's error flag, which stops the track after the current opcode. Bytecode reaches the
// bank through g_hooks, and such a call may stop the track in the middle of a slice. The track
// points into the program, so the program must outlive it.
_MUSIC_TRACK snd_MusicTrack;
uint32_t snd_MusicSeed = 0x0D1CFACE;

namespace {

// The program last loaded (the checksum's); cleared when it is freed.
const _MUSIC_PROGRAM* g_loaded = nullptr;
// The bank's routines the program calls; null slots do nothing.
const MUSPROG_BANK_HOOKS kBankHooks = {snd_MusicSelectEntry, snd_MusicSetVolumeNow, snd_MusicSetVolumeTarget};
MUSPROG_BANK_HOOKS g_hooks = kBankHooks;

// n must be 1 to 31: with n = 0 the right shift would be by 32, which is undefined for a 32-bit
// value.
uint32_t rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

// [offset, offset + length) lies inside a block of size bytes.
bool inside(uint32_t offset, uint64_t length, uint32_t size) { return offset <= size && length <= size - offset; }

// One module's header and tables, checked against the file: false rejects the program.
bool read_module(const uint8_t* image, uint32_t size, uint32_t start, _MUSIC_MODULE* m) {
  // The whole 72-byte header must be present first, because the fields below are read at fixed
  // offsets up to its last word at 68.
  if (!inside(start, MUSPROG_MODULE_BYTES, size)) return false;
  const uint8_t* h = image + start;
  std::memcpy(m->name, h + 8, 16);
  // snd_StartMusicTrack compares names with strcmp, so a name that fills its 16 bytes without a
  // NUL is rejected.
  if (!std::memchr(m->name, 0, 16)) return false;
  m->start = start;
  m->globals_size = bytes_U32(h + 24);
  m->locals_size = bytes_U32(h + 28);
  // Variables beyond 64 KB are not a music program's.
  if (m->globals_size > 0x10000 || m->locals_size > 0x10000) return false;
  uint32_t code = bytes_U32(h + 32), states = bytes_U32(h + 36), constants = bytes_U32(h + 48);
  m->state_count = bytes_U32(h + 40);
  m->start_state = bytes_U32(h + 44);
  m->constant_count = bytes_U32(h + 52);
  m->argument_area = bytes_U32(h + 60);
  // Offsets count from the module's start and must land inside the file.
  m->code = start + code;
  m->states = start + states;
  m->constants = start + constants;
  // The raw offset is tested before the sum because the 32-bit sum can wrap: start 0x100 plus code
  // 0xFFFFFF80 gives 0x80, which would pass as a place inside the file.
  if (code > size || !inside(m->code, 0, size)) return false;
  // The table length is computed in 64 bits; a count of 0x40000000 times 4 would become 0 in 32
  // bits and pass.
  if (states > size || !inside(m->states, uint64_t{m->state_count} * 4, size)) return false;
  if (constants > size || !inside(m->constants, uint64_t{m->constant_count} * 4, size)) return false;
  // A module without states may hold any start state here, because snd_StartMusicTrack then begins
  // at the code offset instead.
  if (m->state_count && m->start_state >= m->state_count) return false;
  // Checking each state's entry point here lets go_state() and snd_StartMusicTrack use the table
  // without testing its values again. An entry equal to the file size is refused, as no opcode
  // could be fetched there.
  for (uint32_t i = 0; i < m->state_count; ++i) {
    uint32_t entry = bytes_U32(image + m->states + 4 * i);
    if (entry >= size || start + uint64_t{entry} >= size) return false;
  }
  // Unlike a state entry, a constant may point exactly at the end of the file; read_address()
  // checks the bytes when they are really read.
  for (uint32_t i = 0; i < m->constant_count; ++i) {
    uint32_t entry = bytes_U32(image + m->constants + 4 * i);
    if (entry > size || start + uint64_t{entry} > size) return false;
  }
  // These three header offsets are only range-checked and not kept; zero is accepted as it stands.
  for (uint32_t field : {56u, 64u, 68u}) {
    uint32_t v = bytes_U32(h + field);
    if (v && start + uint64_t{v} > size) return false;
  }
  return true;
}

// The interpreter's state of one slice.
struct Slice {
  const _MUSIC_PROGRAM* program;
  const _MUSIC_MODULE* module;
  int32_t operands[MUSPROG_OPERANDS];
  uint32_t operand_count;
  // Return addresses are stored as MUSPROG_PROGRAM_BASE plus a file offset, not as bare offsets.
  uint32_t returns[MUSPROG_RETURNS];
  uint32_t return_count;
  // File offset of the next opcode, the working copy of snd_MusicTrack.pc.
  uint32_t pc;
  // Set by any failed fetch, stack move, variable access or jump; snd_RunMusicTrack then stops the
  // track.
  bool error;
  // Ends the slice without an error; the track resumes at pc in the next one.
  bool ended;
};

// On failure *v is left unset, so callers must test the result before using it.
bool fetch8(Slice* s, uint32_t* v) {
  if (s->pc >= s->program->size) return s->error = true, false;
  *v = s->program->image[s->pc++];
  return true;
}

bool fetch32(Slice* s, uint32_t* v) {
  if (!inside(s->pc, 4, s->program->size)) return s->error = true, false;
  *v = bytes_U32(s->program->image + s->pc);
  s->pc += 4;
  return true;
}

void push(Slice* s, int32_t v) {
  if (s->operand_count >= MUSPROG_OPERANDS) {
    s->error = true;
    return;
  }
  s->operands[s->operand_count++] = v;
}

// An empty stack yields 0 and sets the error flag, so an opcode can finish its work before
// snd_RunMusicTrack sees the failure.
int32_t pop(Slice* s) {
  if (!s->operand_count) {
    s->error = true;
    return 0;
  }
  return s->operands[--s->operand_count];
}

uint8_t* globals() { return snd_MusicTrack.variables; }
// The locals follow the globals directly in the one block that snd_StartMusicTrack allocates.
uint8_t* locals() { return snd_MusicTrack.variables + snd_MusicTrack.module->globals_size; }

// The bytes of the word at byte offset o of the globals (or locals), or null past them. Offsets
// need not be word-aligned, so words are read and written through load() and store().
uint8_t* variable(Slice* s, bool local, uint32_t o) {
  uint32_t size = local ? s->module->locals_size : s->module->globals_size;
  if (!inside(o, 4, size)) {
    s->error = true;
    return nullptr;
  }
  return (local ? locals() : globals()) + o;
}

int32_t load(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void store(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

// The track record as the bytecode sees it: module number, state, program counter, globals size.
void track_words(int32_t words[4]) {
  // During a slice the pc shown here is the one saved in the track, not the Slice's working pc,
  // while the state changes as soon as go_state() runs.
  words[0] = static_cast<int32_t>(snd_MusicTrack.module - snd_MusicTrack.program->modules);
  words[1] = static_cast<int32_t>(snd_MusicTrack.state);
  words[2] = static_cast<int32_t>(snd_MusicTrack.pc);
  words[3] = static_cast<int32_t>(snd_MusicTrack.module->globals_size);
}

// Copies count bytes from the interpreter address to out, or fails.
bool read_address(Slice* s, uint32_t address, uint32_t count, uint8_t* out) {
  // The top four bits choose the block and the rest is a byte offset: 0x20000008 is byte 8 of the
  // globals. An unknown block leaves from null and fails below.
  uint32_t block = address & ~MUSPROG_BLOCK_MASK, offset = address & MUSPROG_BLOCK_MASK;
  const uint8_t* from = nullptr;
  uint32_t size = 0;
  int32_t track[4];
  if (block == MUSPROG_PROGRAM_BASE) {
    from = s->program->image;
    size = s->program->size;
  } else if (block == MUSPROG_GLOBALS_BASE) {
    from = globals();
    size = s->module->globals_size;
  } else if (block == MUSPROG_LOCALS_BASE) {
    from = locals();
    size = s->module->locals_size;
  } else if (block == MUSPROG_TRACK_BASE) {
    track_words(track);
    from = reinterpret_cast<const uint8_t*>(track);
    size = sizeof track;
  }
  if (!from || !inside(offset, count, size)) return s->error = true, false;
  std::memmove(out, from + offset, count);
  return true;
}

// Entering a state also ends the slice, so the new state's first opcode runs in the next one. The
// entry point needs no check, since read_module() tested the whole table.
void go_state(Slice* s, uint32_t n) {
  if (n >= s->module->state_count) {
    s->error = true;
    return;
  }
  snd_MusicTrack.state = n;
  s->pc = s->module->start + bytes_U32(s->program->image + s->module->states + 4 * n);
  s->ended = true;
}

// Runs built-in routine n and returns the value that opcode 0x33 pushes. Routines 0, 1, 8 and 9
// take their operands from the stack; 2 to 7 take none and answer their own number.
int32_t native(Slice* s, uint32_t n) {
  switch (n) {
    case 0: return pop(s);
    case 1: {
      // The upper bound is on top of the stack, so the program pushes low first.
      int32_t high = pop(s), low = pop(s);
      snd_MusicSeed = rotl(rotl(snd_MusicSeed, 11) + snd_MusicSeed, 2);
      // Number of values in the inclusive range: low 1 and high 4 give 4, so pick is 0 to 3 and
      // the result 1 to 4. The unsigned arithmetic may wrap to 0, for instance when high is low -
      // 1, and that must return before the remainder divides by it.
      int32_t r = static_cast<int32_t>(static_cast<uint32_t>(high) - static_cast<uint32_t>(low) + 1u);
      if (r == 0) return low;
      // Only 16 bits of the seed are used, so pick is not negative and does not exceed 65535
      // however wide the range is.
      int32_t pick = static_cast<int32_t>(snd_MusicSeed & 0xFFFF) % r;
      return static_cast<int32_t>(static_cast<uint32_t>(low) + static_cast<uint32_t>(pick));
    }
    case 8:
    case 9: {
      int32_t v = pop(s);
      // The bank receives the clamped volume but the program gets its own value back: 300 sets 255
      // and returns 300.
      int32_t clamped = v < 0 ? 0 : (v > 255 ? 255 : v);
      void (*set)(int32_t) = n == 8 ? g_hooks.set_volume_now : g_hooks.set_volume_target;
      if (set) set(clamped);
      return v;
    }
    default:
      if (n >= 2 && n <= 7) return static_cast<int32_t>(n);
      s->error = true;
      return 0;
  }
}

// Two-operand operations: a below the top, b the top.
bool binary(Slice* s, uint32_t op) {
  // The right-hand operand was pushed last and comes off first: pushing 5 then 3 and running 0x11
  // gives 2. Sums, differences and products go through unsigned values so that overflow wraps.
  int32_t b = pop(s), a = pop(s);
  uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
  int32_t r = 0;
  switch (op) {
    case 0x10: r = static_cast<int32_t>(ua + ub); break;
    case 0x11: r = static_cast<int32_t>(ua - ub); break;
    case 0x12: r = static_cast<int32_t>(ua * ub); break;
    case 0x13:
    case 0x14:
      if (b == 0) return s->error = true, false;
      if (b == -1)
        r = op == 0x13 ? static_cast<int32_t>(0u - ua) : 0;  // the one quotient that overflows
      else
        r = op == 0x13 ? a / b : a % b;
      break;
    // Truth is -1, all bits set, so the bitwise opcodes also work on the results of logic and
    // comparisons.
    case 0x15: r = (a && b) ? -1 : 0; break;
    case 0x16: r = (a || b) ? -1 : 0; break;
    case 0x17: r = a & b; break;
    case 0x18: r = a | b; break;
    case 0x19: r = a ^ b; break;
    // Shift counts use their low five bits: a count of 33 shifts by 1.
    case 0x1C: r = static_cast<int32_t>(ua << (ub & 31)); break;
    case 0x1D: r = a >> (ub & 31); break;
    case 0x20: r = a == b ? -1 : 0; break;
    case 0x21: r = a != b ? -1 : 0; break;
    case 0x22: r = a >= b ? -1 : 0; break;
    case 0x23: r = a <= b ? -1 : 0; break;
    case 0x24: r = a > b ? -1 : 0; break;
    case 0x25: r = a < b ? -1 : 0; break;
    default: return s->error = true, false;
  }
  push(s, r);
  return true;
}

// Executes one opcode.
void step(Slice* s) {
  uint32_t op, x, y;
  if (!fetch8(s, &op)) return;
  // The result of binary() can be ignored, because a failure is already recorded in the slice.
  if (op == 0x10 || op == 0x11 || op == 0x12 || op == 0x13 || op == 0x14 || (op >= 0x15 && op <= 0x19) || op == 0x1C ||
      op == 0x1D || (op >= 0x20 && op <= 0x25)) {
    binary(s, op);
    return;
  }
  switch (op) {
    // These opcodes do nothing and have no operand bytes, but they still count towards the slice's
    // limits.
    case 0x00:
    case 0x0D:
    case 0x0E:
    case 0x1F:
    case 0x26:
    case 0x27:
    case 0x2C:
    case 0x2D:
    case 0x2E:
    case 0x2F:
    case 0x35:
    case 0x36:
    case 0x37:
    case 0x3C:
    case 0x3D: return;
    case 0x01:
      if (fetch8(s, &x)) push(s, static_cast<int32_t>(x));
      return;
    case 0x02:
      if (fetch32(s, &x)) push(s, static_cast<int32_t>(x));
      return;
    case 0x03:
    // The operand is a byte offset, not a word index, so these one-byte forms reach words starting
    // at offsets 0 to 255.
    case 0x04:
      if (fetch8(s, &x))
        if (uint8_t* v = variable(s, op == 0x04, x)) push(s, load(v));
      return;
    case 0x05:
      if (fetch8(s, &x)) push(s, static_cast<int32_t>(MUSPROG_GLOBALS_BASE + x));
      return;
    case 0x06:
      // The second byte is not used but must be fetched, so that pc lands on the next opcode.
      if (fetch8(s, &x) && fetch8(s, &y)) push(s, static_cast<int32_t>(MUSPROG_LOCALS_BASE + x));
      return;
    case 0x07:
      if (!fetch8(s, &x)) return;
      // The index is checked here; the table itself was found to lie within the file at load.
      if (x >= s->module->constant_count) {
        s->error = true;
        return;
      }
      push(s, static_cast<int32_t>(MUSPROG_PROGRAM_BASE + s->module->start +
                                   bytes_U32(s->program->image + s->module->constants + 4 * x)));
      return;
    case 0x08:
    case 0x09:
      if (fetch8(s, &x)) {
        int32_t v = pop(s);
        if (uint8_t* to = variable(s, op == 0x09, x)) store(to, v);
      }
      return;
    case 0x0A:
    case 0x0B: {
      if (!fetch8(s, &x) || !fetch8(s, &y)) return;
      uint32_t address = static_cast<uint32_t>(pop(s));
      uint32_t size = op == 0x0B ? s->module->locals_size : s->module->globals_size;
      // The byte count y must be a nonzero multiple of 4, so at most 252, which fits the 256-byte
      // buffer. The error test catches an empty stack, whose pop would otherwise pass as address
      // 0.
      if (s->error || y == 0 || (y & 3) || !inside(x, y, size)) {
        s->error = true;
        return;
      }
      uint8_t words[256];
      // Going through a separate buffer keeps the copy right when source and destination overlap
      // in the variables.
      if (!read_address(s, address, y, words)) return;
      uint8_t* to = (op == 0x0B ? locals() : globals()) + x;
      for (uint32_t k = y; k >= 4; k -= 4) std::memcpy(to + k - 4, words + k - 4, 4);
      return;
    }
    case 0x0C: push(s, static_cast<int32_t>(MUSPROG_TRACK_BASE)); return;
    // Emptying the operand stack marks a point where snd_RunMusicTrack may end the slice once its
    // opcode budget is spent.
    case 0x0F: s->operand_count = 0; return;
    case 0x1A: {
      int32_t v = pop(s);
      push(s, static_cast<int32_t>(0u - static_cast<uint32_t>(v)));
      return;
    }
    case 0x1B: push(s, ~pop(s)); return;
    case 0x1E: push(s, pop(s) == 0 ? -1 : 0); return;
    // 0x28 and 0x29 act on globals, 0x2A and 0x2B on locals; the odd opcode of each pair subtracts
    // one by adding 0xFFFFFFFF.
    case 0x28:
    case 0x29:
    case 0x2A:
    case 0x2B:
      if (fetch8(s, &x))
        if (uint8_t* v = variable(s, op >= 0x2A, x))
          store(v, static_cast<int32_t>(static_cast<uint32_t>(load(v)) + ((op & 1) ? 0xFFFFFFFFu : 1u)));
      return;
    case 0x30:
    case 0x31:
    case 0x32: {
      if (!fetch32(s, &x)) return;
      bool jump = true;
      if (op != 0x30) {
        int32_t v = pop(s);
        // 0x31 jumps when the popped value is zero, 0x32 when it is not.
        jump = op == 0x31 ? v == 0 : v != 0;
      }
      if (!jump) return;
      // Jump targets count from the module's code, and the 64-bit sum keeps a large operand from
      // wrapping back into the file.
      uint64_t to = uint64_t{s->module->code} + x;
      if (to >= s->program->size) {
        s->error = true;
        return;
      }
      s->pc = static_cast<uint32_t>(to);
      return;
    }
    case 0x33:
      if (fetch8(s, &x)) {
        int32_t r = native(s, x);
        // After a failure the returned 0 is only a placeholder and is not pushed.
        if (!s->error) push(s, r);
      }
      return;
    case 0x34: {
      if (!fetch32(s, &x)) return;
      // Call targets count from the module's start, unlike jumps, which count from its code.
      uint64_t to = uint64_t{s->module->start} + x;
      if (to >= s->program->size || s->return_count >= MUSPROG_RETURNS) {
        s->error = true;
        return;
      }
      // pc is already past the operand here, so the return continues with the opcode after the
      // call.
      s->returns[s->return_count++] = MUSPROG_PROGRAM_BASE + s->pc;
      s->pc = static_cast<uint32_t>(to);
      return;
    }
    case 0x38: {
      if (!fetch8(s, &x)) return;
      uint32_t area = s->module->argument_area;
      if (area > s->module->locals_size || !inside(area, uint64_t{x} * 4, s->module->locals_size)) {
        s->error = true;
        return;
      }
      // Arguments are stored from the last down, keeping the order in which they were pushed:
      // after pushing 10 and 20 with a count of 2, word 0 of the argument area is 10 and word 1 is
      // 20.
      for (uint32_t k = x; k > 0 && !s->error; --k) {
        int32_t v = pop(s);
        std::memcpy(locals() + area + 4 * (k - 1), &v, 4);
      }
      return;
    }
    case 0x39: {
      if (!s->return_count) {
        s->error = true;
        return;
      }
      uint32_t address = s->returns[--s->return_count];
      if (static_cast<int32_t>(address) <= 0) {
        s->ended = true;
        return;
      }
      uint32_t offset = address & MUSPROG_BLOCK_MASK;
      if ((address & ~MUSPROG_BLOCK_MASK) != MUSPROG_PROGRAM_BASE || offset >= s->program->size) {
        s->error = true;
        return;
      }
      s->pc = offset;
      return;
    }
    // pc already points past this opcode, so the next slice goes on from there.
    case 0x3A: s->ended = true; return;
    case 0x3B:
      if (fetch8(s, &x)) go_state(s, x);
      return;
    case 0x3E:
      if (!fetch8(s, &x)) return;
      s->ended = true;
      // The track's pc and the ended flag are set before the bank is called, because that call may
      // stop the track; nothing here touches the track afterwards.
      snd_MusicTrack.pc = s->pc;
      if (g_hooks.select_entry) g_hooks.select_entry(static_cast<int32_t>(x));
      return;
    // In a module without states go_state() refuses this, whatever start_state holds.
    case 0x3F: go_state(s, s->module->start_state); return;
    default: s->error = true; return;
  }
}

}  // namespace

_MUSIC_PROGRAM* snd_LoadMusicProgram(const char* name) {
  if (!name || !file_ExistsEx(name)) return nullptr;
  auto* image = static_cast<uint8_t*>(file_LoadFileEx(name));
  if (!image) return nullptr;
  uint32_t size = static_cast<uint32_t>(file_State.last_loaded_size);
  // Frees whatever has been built so far; modules is null until its allocation, so each early exit
  // can use this. A successful load hands the image to the program record, which owns it from then
  // on.
  auto refuse = [&](_MUSIC_PROGRAM* p) -> _MUSIC_PROGRAM* {
    if (p && p->modules) mem_Free(p->modules);
    if (p) mem_Free(p);
    mem_Free(image);
    return nullptr;
  };
  if (size < MUSPROG_HEADER_BYTES || std::memcmp(image, "SCR0", 4) != 0) return refuse(nullptr);
  uint32_t count = bytes_U32(image + 8), table = bytes_U32(image + 12);
  if (count > MUSPROG_MAX_MODULES || !inside(table, uint64_t{count} * 4, size)) return refuse(nullptr);
  auto* p = static_cast<_MUSIC_PROGRAM*>(mem_Alloc(sizeof(_MUSIC_PROGRAM), 8, 0, "MU Program"));
  if (!p) return refuse(nullptr);
  *p = {image, size, count, nullptr};
  if (count) {
    p->modules = static_cast<_MUSIC_MODULE*>(mem_Alloc(count * sizeof(_MUSIC_MODULE), 8, 0, "MU Modules"));
    if (!p->modules) return refuse(p);
    // One bad module rejects the whole program, so a loaded program holds only modules that passed
    // read_module().
    for (uint32_t i = 0; i < count; ++i)
      if (!read_module(image, size, bytes_U32(image + table + 4 * i), &p->modules[i])) return refuse(p);
  }
  g_loaded = p;
  return p;
}

void snd_FreeMusicProgram(_MUSIC_PROGRAM* program) {
  if (!program) return;
  // The track goes first, since it points at the program and one of its modules.
  if (snd_MusicTrack.program == program) snd_StopMusicTrack();
  if (g_loaded == program) g_loaded = nullptr;
  if (program->modules) mem_Free(program->modules);
  mem_Free(program->image);
  mem_Free(program);
}

void snd_StartMusicTrack(const _MUSIC_PROGRAM* program, const char* entry) {
  snd_StopMusicTrack();
  if (!program || !program->module_count) return;
  const _MUSIC_MODULE* module = &program->modules[0];
  for (uint32_t i = 0; entry && i < program->module_count; ++i)
    if (std::strcmp(program->modules[i].name, entry) == 0) {
      module = &program->modules[i];
      break;
    }
  // Each size is at most 0x10000 after loading, so the sum cannot overflow. The minimum of 4
  // avoids a zero-byte request for a module without variables.
  uint32_t bytes = module->globals_size + module->locals_size;
  if (bytes < 4) bytes = 4;
  auto* block = static_cast<uint8_t*>(mem_Alloc(bytes, 8, 0, "MU Block"));
  // When the allocation fails the track stays idle, as snd_StopMusicTrack left it.
  if (!block) return;
  std::memset(block, 0, bytes);
  snd_MusicTrack = {program, module, block, 0, 0};
  if (module->state_count) {
    snd_MusicTrack.state = module->start_state;
    snd_MusicTrack.pc = module->start + bytes_U32(program->image + module->states + 4 * module->start_state);
  } else {
    snd_MusicTrack.pc = module->code;
  }
}

void snd_StopMusicTrack() {
  if (snd_MusicTrack.variables) mem_Free(snd_MusicTrack.variables);
  // Clearing the record makes a repeated stop harmless and tells snd_RunMusicTrack that the track
  // has gone.
  snd_MusicTrack = {};
}

void snd_RunMusicTrack() {
  if (!snd_MusicTrack.program) return;
  static Slice s;  // 2 KB of stacks: one slice at a time, on the window thread
  s.program = snd_MusicTrack.program;
  s.module = snd_MusicTrack.module;
  // Both stacks start empty in each slice; what carries over is the pc, the state and the
  // variables.
  s.operand_count = s.return_count = 0;
  s.pc = snd_MusicTrack.pc;
  s.error = s.ended = false;
  for (int32_t executed = 0; !s.error && !s.ended; ++executed) {
    // The budget of 32 opcodes is soft: the slice runs on until the operand stack is empty, so no
    // half-computed expression is dropped.
    if (executed >= MUSPROG_SLICE_OPCODES && s.operand_count == 0) break;
    // Catches a program that keeps operands on the stack in an endless loop, which the soft limit
    // would not stop.
    if (executed >= MUSPROG_RUNAWAY) {
      s.error = true;
      break;
    }
    step(&s);
    // Selecting an entry may have closed the bank and with it the track.
    if (!snd_MusicTrack.program) return;
  }
  if (s.error) {
    // A program error silences the music rather than reading or writing outside the program.
    snd_StopMusicTrack();
    return;
  }
  snd_MusicTrack.pc = s.pc;
}

void snd_SetMusicVar(int32_t n, int32_t value) {
  // n counts whole words, so globals of 10 bytes offer n = 0 and 1. The sign is tested before the
  // unsigned cast.
  if (!snd_MusicTrack.variables || n < 0 || static_cast<uint32_t>(n) >= snd_MusicTrack.module->globals_size / 4) return;
  std::memcpy(globals() + 4 * n, &value, 4);
}

int32_t snd_GetMusicVar(int32_t n) {
  if (!snd_MusicTrack.variables || n < 0 || static_cast<uint32_t>(n) >= snd_MusicTrack.module->globals_size / 4)
    return 0;
  int32_t v;
  std::memcpy(&v, globals() + 4 * n, 4);
  return v;
}

uint32_t snd_MusicProgramChecksum() {
  if (!g_loaded) return 0;
  uint32_t c = 0;
  // Rotating after each addition makes the order of bytes matter: 1 then 2 gives 2, then 8, while
  // 2 then 1 gives 4, then 10.
  for (uint32_t i = 0; i < g_loaded->size; ++i) c = rotl(c + g_loaded->image[i], 1);
  return c;
}

// The table is copied, so the caller's structure need not stay alive.
void snd_SetMusicProgramHooks(const MUSPROG_BANK_HOOKS* hooks) { g_hooks = hooks ? *hooks : kBankHooks; }
