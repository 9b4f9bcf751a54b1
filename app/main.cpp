#include "engine/core/engine.h"
#include "engine/core/log.h"

int main(int argc, char** argv) {
  sk::Engine engine;
  for (int i = 0; i < 60; ++i) engine.Frame(1.0 / 60.0);
  return 0;
}
