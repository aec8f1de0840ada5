#pragma once
// The body of a fetched page, kept as received. Its bytes are private: the transfer that
// receives them fills it, and only the page reader (core/page_text.h) reads them, so that
// every reading of a page keeps the page reader's rules (a zero byte reads as a blank).
#include <cstddef>
#include <string>
#include <string_view>

namespace platform::inet {
class PageBody;
class Transfer;
}  // namespace platform::inet

// The page reader, declared here so that it can be named the body's only reader.
enum class Charset;
std::string page_text_of(const platform::inet::PageBody& body, Charset charset,
                         std::string_view remove);

namespace platform::inet {

class PageBody {
 public:
  PageBody() = default;
  bool empty() const { return bytes_.empty(); }
  size_t size() const { return bytes_.size(); }

 private:
  std::string bytes_;
  friend class Transfer;  // receives the bytes
  friend std::string(::page_text_of)(const PageBody& body, Charset charset,
                                     std::string_view remove);
  friend struct PageBodyTestPeer;  // the tests that check the bytes exactly as received
};

}  // namespace platform::inet
