// Stands in for an external player: writes each of its arguments on a line of its own to
// the file named by TESSARIN_ARGV_RECORD, then a last line "end".
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  const char* target = std::getenv("TESSARIN_ARGV_RECORD");
  if (target == nullptr) return 1;
  std::ofstream out(std::string(target) + ".part");
  for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
  out << "end\n";
  out.close();
  std::rename((std::string(target) + ".part").c_str(), target);
  return 0;
}
