// Entry point of the screen saver.
#include <cstdio>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::printf("emberleaf: the saver host is not built yet\n");
  return 0;
}
