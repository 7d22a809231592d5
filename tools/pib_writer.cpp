// The part-information writer: header, part-name nodes, detail entries, part links and the name texts.
#include "tools/pib_writer.h"

#include "tools/kvf_writer.h"

// Computes the place of each block from the counts first, then writes the blocks in that same
// order, so that nodes can point forward without patching. Name nodes and detail entries form
// doubly linked lists, as do the links within each entry; offsets count from the file's start and
// 0 means none.
std::vector<uint8_t> pibw_Build(const std::vector<PIBW_DETAIL>& details, PIBW_LAYOUT* layout) {
  PIBW_LAYOUT local;
  if (!layout) layout = &local;
  *layout = {};
  std::vector<std::string> names;
  for (const PIBW_DETAIL& d : details)
    for (const PIBW_LINK& l : d.links) {
      bool known = false;
      // Names are kept in order of first use, and that position becomes the node's number.
      for (const std::string& n : names) known |= n == l.name;
      if (!known) names.push_back(l.name);
    }
  size_t link_count = 0;
  for (const PIBW_DETAIL& d : details) link_count += d.links.size();
  // The header is 11 words. With 2 names, 1 detail and 3 links, the details start at 84, the links
  // at 116 and the texts at 188.
  uint32_t name_nodes = 44;
  uint32_t detail_nodes = name_nodes + 20 * static_cast<uint32_t>(names.size());
  uint32_t link_nodes = detail_nodes + 32 * static_cast<uint32_t>(details.size());
  uint32_t texts = link_nodes + 24 * static_cast<uint32_t>(link_count);
  auto name_node = [&](const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return name_nodes + 20 * static_cast<uint32_t>(i);
    // Not reached for the links below, as names was gathered from these same links.
    return 0u;
  };
  std::vector<uint8_t> out;
  std::vector<uint32_t> text_offsets;
  uint32_t text_at = texts;
  // Each text takes its length plus a NUL, so text_at ends as the file's total size, which the
  // header stores.
  for (const std::string& n : names) text_offsets.push_back(text_at), text_at += static_cast<uint32_t>(n.size() + 1);
  auto u = [&out](uint32_t v) { kvfw_PutU32(&out, v); };
  u(0);
  u(text_at);
  u(0);
  u(0);
  u(names.empty() ? 0 : name_nodes);
  u(names.empty() ? 0 : name_nodes + 20 * static_cast<uint32_t>(names.size() - 1));
  u(static_cast<uint32_t>(names.size()));
  u(details.empty() ? 0 : detail_nodes);
  u(details.empty() ? 0 : detail_nodes + 32 * static_cast<uint32_t>(details.size() - 1));
  u(static_cast<uint32_t>(details.size()));
  u(0);
  for (size_t i = 0; i < names.size(); ++i) {
    uint32_t at = name_nodes + 20 * static_cast<uint32_t>(i);
    layout->names.push_back(at);
    u(i ? at - 20 : 0);
    u(i + 1 < names.size() ? at + 20 : 0);
    u(0);
    u(static_cast<uint32_t>(i));
    u(text_offsets[i]);
  }
  // This pass only works out where each entry's links will lie; the pass below restarts from
  // link_nodes and must advance by the same 24 bytes a link.
  uint32_t link_at = link_nodes;
  for (size_t i = 0; i < details.size(); ++i) {
    uint32_t at = detail_nodes + 32 * static_cast<uint32_t>(i);
    layout->details.push_back(at);
    uint32_t n = static_cast<uint32_t>(details[i].links.size());
    u(i ? at - 32 : 0);
    u(i + 1 < details.size() ? at + 32 : 0);
    u(0);
    u(details[i].lod);
    u(n ? link_at : 0);
    u(n ? link_at + 24 * (n - 1) : 0);
    u(n);
    u(0);
    link_at += 24 * n;
  }
  link_at = link_nodes;
  for (size_t i = 0; i < details.size(); ++i) {
    const auto& links = details[i].links;
    for (size_t k = 0; k < links.size(); ++k, link_at += 24) {
      layout->links.push_back(link_at);
      // The chain is closed at both ends of each entry, so it never runs into the next entry's
      // links.
      u(k ? link_at - 24 : 0);
      u(k + 1 < links.size() ? link_at + 24 : 0);
      u(detail_nodes + 32 * static_cast<uint32_t>(i));
      u(links[k].part_index);
      u(name_node(links[k].name));
      u(0);
    }
  }
  // Must follow the order and lengths used for text_offsets, or the name nodes point at the wrong
  // text.
  for (const std::string& n : names) {
    out.insert(out.end(), n.begin(), n.end());
    out.push_back(0);
  }
  return out;
}
