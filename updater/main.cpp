// The updater `update`.
#include "updater/updater.h"

int main(int argc, char** argv) {
  return updater_program_entry(argc, argv);
}
