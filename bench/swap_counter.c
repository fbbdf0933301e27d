/* Preloaded into a program under measurement: counts its eglSwapBuffers calls (the
 * presented frames of a program that draws through EGL) and keeps the running count in the file $SWAP_COUNT_FILE, so the
 * count survives the program being ended by a signal. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static unsigned long swaps;
static int fd = -2;

static void count_swap(void) {
  ++swaps;
  if (fd == -2) {
    const char* path = getenv("SWAP_COUNT_FILE");
    fd = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
  }
  if (fd < 0) return;
  char text[32];
  const int n = snprintf(text, sizeof text, "%20lu\n", swaps);
  if (n > 0) (void)!pwrite(fd, text, (size_t)n, 0);
}

typedef unsigned (*egl_swap_fn)(void*, void*);
unsigned eglSwapBuffers(void* display, void* surface) {
  static egl_swap_fn next;
  if (!next) next = (egl_swap_fn)dlsym(RTLD_NEXT, "eglSwapBuffers");
  count_swap();
  return next ? next(display, surface) : 0;
}
