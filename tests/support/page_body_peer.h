#pragma once
// The tests' own way to a page body's bytes, which the program reads only through the page
// reader: for the tests that check a body exactly as the transfer received it, and for those
// that hand a fixture page to the page reader as a fetch would.
#include <string>
#include <utility>

#include "platform/inet/page_body.h"

namespace platform::inet {

struct PageBodyTestPeer {
  static const std::string& bytes(const PageBody& body) { return body.bytes_; }
  static PageBody of(std::string bytes) {
    PageBody body;
    body.bytes_ = std::move(bytes);
    return body;
  }
};

}  // namespace platform::inet

namespace tessarin::test {

// The body's bytes exactly as received (a copy, so that a temporary body can be asked).
inline std::string bytes_received(const platform::inet::PageBody& body) {
  return platform::inet::PageBodyTestPeer::bytes(body);
}
// A body of these bytes, as a fetch would hand it over.
inline platform::inet::PageBody page_body_of(std::string bytes) {
  return platform::inet::PageBodyTestPeer::of(std::move(bytes));
}

}  // namespace tessarin::test
