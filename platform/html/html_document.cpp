/*
 * Turns an HTML fragment into plain text laid out roughly as a browser would show it. Gumbo parses
 * the fragment into a tree, and a depth-first walk passes text and the line breaks of block
 * elements to a TextWriter. The writer collapses white space, merges neighbouring breaks and holds
 * both back until more output follows. Lines end in CR LF, cells of a row are parted by tabs, and
 * non-breaking spaces come out as plain ones.
 */
#include "platform/html/html_document.h"

#include <gumbo.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace platform {

namespace {

// Frees the whole tree on every return path. The default options fit because the parse changes
// only the fragment fields of its copy, not the allocator.
struct OutputDeleter {
  void operator()(GumboOutput* output) const {
    gumbo_destroy_output(&kGumboDefaultOptions, output);
  }
};

// Elements whose whole subtree is left out of the text: the walk drops them before visiting a
// child.
bool is_skipped(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_META:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_BASE:
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_AUDIO:
    case GUMBO_TAG_VIDEO:
    case GUMBO_TAG_CANVAS:
      return true;
    default:
      return false;
  }
}

// Line breaks that the element requires before and after its content.
int block_breaks(GumboTag tag) {
  // Two breaks leave an empty line around a paragraph, one only starts a new line, and 0 marks an
  // element that flows inline.
  switch (tag) {
    case GUMBO_TAG_P:
      return 2;
    case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_CENTER:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_DETAILS:
    case GUMBO_TAG_DIR:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_FIELDSET:
    case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_HGROUP:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_LEGEND:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_LISTING:
    case GUMBO_TAG_MAIN:
    case GUMBO_TAG_MENU:
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_PLAINTEXT:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_SUMMARY:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_XMP:
      return 1;
    default:
      return 0;
  }
}

bool keeps_white_space(GumboTag tag) {
  return tag == GUMBO_TAG_PRE || tag == GUMBO_TAG_LISTING || tag == GUMBO_TAG_XMP ||
         tag == GUMBO_TAG_PLAINTEXT;
}

bool is_cell(const GumboNode* node) {
  return node->type == GUMBO_NODE_ELEMENT &&
         (node->v.element.tag == GUMBO_TAG_TD || node->v.element.tag == GUMBO_TAG_TH);
}

// The children of a node that has any: the document, elements and templates.
const GumboVector* children_of(const GumboNode* node) {
  switch (node->type) {
    case GUMBO_NODE_DOCUMENT:
      return &node->v.document.children;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
      return &node->v.element.children;
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_CDATA:
    case GUMBO_NODE_COMMENT:
    case GUMBO_NODE_WHITESPACE:
      break;
  }
  return nullptr;
}

// A cell followed by another cell of its row gets a tab.
bool has_next_cell(const GumboNode* cell) {
  const GumboVector* siblings = cell->parent ? children_of(cell->parent) : nullptr;
  if (!siblings) return false;
  // The search passes over anything between cells, such as white space nodes. The last cell of a
  // row finds none, so no line ends in a tab for it.
  for (unsigned k = cell->index_within_parent + 1; k < siblings->length; ++k)
    if (is_cell(static_cast<const GumboNode*>(siblings->data[k]))) return true;
  return false;
}

// Builds the output with collapsed spaces and required breaks kept pending. They are written only
// when something follows, so those at the very end vanish; line_break and tab write at once.
class TextWriter {
 public:
  void text(std::string_view s, bool keep_white_space) {
    if (keep_white_space) {
      for (char c : s) {
        if (c == '\n') {
          line_break();
        } else {
          put(c);
        }
      }
      return;
    }
    for (char c : s) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
        // Only noted here, so a run such as "a \n b" gives "a b". The flag outlives the call, so
        // white space split over neighbouring inline elements still gives one space.
        pending_space_ = true;
      } else {
        put(c);
      }
    }
  }
  void require_breaks(int n) {
    if (n == 0) return;
    // Neighbouring requirements merge to the larger instead of adding up: a closing div (1)
    // followed by an opening paragraph (2) gives 2 breaks, not 3. Spaces at a block's edge are
    // dropped.
    pending_breaks_ = std::max(pending_breaks_, n);
    pending_space_ = false;
  }
  void line_break() {
    flush_breaks();
    out_ += "\r\n";
    at_line_start_ = true;
    pending_space_ = false;
  }
  void tab() {
    flush_breaks();
    out_ += '\t';
    at_line_start_ = true;  // no collapsed space right after a tab
    pending_space_ = false;
  }
  std::string finish() {
    std::string result;
    result.reserve(out_.size());
    for (size_t i = 0; i < out_.size(); ++i) {
      // The bytes C2 A0 are a non-breaking space in UTF-8. They are replaced only now, after
      // collapsing, so that several in a row all survive as spaces.
      if (out_[i] == '\xC2' && i + 1 < out_.size() && out_[i + 1] == '\xA0') {
        result += ' ';
        ++i;
      } else {
        result += out_[i];
      }
    }
    return result;
  }

 private:
  void flush_breaks() {
    // Breaks required before any output are discarded, so the text does not open with empty lines.
    if (!out_.empty())
      for (int k = 0; k < pending_breaks_; ++k) {
        out_ += "\r\n";
        at_line_start_ = true;
      }
    pending_breaks_ = 0;
  }
  void put(char c) {
    // Breaks go first: a space noted since they were required would stand at the start of the new
    // line, so it is dropped.
    if (pending_breaks_ > 0) {
      flush_breaks();
      pending_space_ = false;
    }
    if (pending_space_ && !at_line_start_) out_ += ' ';
    pending_space_ = false;
    out_ += c;
    at_line_start_ = false;
  }

  std::string out_;
  int pending_breaks_ = 0;
  bool pending_space_ = false;
  bool at_line_start_ = true;
};

}  // namespace

std::string html_body_outer_text(std::string_view utf8_fragment) {
  GumboOptions options = kGumboDefaultOptions;
  // Parses the input as the content of a body element, so no surrounding document is needed.
  options.fragment_context = GUMBO_TAG_BODY;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  std::unique_ptr<GumboOutput, OutputDeleter> output(
      gumbo_parse_with_options(&options, utf8_fragment.data(), utf8_fragment.size()));
  if (!output) return {};

  // An explicit stack, so that deeply nested markup cannot exhaust the call stack.
  struct Frame {
    // One open node of the walk. next_child stays 0 until the first child is pushed, which marks
    // the first visit; preformatted counts the enclosing elements that keep white space, the node
    // itself included.
    const GumboNode* node;
    unsigned next_child;
    int preformatted;
  };
  TextWriter writer;
  std::vector<Frame> stack{{output->root, 0, 0}};
  while (!stack.empty()) {
    // This reference points into the vector, so it must not be used after the push_back below,
    // which may move the frames.
    Frame& frame = stack.back();
    const GumboNode* node = frame.node;
    // Each kind of node by its own fields: text, CDATA and white space are rendered text;
    // comments and template contents are never rendered.
    switch (node->type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_CDATA:
      case GUMBO_NODE_WHITESPACE:
        writer.text(node->v.text.text, frame.preformatted > 0);
        [[fallthrough]];
      case GUMBO_NODE_COMMENT:
      case GUMBO_NODE_TEMPLATE:
        stack.pop_back();
        continue;
      case GUMBO_NODE_DOCUMENT:
      case GUMBO_NODE_ELEMENT:
        break;
    }
    const GumboVector& children = *children_of(node);
    // The document node has no tag of its own; the html tag stands in, which requires no breaks
    // and is not skipped.
    const GumboTag tag = node->type == GUMBO_NODE_ELEMENT ? node->v.element.tag : GUMBO_TAG_HTML;
    // Opening work, done once per element. A childless element also passes here once, since it is
    // popped in the same round.
    if (frame.next_child == 0) {
      if (tag == GUMBO_TAG_BR) writer.line_break();
      writer.require_breaks(block_breaks(tag));
      if (is_skipped(tag) || tag == GUMBO_TAG_BR) {
        stack.pop_back();
        continue;
      }
    }
    if (frame.next_child < children.length) {
      const auto* child = static_cast<const GumboNode*>(children.data[frame.next_child++]);
      const bool child_keeps =
          child->type == GUMBO_NODE_ELEMENT && keeps_white_space(child->v.element.tag);
      // Descendants inherit the count, so text in a bold element inside a pre keeps its white
      // space too. Popping the frame restores the outer state.
      stack.push_back({child, 0, frame.preformatted + (child_keeps ? 1 : 0)});
      continue;
    }
    // Reached once all children are done: the closing breaks stay pending, and a tab flushes them
    // first. Cells "a" and "b" give "a", tab, "b"; if "a" is in a paragraph, its two breaks come
    // before the tab.
    writer.require_breaks(block_breaks(tag));
    if (is_cell(node) && has_next_cell(node)) writer.tab();
    stack.pop_back();
  }
  return writer.finish();
}

}  // namespace platform
