// A small program for the single-instance test: "first" when it runs alone on its folder
// (then waits for a later start to ask for it, and ends with 7), exit code 0 when another
// one runs there. Usage: instance_helper name folder
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

#include "platform/system/instance.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) return 2;
  platform::system::SingleInstance instance(argv[1], argv[2]);
  if (!instance.first()) return 0;
  instance.on_activate([] {
    std::puts("activated");
    std::fflush(stdout);
    QCoreApplication::exit(7);
  });
  std::puts("first");
  std::fflush(stdout);
  QTimer::singleShot(30000, [] { QCoreApplication::exit(3); });
  return app.exec();
}
