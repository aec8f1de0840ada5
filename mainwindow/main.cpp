// The program `tessarin`.
#include "mainwindow/program.h"

int main(int argc, char** argv) {
  return program_entry(argc, argv);
}
