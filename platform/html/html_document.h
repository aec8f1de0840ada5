#pragma once
// In place of the system's HTML document object: the text a browser gives as the outer
// text of a body whose inner HTML is set to a fragment. Parsed with gumbo as the HTML
// parsing rules say, then walked as a browser renders text: script, style and other
// unrendered elements dropped, white space collapsed, line breaks at <br> and block ends,
// a blank line around paragraphs, a tab between table cells.
#include <string>
#include <string_view>

namespace platform {

// UTF-8 in, UTF-8 out, line breaks CR LF. A no-break space comes out as a plain space.
std::string html_body_outer_text(std::string_view utf8_fragment);

}  // namespace platform
