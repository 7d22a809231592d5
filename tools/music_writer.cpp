// The music bank writer and the music program assembler.
#include "tools/music_writer.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

// Little-endian, unlike the MIDI writer's numbers.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Overwrites four bytes that must already exist; it never grows the vector. Used for tables and
// operands whose values are known only later.
void set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Silence is 128, full level 255 or 1. 0.5 becomes 192 and -0.5 becomes 64; levels beyond full
// scale are clamped instead of wrapping.
uint8_t unsigned8(float v) {
  long s = std::lround(v * 127.0f) + 128;
  return static_cast<uint8_t>(s < 0 ? 0 : (s > 255 ? 255 : s));
}

// What an opcode name takes after it.
enum Operands { NONE, BYTE, BYTE2, BYTE_IGNORED, WORD, PUSH, JUMP, CALL, NATIVE };
struct Op {
  const char* name;
  uint8_t code;
  Operands operands;
};
// The operand kind selects the encoding in musw_Assemble. PUSH, WORD and NATIVE write their opcode
// themselves, and "byte" has no opcode, so its code here is not used.
const Op kOps[] = {
    {"nop", 0x00, NONE},
    {"push", 0x01, PUSH},
    {"pushw", 0x02, WORD},
    {"gload", 0x03, BYTE},
    {"lload", 0x04, BYTE},
    {"gaddr", 0x05, BYTE},
    {"laddr", 0x06, BYTE_IGNORED},
    {"caddr", 0x07, BYTE},
    {"gstore", 0x08, BYTE},
    {"lstore", 0x09, BYTE},
    {"gcopy", 0x0A, BYTE2},
    {"lcopy", 0x0B, BYTE2},
    {"track", 0x0C, NONE},
    {"clear", 0x0F, NONE},
    {"add", 0x10, NONE},
    {"sub", 0x11, NONE},
    {"mul", 0x12, NONE},
    {"div", 0x13, NONE},
    {"mod", 0x14, NONE},
    {"and", 0x15, NONE},
    {"or", 0x16, NONE},
    {"band", 0x17, NONE},
    {"bor", 0x18, NONE},
    {"bxor", 0x19, NONE},
    {"neg", 0x1A, NONE},
    {"not", 0x1B, NONE},
    {"shl", 0x1C, NONE},
    {"shr", 0x1D, NONE},
    {"lnot", 0x1E, NONE},
    {"eq", 0x20, NONE},
    {"ne", 0x21, NONE},
    {"ge", 0x22, NONE},
    {"le", 0x23, NONE},
    {"gt", 0x24, NONE},
    {"lt", 0x25, NONE},
    {"ginc", 0x28, BYTE},
    {"gdec", 0x29, BYTE},
    {"linc", 0x2A, BYTE},
    {"ldec", 0x2B, BYTE},
    {"jmp", 0x30, JUMP},
    {"jz", 0x31, JUMP},
    {"jnz", 0x32, JUMP},
    {"native", 0x33, NATIVE},
    {"call", 0x34, CALL},
    {"args", 0x38, BYTE},
    {"ret", 0x39, NONE},
    {"yield", 0x3A, NONE},
    {"goto", 0x3B, BYTE},
    {"play", 0x3E, BYTE},
    {"restart", 0x3F, NONE},
    {"byte", 0x00, BYTE},
};
// Other natives are given by number.
const std::map<std::string, int> kNatives = {{"value", 0}, {"random", 1}, {"volume", 8}, {"fade", 9}};

// An operand left open while assembling: its label may come later, and the code's place in the
// module depends on how many states and constants there are in the end.
struct Fixup {
  size_t at;          // in the code
  std::string label;  // target
  bool call;          // module-relative (else code-relative)
  int line;
};

// States and labels are positions counted from the start of the module's code; module_bytes turns
// them into offsets from the module's start where the file needs those.
struct Module {
  std::string name;
  uint32_t globals = 0, locals = 0, args = 0, start = 0;
  std::vector<uint32_t> constants;
  std::vector<uint32_t> states;  // code positions
  std::map<std::string, uint32_t> labels;
  std::vector<uint8_t> code;
  std::vector<Fixup> fixups;
};

// Base 0 takes decimal, 0x hexadecimal and leading-zero octal, so 010 is 8. The whole word must be
// used up: 12x is refused.
bool number(const std::string& word, long long* v) {
  if (word.empty()) return false;
  char* end = nullptr;
  *v = std::strtoll(word.c_str(), &end, 0);
  return end && *end == 0;
}

// The module's bytes from its start: header, state table, constant table, constants, code.
std::vector<uint8_t> module_bytes(const Module& m) {
  // The fixed header's size. With two states and one constant the state table is at 72, the
  // constant table at 80, the constant at 84 and the code at 88.
  const uint32_t states_at = 72;
  const uint32_t constants_at = states_at + 4 * static_cast<uint32_t>(m.states.size());
  const uint32_t data_at = constants_at + 4 * static_cast<uint32_t>(m.constants.size());
  const uint32_t code_at = data_at + 4 * static_cast<uint32_t>(m.constants.size());
  std::vector<uint8_t> out(72, 0);
  // Stops at 15 characters so that a zero always ends the 16-byte name field.
  for (size_t i = 0; i < m.name.size() && i < 15; ++i) out[8 + i] = static_cast<uint8_t>(m.name[i]);
  set32(out, 24, m.globals);
  set32(out, 28, m.locals);
  set32(out, 32, code_at);
  set32(out, 36, states_at);
  set32(out, 40, static_cast<uint32_t>(m.states.size()));
  set32(out, 44, m.start);
  set32(out, 48, constants_at);
  set32(out, 52, static_cast<uint32_t>(m.constants.size()));
  set32(out, 60, m.args);
  for (uint32_t s : m.states) put32(out, code_at + s);
  // Each table entry is the offset of a constant, not its value; the values follow the table.
  for (size_t i = 0; i < m.constants.size(); ++i) put32(out, data_at + 4 * static_cast<uint32_t>(i));
  for (uint32_t c : m.constants) put32(out, c);
  std::vector<uint8_t> code = m.code;
  // With code at 88 and a label at 10, a jump gets 10 and a call 98. The lookup cannot fail, since
  // musw_Assemble has checked every label.
  for (const Fixup& f : m.fixups) set32(code, f.at, m.labels.at(f.label) + (f.call ? code_at : 0));
  out.insert(out.end(), code.begin(), code.end());
  return out;
}

}  // namespace

// Each entry needs as many right samples as left ones, and a chunk size of at least 10: eight
// header bytes and one two-byte frame.
std::vector<uint8_t> musw_BuildBank(const std::vector<MUSW_ENTRY>& entries) {
  std::vector<uint8_t> out(24, 0);
  const uint32_t table = 24;
  set32(out, 16, table);
  set32(out, 20, static_cast<uint32_t>(entries.size()));
  // Room for all the 32-byte records is made before any audio, so the chunk positions are final
  // when they are recorded.
  out.resize(table + 32 * entries.size(), 0);
  for (size_t i = 0; i < entries.size(); ++i) {
    const MUSW_ENTRY& e = entries[i];
    const uint32_t data = e.chunk_size - 8;
    const size_t frames = e.left.size();
    const uint32_t start = static_cast<uint32_t>(out.size());
    // An entry without frames still passes through once and gets one silent chunk; the break below
    // then ends it.
    for (size_t f = 0; f < frames || f == 0;) {
      // Filled with 128, silence, so a partly used last chunk keeps its full size.
      std::vector<uint8_t> chunk(e.chunk_size, 128);
      uint32_t count = 0;
      // A chunk size of 4008 holds 4000 data bytes, 2000 frames; 5000 frames take three chunks,
      // the last with a count of 2000.
      while (count + 2 <= data && f < frames) {
        chunk[8 + count] = unsigned8(e.left[f]);
        chunk[9 + count] = unsigned8(e.right[f]);
        count += 2;
        ++f;
      }
      // The count is in bytes of audio, without header or padding.
      set32(chunk, 0, count);
      set32(chunk, 4, static_cast<uint32_t>(e.left_shift) | static_cast<uint32_t>(e.right_shift) << 8);
      out.insert(out.end(), chunk.begin(), chunk.end());
      if (frames == 0) break;
    }
    const size_t at = table + 32 * i;
    set32(out, at + 16, start);
    // The length covers whole chunks, headers and padding included: three chunks of 4008 are
    // 12024.
    set32(out, at + 20, static_cast<uint32_t>(out.size()) - start);
    set32(out, at + 24, e.chunk_size);
  }
  return out;
}

// One pass over the lines collects the modules' code, then the labels are checked, and only then
// are the bytes laid out. Any failure returns an empty vector; an empty source still gives a
// 16-byte header with no modules.
std::vector<uint8_t> musw_Assemble(const std::string& source, std::string* error) {
  std::vector<Module> modules;
  std::istringstream in(source);
  std::string line;
  int line_number = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(line_number) + ": " + why;
    return std::vector<uint8_t>{};
  };
  while (std::getline(in, line)) {
    ++line_number;
    size_t comment = line.find(';');
    // Cut before splitting into words, so a line with only a comment counts as blank.
    if (comment != std::string::npos) line.resize(comment);
    std::istringstream words(line);
    std::string op;
    if (!(words >> op)) continue;
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    if (op == "module") {
      if (args.size() != 1) return fail("module takes a name");
      modules.push_back({});
      modules.back().name = args[0];
      continue;
    }
    if (modules.empty()) return fail("no module yet");
    // Valid for this line only: a later "module" may move the vector's elements.
    Module& m = modules.back();
    long long v = 0;
    auto one_number = [&](uint32_t* to) {
      if (args.size() != 1 || !number(args[0], &v)) return false;
      *to = static_cast<uint32_t>(v);
      return true;
    };
    if (op == "globals" || op == "locals" || op == "argarea" || op == "start") {
      // The argument area is set by "argarea" because "args" is an opcode.
      uint32_t* to = op == "globals" ? &m.globals : op == "locals" ? &m.locals : op == "argarea" ? &m.args : &m.start;
      if (!one_number(to)) return fail(op + " takes a number");
      continue;
    }
    if (op == "const") {
      uint32_t c;
      if (!one_number(&c)) return fail("const takes a number");
      m.constants.push_back(c);
      continue;
    }
    if (op == "state") {
      m.states.push_back(static_cast<uint32_t>(m.code.size()));
      continue;
    }
    if (op == "label") {
      // Labels belong to their module, so two modules may use the same name.
      if (args.size() != 1 || m.labels.count(args[0])) return fail("label takes a new name");
      m.labels[args[0]] = static_cast<uint32_t>(m.code.size());
      continue;
    }
    const Op* found = nullptr;
    for (const Op& o : kOps)
      if (op == o.name) found = &o;
    if (!found) return fail("unknown opcode " + op);
    auto byte_arg = [&](size_t i, uint8_t* b) {
      // Out-of-range values are refused, not cut to 8 bits.
      if (i >= args.size() || !number(args[i], &v) || v < 0 || v > 255) return false;
      *b = static_cast<uint8_t>(v);
      return true;
    };
    uint8_t b0 = 0, b1 = 0;
    switch (found->operands) {
      case NONE:
        if (!args.empty()) return fail(op + " takes nothing");
        m.code.push_back(found->code);
        break;
      case BYTE:
        if (args.size() != 1 || !byte_arg(0, &b0)) return fail(op + " takes a byte");
        if (op != "byte") m.code.push_back(found->code);
        m.code.push_back(b0);
        break;
      case BYTE_IGNORED:
        if (args.size() != 1 || !byte_arg(0, &b0)) return fail(op + " takes a byte");
        // The instruction is three bytes long, with a zero after the operand.
        m.code.insert(m.code.end(), {found->code, b0, 0});
        break;
      case BYTE2:
        if (args.size() != 2 || !byte_arg(0, &b0) || !byte_arg(1, &b1)) return fail(op + " takes two bytes");
        m.code.insert(m.code.end(), {found->code, b0, b1});
        break;
      case WORD:
      case PUSH:
        if (args.size() != 1 || !number(args[0], &v)) return fail(op + " takes a number");
        // push takes the short form where it fits: 200 is 01 C8, while 300 becomes 02 2C 01 00 00.
        // pushw always takes the long form.
        if (found->operands == PUSH && v >= 0 && v <= 255) {
          m.code.insert(m.code.end(), {0x01, static_cast<uint8_t>(v)});
        } else {
          m.code.push_back(0x02);
          put32(m.code, static_cast<uint32_t>(v));
        }
        break;
      case JUMP:
      case CALL:
        if (args.size() != 1) return fail(op + " takes a label");
        m.code.push_back(found->code);
        // Recorded after the opcode, so the position is the operand's. The four zero bytes hold
        // its place, and filling them in later moves no label or state.
        m.fixups.push_back({m.code.size(), args[0], found->operands == CALL, line_number});
        put32(m.code, 0);
        break;
      case NATIVE: {
        if (args.size() != 1) return fail("native takes a number or a name");
        auto named = kNatives.find(args[0]);
        if (named != kNatives.end())
          v = named->second;
        else if (!number(args[0], &v) || v < 0 || v > 255)
          return fail("unknown native " + args[0]);
        m.code.insert(m.code.end(), {0x33, static_cast<uint8_t>(v)});
        break;
      }
    }
  }
  // Checked once all lines are read, since jumps may go forward. The line number is set back so
  // that the message names the jump, not the end of the source.
  for (Module& m : modules)
    for (const Fixup& f : m.fixups)
      if (!m.labels.count(f.label)) {
        line_number = f.line;
        return fail("no label " + f.label);
      }
  std::vector<uint8_t> out = {'S', 'C', 'R', '0'};
  put32(out, 0);
  put32(out, static_cast<uint32_t>(modules.size()));
  // The module table's offset, just past this 16-byte header.
  put32(out, 16);
  const size_t table = out.size();
  out.resize(table + 4 * modules.size(), 0);
  for (size_t i = 0; i < modules.size(); ++i) {
    // The offset counts from the start of the file and must be taken before the module is
    // appended.
    set32(out, table + 4 * i, static_cast<uint32_t>(out.size()));
    std::vector<uint8_t> bytes = module_bytes(modules[i]);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}
