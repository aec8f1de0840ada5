#include "platform/codepage/codepage.h"

#include <iconv.h>
#include <cerrno>

#include "gbk_table.inc"

namespace platform {
namespace {

// One iconv descriptor per direction and thread: opening one is far dearer than a
// short conversion, and a descriptor must not be shared between threads.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // Converts one step; returns (size_t)-1 and sets errno like iconv(3).
  size_t step(char** in, size_t* in_left, char** out, size_t* out_left) {
    return iconv(cd_, in, in_left, out, out_left);
  }
  void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

 private:
  iconv_t cd_;
};

Iconv& decoder(int code_page) {
  thread_local Iconv gbk("UTF-16LE", "CP936");
  thread_local Iconv utf8("UTF-16LE", "UTF-8");
  return code_page == cp_utf8 ? utf8 : gbk;
}

Iconv& encoder(int code_page) {
  thread_local Iconv gbk("CP936", "UTF-16LE");
  thread_local Iconv utf8("UTF-8", "UTF-16LE");
  return code_page == cp_utf8 ? utf8 : gbk;
}

// How many input bytes one character that could not be converted takes, so that it is
// replaced once and not once per byte.
enum class Unit { byte, utf8, utf16le };

size_t char_length(Unit unit, const unsigned char* p, size_t left) {
  if (unit == Unit::utf16le) {
    if (left >= 4 && (p[1] & 0xFC) == 0xD8 && (p[3] & 0xFC) == 0xDC) return 4;
    return left < 2 ? left : 2;
  }
  if (unit == Unit::utf8) {
    size_t n = p[0] >= 0xF0 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC0 ? 2 : 1;
    if (n > left) return 1;
    for (size_t i = 1; i < n; ++i)
      if ((p[i] & 0xC0) != 0x80) return 1;
    return n;
  }
  return 1;
}

// Runs the whole input through cd. A character it cannot convert is skipped and
// `replacement` (already in the output encoding) is written instead.
std::string run(Iconv& cd, std::string_view input, Unit unit, std::string_view replacement) {
  std::string out;
  if (input.empty() || !cd.valid()) return out;
  cd.reset();
  out.resize(input.size() * 2 + 16);
  char* in = const_cast<char*>(input.data());
  size_t in_left = input.size();
  size_t used = 0;
  while (true) {
    char* dst = out.data() + used;
    size_t out_left = out.size() - used;
    size_t r = cd.step(&in, &in_left, &dst, &out_left);
    used = out.size() - out_left;
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    // EILSEQ, or EINVAL for a sequence cut short at the end.
    if (out.size() - used < replacement.size()) out.resize(out.size() * 2 + replacement.size());
    out.replace(used, replacement.size(), replacement);
    used += replacement.size();
    size_t n = char_length(unit, reinterpret_cast<const unsigned char*>(in), in_left);
    in += n;
    in_left -= n;
    cd.reset();
    if (in_left == 0) break;
  }
  out.resize(used);
  return out;
}

std::u16string bytes_to_u16(const std::string& le) {
  std::u16string s(le.size() / 2, u'\0');
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<char16_t>(static_cast<unsigned char>(le[2 * i]) |
                                 (static_cast<unsigned char>(le[2 * i + 1]) << 8));
  return s;
}

}  // namespace

std::ptrdiff_t gbk_to_utf16_units(std::string_view gbk, char16_t* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(gbk.data());
  const size_t size = gbk.size();
  std::ptrdiff_t n = 0;
  for (size_t i = 0; i < size;) {
    const unsigned lead = p[i];
    if (lead < 0x80) {
      out[n++] = static_cast<char16_t>(lead);
      ++i;
      continue;
    }
    char16_t unit = 0;
    size_t length = 1;
    if (lead >= 0x81 && lead <= 0xFE && i + 1 < size && p[i + 1] >= 0x40 && p[i + 1] <= 0xFE) {
      unit = gbk_pair_units[(lead - 0x81) * 191 + (p[i + 1] - 0x40)];
      length = 2;
    } else if (lead < 0x81 || lead > 0xFE) {
      unit = gbk_single_units[lead - 0x80];
    }
    if (unit == 0) return -1;
    out[n++] = unit;
    i += length;
  }
  return n;
}

std::u16string to_utf16(std::string_view bytes, int code_page) {
  static const std::string replacement("\xFD\xFF", 2);  // U+FFFD, little-endian
  if (code_page != cp_utf8) {
    std::u16string out(bytes.size(), u'\0');
    const std::ptrdiff_t n = gbk_to_utf16_units(bytes, out.data());
    if (n >= 0) {
      out.resize(static_cast<size_t>(n));
      return out;
    }
  }
  return bytes_to_u16(
      run(decoder(code_page), bytes, code_page == cp_utf8 ? Unit::utf8 : Unit::byte, replacement));
}

std::string from_utf16(std::u16string_view text, int code_page) {
  std::string le(text.size() * 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    le[2 * i] = static_cast<char>(text[i] & 0xFF);
    le[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  return run(encoder(code_page), le, Unit::utf16le, "?");
}

std::string gbk_to_utf8(std::string_view gbk) {
  std::u16string units(gbk.size(), u'\0');
  const std::ptrdiff_t n = gbk_to_utf16_units(gbk, units.data());
  if (n >= 0) {
    // The table's units are all of the Basic Multilingual Plane and none is a surrogate.
    std::string out;
    out.reserve(static_cast<size_t>(n) * 3);
    for (std::ptrdiff_t i = 0; i < n; ++i) {
      const unsigned c = units[static_cast<size_t>(i)];
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    return out;
  }
  thread_local Iconv cd("UTF-8", "CP936");
  return run(cd, gbk, Unit::byte, "\xEF\xBF\xBD");
}

std::string utf8_to_gbk(std::string_view utf8) {
  thread_local Iconv cd("CP936", "UTF-8");
  return run(cd, utf8, Unit::utf8, "?");
}

}  // namespace platform
