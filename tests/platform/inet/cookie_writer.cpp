// A second process for the cookie file tests: stores count persistent cookies named
// prefix0, prefix1 ... in the file, saving after each one.
#include <cstdlib>
#include <string>

#include "platform/inet/inet.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  platform::inet::CookieJar jar;
  jar.attach_file(argv[1]);
  int count = std::atoi(argv[3]);
  for (int i = 0; i < count; ++i) {
    jar.set_cookie("http://www.example.test/", argv[2] + std::to_string(i),
                   "1; expires=Fri, 1-Jan-2100 1:1:1 GMT; path=/");
    jar.save();
  }
  return 0;
}
