// The lobby browser's local pages: a start page with a title, a centred heading, text, two links and an emblem.
#include "tools/content_lobby.h"

#include <cstdio>
#include <fstream>

#include "tools/terrain_pictures.h"

namespace {

constexpr int32_t EMBLEM_SIDE = 64;

// The start page names its picture as pages for other browsers do; the browser looks for the
// PCX file of the same name, found on the disk regardless of case.
const char kStartPage[] =
    "<HTML><HEAD><TITLE>Orbisnet</TITLE></HEAD>\r\n"
    "<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\" LINK=\"#0000FF\">\r\n"
    "<CENTER><H1>Orbisnet</H1></CENTER>\r\n"
    "<CENTER><IMG SRC=\"pics/Orbis.GIF\"></CENTER>\r\n"
    "<P>Welcome to the lobby of the Zephr Corvex online service. From here you meet other\r\n"
    "pilots and choose a game to join.\r\n"
    "<P><A HREF=\"news.htm\">Service news</A><BR>\r\n"
    "<A HREF=\"help.htm\">How the lobby works</A>\r\n"
    "</BODY></HTML>\r\n";

const char kNewsPage[] =
    "<HTML><HEAD><TITLE>Orbisnet - News</TITLE></HEAD>\r\n"
    "<BODY BGCOLOR=\"#FFFFFF\">\r\n"
    "<H2>Service news</H2>\r\n"
    "<P>The lobby is open for practice games every day.\r\n"
    "<P><A HREF=\"startup.htm\">Back to the start page</A>\r\n"
    "</BODY></HTML>\r\n";

const char kHelpPage[] =
    "<HTML><HEAD><TITLE>Orbisnet - Help</TITLE></HEAD>\r\n"
    "<BODY BGCOLOR=\"#FFFFFF\">\r\n"
    "<H2>How the lobby works</H2>\r\n"
    "<P>Follow a link to a page; a game chosen in the lobby starts Zephr Corvex with its server.\r\n"
    "<P><A HREF=\"startup.htm\">Back to the start page</A>\r\n"
    "</BODY></HTML>\r\n";

bool write_text(const std::string& path, const char* text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (out.good()) return true;
  std::fprintf(stderr, "content: %s: cannot write\n", path.c_str());
  return false;
}

}  // namespace

std::vector<uint8_t> content_LobbyEmblemPcx() {
  uint8_t palette[768] = {};
  const uint8_t colours[][3] = {{0, 0, 0}, {30, 70, 160}, {240, 240, 250}, {230, 180, 40}};
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t c = 0; c < 3; ++c) palette[3 * i + c] = colours[i][c];
  std::vector<uint8_t> pixels(EMBLEM_SIDE * EMBLEM_SIDE, 0);
  const int32_t centre = EMBLEM_SIDE / 2;
  for (int32_t y = 0; y < EMBLEM_SIDE; ++y) {
    for (int32_t x = 0; x < EMBLEM_SIDE; ++x) {
      int32_t dx = x - centre, dy = y - centre, d2 = dx * dx + dy * dy;
      uint8_t& p = pixels[static_cast<size_t>(y * EMBLEM_SIDE + x)];
      if (d2 < 8 * 8)
        p = 3;
      else if (d2 >= 26 * 26 && d2 < 30 * 30)
        p = 1;
      else if (d2 < 26 * 26 && (dx == 0 || dy == 0 || dx * dx * 4 + dy * dy == 26 * 26))
        p = 2;
    }
  }
  return tartw_Pcx(EMBLEM_SIDE, EMBLEM_SIDE, pixels.data(), palette);
}

bool content_WriteLobbyPages(const std::string& folder) {
  if (!write_text(folder + "/startup.htm", kStartPage) || !write_text(folder + "/news.htm", kNewsPage) ||
      !write_text(folder + "/help.htm", kHelpPage))
    return false;
  std::vector<uint8_t> emblem = content_LobbyEmblemPcx();
  std::ofstream out(folder + "/orbis.pcx", std::ios::binary);
  out.write(reinterpret_cast<const char*>(emblem.data()), static_cast<std::streamsize>(emblem.size()));
  if (out.good()) return true;
  std::fprintf(stderr, "content: %s/orbis.pcx: cannot write\n", folder.c_str());
  return false;
}
