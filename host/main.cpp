// Entry point of the screen saver.
#include "host/CMoireScreensaver.h"

int main(int argc, char** argv) {
  SetCommandLineArgs(argc, argv);
  return WinMain(nullptr, nullptr, nullptr, 1);
}
