// The lobby browser's local pages: the start page and its emblem, news, help, a table, type and a sign-in form.
#include "tools/content_lobby.h"

#include <cstdio>
#include <fstream>

#include "tools/terrain_pictures.h"

namespace {

// The circles in content_LobbyEmblemPcx have fixed radii measured from the middle, 32. The ring's
// outer radius of 30 just fits, so a smaller side would cut it off. The page test also expects a
// picture 64 wide.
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

// Of these pages only this one links to the games, type and sign-in pages. The test wants exactly
// two links on the start page, so a further page is best linked from here.
const char kHelpPage[] =
    "<HTML><HEAD><TITLE>Orbisnet - Help</TITLE></HEAD>\r\n"
    "<BODY BGCOLOR=\"#FFFFFF\">\r\n"
    "<H2>How the lobby works</H2>\r\n"
    "<P>Follow a link to a page; a game chosen in the lobby starts Zephr Corvex with its server.\r\n"
    "<P><A HREF=\"games.htm\">Open games</A><BR>\r\n"
    "<A HREF=\"fonts.htm\">Headings and type</A><BR>\r\n"
    "<A HREF=\"signin.htm\">Sign in</A>\r\n"
    "<P><A HREF=\"startup.htm\">Back to the start page</A>\r\n"
    "</BODY></HTML>\r\n";

// A table of explicit column widths, its head in bold.
const char kGamesPage[] =
    "<HTML><HEAD><TITLE>Orbisnet - Games</TITLE></HEAD>\r\n"
    "<BODY BGCOLOR=\"#FFFFFF\">\r\n"
    "<H2>Open games</H2>\r\n"
    "<TABLE><TR><TH WIDTH=180><B>Game</B></TH><TH WIDTH=100><B>Pilots</B></TH><TH WIDTH=140><B>Map</B></TH></TR>\r\n"
    "<TR><TD>Morning patrol</TD><TD>3 of 8</TD><TD>Coast</TD></TR>\r\n"
    "<TR><TD>Night raid</TD><TD>6 of 8</TD><TD>Canyon</TD></TR>\r\n"
    "<TR><TD><A HREF=\"help.htm\">Practice</A></TD><TD>1 of 4</TD><TD>Desert</TD></TR>\r\n"
    "</TABLE>\r\n"
    "<P><A HREF=\"startup.htm\">Back to the start page</A>\r\n"
    "</BODY></HTML>\r\n";

// Every heading, sizes relative and absolute, colours, bold and italic.
const char kFontsPage[] =
    "<HTML><HEAD><TITLE>Orbisnet - Type</TITLE></HEAD>\r\n"
    "<BODY BGCOLOR=\"#F0F0E0\" TEXT=\"#202020\">\r\n"
    "<H1 ALIGN=CENTER>Heading one</H1><H2>Heading two</H2><H3>Heading three</H3>\r\n"
    "<H4>Heading four</H4><H5>Heading five</H5><H6>Heading six</H6>\r\n"
    "<P><FONT SIZE=\"+2\">Larger</FONT> <FONT SIZE=\"-1\">smaller</FONT> <FONT SIZE=6 COLOR=\"#C02020\">red and "
    "large</FONT>\r\n"
    "<P><B>Bold</B>, <I>italic</I> and <B><I>both</I></B>.\r\n"
    "<P><A HREF=\"startup.htm\">Back to the start page</A>\r\n"
    "</BODY></HTML>\r\n";

// The sign-in form of the lobby's server: it answers at the lobby's own address.
const char kSignInPage[] =
    "<HTML><HEAD><TITLE>Orbisnet - Sign in</TITLE></HEAD>\r\n"
    "<BODY BGCOLOR=\"#FFFFFF\">\r\n"
    "<H2>Sign in</H2>\r\n"
    "<FORM METHOD=POST ACTION=\"http://127.0.0.1/lobby/signin.cgi\">\r\n"
    "<TABLE><TR><TH WIDTH=120>Pilot name</TH><TH WIDTH=220><INPUT TYPE=TEXT NAME=user MAXLENGTH=16></TH></TR>\r\n"
    "<TR><TD>Password</TD><TD><INPUT TYPE=PASSWORD NAME=password MAXLENGTH=16></TD></TR>\r\n"
    "<TR><TD>Region</TD><TD><SELECT NAME=region><OPTION VALUE=eu>Europe<OPTION VALUE=na SELECTED>North America"
    "<OPTION>Pacific</SELECT></TD></TR>\r\n"
    "</TABLE>\r\n"
    "<INPUT TYPE=HIDDEN NAME=client VALUE=\"orbisnet 2.16\"><INPUT TYPE=HIDDEN NAME=step VALUE=1>\r\n"
    "<P><INPUT TYPE=SUBMIT VALUE=\"Sign in\">\r\n"
    "</FORM>\r\n"
    "<P><A HREF=\"startup.htm\">Back to the start page</A>\r\n"
    "</BODY></HTML>\r\n";

// Binary mode keeps the \r\n already in the page strings; text mode on Windows would turn each
// into \r\r\n. The text ends at its first zero byte, so this suits the pages but not the PCX file.
bool write_text(const std::string& path, const char* text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // A failed open leaves the stream in a failed state and the output above then does nothing, so
  // this one test covers both steps.
  if (out.good()) return true;
  std::fprintf(stderr, "content: %s: cannot write\n", path.c_str());
  return false;
}

}  // namespace

std::vector<uint8_t> content_LobbyEmblemPcx() {
  // Zeroed, so the 252 entries after the four colours are black.
  uint8_t palette[768] = {};
  // The index doubles as a meaning: the browser's mask treats index 0 as the part where the page
  // shows through, so nothing that should be seen may use it.
  const uint8_t colours[][3] = {{0, 0, 0}, {30, 70, 160}, {240, 240, 250}, {230, 180, 40}};
  // Entry i fills bytes 3i to 3i+2, so the yellow of entry 3 lands in bytes 9 to 11. The bound 4
  // must follow the rows of the colour table.
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t c = 0; c < 3; ++c) palette[3 * i + c] = colours[i][c];
  std::vector<uint8_t> pixels(EMBLEM_SIDE * EMBLEM_SIDE, 0);
  const int32_t centre = EMBLEM_SIDE / 2;
  for (int32_t y = 0; y < EMBLEM_SIDE; ++y) {
    for (int32_t x = 0; x < EMBLEM_SIDE; ++x) {
      // Squared distances spare a square root: the corner (0, 0) gives dx = dy = -32 and d2 =
      // 2048, well outside the ring's limit of 900, and so keeps index 0.
      int32_t dx = x - centre, dy = y - centre, d2 = dx * dx + dy * dy;
      uint8_t& p = pixels[static_cast<size_t>(y * EMBLEM_SIDE + x)];
      // The order matters on the axes: at dx = 0, dy = 5 the core's test (25 < 64) wins over the
      // line's. At dy = 10 the line is drawn, and at dy = 27 (729, between 676 and 900) the ring.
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

// Stops at the first file that fails and leaves those already written in place. The folder must
// exist, since opening a stream does not create one.
bool content_WriteLobbyPages(const std::string& folder) {
  if (!write_text(folder + "/startup.htm", kStartPage) || !write_text(folder + "/news.htm", kNewsPage) ||
      !write_text(folder + "/help.htm", kHelpPage) || !write_text(folder + "/games.htm", kGamesPage) ||
      !write_text(folder + "/fonts.htm", kFontsPage) || !write_text(folder + "/signin.htm", kSignInPage))
    return false;
  std::vector<uint8_t> emblem = content_LobbyEmblemPcx();
  std::ofstream out(folder + "/orbis.pcx", std::ios::binary);
  // The emblem may hold zero bytes, so it is written by its length rather than through write_text.
  out.write(reinterpret_cast<const char*>(emblem.data()), static_cast<std::streamsize>(emblem.size()));
  if (out.good()) return true;
  std::fprintf(stderr, "content: %s/orbis.pcx: cannot write\n", folder.c_str());
  return false;
}
