/*
 * Pins down how platform::html_body_outer_text turns a fragment of HTML into plain text, comparing
 * the result with an exact expected string. Most inputs are rows of one table, so a new rule needs
 * just a new row, and the row's name is printed when it fails. Deep nesting has a test of its own
 * because its input is built in a loop.
 */
#include "platform/html/html_document.h"

#include <gtest/gtest.h>

namespace {

// The outer text of a body holding each fragment. UTF-8 in and out.
struct Case {
  const char* name;
  const char* html;
  const char* text;
};

// Expected line breaks are CR LF even where the input holds a bare LF, as the preformatted row
// shows.
const Case cases[] = {
    {"plain text", "Hello world", "Hello world"},
    {"tags dropped, spaces collapsed", "  a  <b>bold</b>\n\t <i> it </i>  b ", "a bold it b"},
    {"named and numeric entities", "&lt;p&gt; &amp; &quot;q&quot; &#65;&#x42; &copy; &mdash;",
     "<p> & \"q\" AB \xC2\xA9 \xE2\x80\x94"},
    {"entity without semicolon", "a&ampb &nbspc", "a&b  c"},
    {"no-break spaces kept as spaces", "a&nbsp;&nbsp;b", "a  b"},
    {"script and style dropped",
     "x<script>var s = '<b>no</b>';</script>y<style>p{color:red}</style>z", "xyz"},
    {"line breaks", "one<br>two<br/><br>three", "one\r\ntwo\r\n\r\nthree"},
    {"leading break kept", "<br>a", "\r\na"},
    {"block ends", "<div>a</div><div>b</div>c", "a\r\nb\r\nc"},
    {"paragraphs leave a blank line", "<p>one</p><p>two</p>", "one\r\n\r\ntwo"},
    {"nested blocks break once", "<div><div><h2> Title </h2></div></div><div>text</div>",
     "Title\r\ntext"},
    {"nested lists", "<ul><li>a<ul><li>a1</li><li>a2</li></ul></li><li>b</li></ul>",
     "a\r\na1\r\na2\r\nb"},
    {"table cells and rows",
     "<table><tr><th>Name</th><th>Price</th></tr><tr><td>Book</td><td> 12 </td></tr></table>",
     "Name\tPrice\r\nBook\t12"},
    {"preformatted white space kept", "<pre>a  b\n  c</pre>d", "a  b\r\n  c\r\nd"},
    {"broken tags", "<div>a<b>b<p>c</div>d</i>e", "ab\r\n\r\nc\r\n\r\nde"},
    {"unclosed tag swallows nothing but itself", "a <span b", "a"},
    {"lone less-than is text", "1 < 2 and 3 > 2", "1 < 2 and 3 > 2"},
    {"comments dropped", "a<!-- <b>hidden</b> -->b", "ab"},
    {"fragment with head and title", "<title>t</title><meta charset=gbk>body", "body"},
    {"empty", "", ""},
    {"only white space", " \r\n\t ", ""},
};

TEST(HtmlBodyOuterText, Cases) {
  for (const auto& c : cases) EXPECT_EQ(platform::html_body_outer_text(c.html), c.text) << c.name;
}

TEST(HtmlBodyOuterText, DeepNestingDoesNotExhaustTheStack) {
  std::string html;
  // The 5000 blocks are left open on purpose: the end of the input has to close them. The expected
  // text also shows that nested blocks without text of their own add no line breaks.
  for (int k = 0; k < 5000; ++k) html += "<div>";
  html += "deep";
  EXPECT_EQ(platform::html_body_outer_text(html), "deep");
}

}  // namespace
