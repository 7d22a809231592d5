// The tokenizer's token streams: the tag table, entities and white space, comments, attributes and their bounds.
#include "lobby/html.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each token as one line: "T[text]" for a text, "<id" or "</id" for a tag, then " NAME=value" for
// each attribute.
std::vector<std::string> tokens(const std::string& page) {
  std::vector<std::string> out;
  int32_t position = 7;
  html_Rewind(&position);
  EXPECT_EQ(position, 0);
  const int32_t length = static_cast<int32_t>(page.size());
  while (const HTML_TOKEN* t = html_NextToken(page.data(), length, &position)) {
    EXPECT_LE(position, length);
    std::string line;
    if (t->id == HTML_TEXT) {
      EXPECT_STREQ(t->name, "TEXT");
      line = "T[" + std::string(t->text) + "]";
    } else {
      line = (t->open ? "<" : "</") + std::to_string(t->id);
    }
    for (int32_t i = 0; i < t->attribute_count; ++i)
      line += " " + std::string(t->attributes[i].name) + "=" + t->attributes[i].value;
    out.push_back(line);
    if (out.size() > 1000) break;
  }
  return out;
}

using Lines = std::vector<std::string>;

TEST(HtmlTokens, StreamsOfTheTagTableEntitiesWhiteSpaceCommentsAndAttributes) {
  struct Case {
    const char* what;
    std::string page;
    Lines expected;
  } cases[] = {
      {"BR in any case, with or without a blank", "<BR><br ><Br\t>", {"<12", "<12", "<12"}},
      {"a tag not in the table is skipped to its >", "a<BRX>b<blink x=1>c", {"T[a]", "T[b]", "T[c]"}},
      {"a name that only begins the table's is no match", "<Bold>x<IMGS SRC=a>", {"T[x]"}},
      {"the first entry that matches wins: B after BODY and BR", "<B><BODY><BR></B>", {"<23", "<2", "<12", "</23"}},
      {"a closing TABLE with attributes", "<TABLE border=1></TABLE border=1>", {"<8", "</8"}},
      {"a closing tag of a tag with attributes carries none", "</A HREF=x.htm>", {"</14"}},
      {"the five entities in any case, and an unknown one",
       "A&amp;B&nbsp;C &LT;&gt;&Quot; &copy; &amp",
       {"T[A&B C <>\" &copy; &amp]"}},
      {"CR LF folds with the white space after it", "one\r\n   two", {"T[one two]"}},
      {"two typed blanks stay two", "one  two", {"T[one  two]"}},
      {"lone line ends become blanks", "a\nb\rc", {"T[a b c]"}},
      {"white space at the end keeps its first character", "word \t \n<P>", {"T[word ]", "<16"}},
      {"a comment with a blank after its dashes", "<!-- note <b> -->word", {"<25", "T[word]"}},
      {"a comment ended at its opener's >", "<!-->x-->y", {"<25", "T[y]"}},
      {"a comment opener without white space is an unknown tag", "<!--note-->word", {"T[word]"}},
      {"an unclosed comment runs to the end", "<!-- open", {"<25"}},
      {"INPUT with two allowed attributes", "<INPUT TYPE=password NAME=pw>", {"<29 TYPE=password NAME=pw"}},
      {"attributes keep the page's case and drop what the tag does not allow",
       "<img src=\"Pics/Logo.gif\" width=10 UseMap=#m>",
       {"<5 src=Pics/Logo.gif UseMap=#m"}},
      {"an attribute without = has an empty value", "<OPTION SELECTED>One", {"<28 SELECTED=", "T[One]"}},
      {"a name given twice is added twice", "<A HREF=a HREF=b>", {"<14 HREF=a HREF=b"}},
      {"META's quoted CONTENT is cut at ; and its URL read on",
       "<META HTTP-EQUIV=\"Refresh\" CONTENT=\"5; URL=next.htm\">",
       {"<6 HTTP-EQUIV=Refresh CONTENT=5 URL=next.htm"}},
      {"an unquoted value ends at a blank, a quote, ; or >", "<FONT SIZE=+1;COLOR=red>", {"<13 SIZE=+1 COLOR=red"}},
      {"a tag with attributes cut by the page's end", "<A HREF=x", {"<14 HREF=x"}},
      {"a tag name at the page's end is no tag", "x<BR", {"T[x]"}},
      {"zero bytes are ordinary text", std::string("a\0b<P>\0c<P>", 11), {"T[a]", "<16", "<16"}},
  };
  for (const Case& c : cases) EXPECT_EQ(tokens(c.page), c.expected) << c.what;
}

TEST(HtmlTokens, NamesValuesTextsAndAttributeCountsStayInsideTheirFields) {
  // A 40-character name keeps 35 characters and matches no allowed name, even when it begins with one.
  const std::string forty = "HREF" + std::string(36, 'X');
  EXPECT_EQ(tokens("<A " + forty + "=a HREF=b>"), (Lines{"<14 HREF=b"}));
  // 70 allowed attributes: the first 64 are kept.
  std::string seventy = "<A";
  for (int i = 0; i < 70; ++i) seventy += " HREF=" + std::to_string(i);
  seventy += ">next";
  int32_t position = 0;
  const HTML_TOKEN* t = html_NextToken(seventy.data(), static_cast<int32_t>(seventy.size()), &position);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->attribute_count, HTML_MAX_ATTRIBUTES);
  EXPECT_STREQ(t->attributes[63].value, "63");
  t = html_NextToken(seventy.data(), static_cast<int32_t>(seventy.size()), &position);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->text, "next");
  // A value of 255 characters is whole; one of 300 returns the tag with what came before it and
  // goes on inside the value.
  const std::string v255(255, 'v');
  EXPECT_EQ(tokens("<IMG SRC=" + v255 + ">"), (Lines{"<5 SRC=" + v255}));
  const std::string v300 = std::string(255, 'w') + std::string(45, 'y');
  EXPECT_EQ(tokens("<IMG USEMAP=m SRC=\"" + v300 + "\">"),
            (Lines{"<5 USEMAP=m", "T[" + std::string(45, 'y') + "\">]"}));
  // An attribute name of 256 characters ends the stream.
  EXPECT_EQ(tokens("a<A " + std::string(256, 'n') + "=1>b<P>"), (Lines{"T[a]"}));
  EXPECT_EQ(tokens("<A " + std::string(255, 'n') + "=1>b"), (Lines{"<14", "T[b]"}));
  // A text of more than 4095 characters comes as two tokens.
  const std::string long_text(5000, 't');
  EXPECT_EQ(tokens(long_text), (Lines{"T[" + std::string(4095, 't') + "]", "T[" + std::string(905, 't') + "]"}));
}

TEST(HtmlTokens, EveryScanStopsAtThePagesLength) {
  // The bytes past the length are never read: a page cut inside a tag, an entity or a comment.
  const std::string page = "<A HREF=\"abc\">t&amp;<!-- c -->";
  for (size_t n = 0; n <= page.size(); ++n) {
    std::string cut = page.substr(0, n);
    std::vector<char> exact(cut.begin(), cut.end());
    int32_t position = 0;
    for (int i = 0; i < 20 && html_NextToken(exact.data(), static_cast<int32_t>(exact.size()), &position); ++i)
      EXPECT_LE(position, static_cast<int32_t>(n));
  }
  EXPECT_EQ(tokens(page.substr(0, 16)), (Lines{"<14 HREF=abc", "T[t&]"}));
}

}  // namespace
