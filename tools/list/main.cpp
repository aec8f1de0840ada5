/*
 * Passes the arguments after the program's name to the list tool and exits with its code.
 */
#include <iostream>

#include "tools/list/list_tool.h"

int main(int argc, char** argv) {
  return run_list_tool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
