#!/usr/bin/env bash
# Shows, outside our code, the exit-time crash of LeakSanitizer that a sanitizer test run
# can end with ("Tracer caught signal 11" in ScanRangeForPointers): a library opened at
# run time whose thread-local block, made on first use, starts 16 bytes into a page.
# The runtime then takes the 16 bytes before the block (its own heap header) for glibc's
# old TLS header and scans from the block's allocation-stack id. Every shift of the heap
# by one 48-byte block is tried; only the one that puts the block at page + 16 crashes.
# scripts/test.sh runs the sanitizers with intercept_tls_get_addr=0, with which no shift
# crashes (EXTRA_ASAN_OPTIONS=intercept_tls_get_addr=0 scripts/lsan_tls_guess.sh).
# Usage: scripts/lsan_tls_guess.sh  (prints the shifts that crashed)
set -euo pipefail
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cat >"$dir/tls.c" <<'C'
__thread char block[32];
char* Touch(void) { block[0] = 1; return block; }
C
cat >"$dir/main.c" <<'C'
#include <dlfcn.h>
#include <stdlib.h>
static void* keep[512];
int main(int argc, char** argv) {
  for (int i = 0; i < atoi(argv[1]); ++i) keep[i] = malloc(32);
  void* lib = dlopen(argv[2], RTLD_NOW);
  char* (*touch)(void) = (char* (*)(void))dlsym(lib, "Touch");
  return touch()[0] == 1 ? 0 : 1;
}
C
cc -shared -fPIC -o "$dir/libtls.so" "$dir/tls.c"
cc -fsanitize=address -o "$dir/main" "$dir/main.c" -ldl
for n in $(seq 0 300); do
  out=$(ASAN_OPTIONS=detect_leaks=1${EXTRA_ASAN_OPTIONS:+:$EXTRA_ASAN_OPTIONS} "$dir/main" "$n" "$dir/libtls.so" 2>&1 || true)
  if [[ $out == *"Tracer caught"* ]]; then
    echo "crashed with $n blocks before"
  fi
done
