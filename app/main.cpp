// sunkiss: the game's executable: a window on real time, or the headless clock with --headless.
#include "app/game_run.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return sk::RunGame(args, std::cout, std::cerr, sk::NativeWindowOpener());
}
