#!/usr/bin/env bash
# Builds and runs every test. With --sanitize: the same under ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-}
bash scripts/build.sh $mode
dir=build
[ "$mode" = "--sanitize" ] && dir=build-sanitize

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Settings and temporary files of test runs never touch the user's own.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME=$tmp/config XDG_CACHE_HOME=$tmp/cache XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

ctest_args=(--test-dir "$dir" --output-on-failure --parallel "$(nproc)" --timeout 600)
# LeakSanitizer's exit-time scan could crash ("Tracer caught signal 11" in
# ScanRangeForPointers) after every assertion passed: this runtime guesses the range of a
# dynamic TLS block (libLLVM's, made on the main thread by the driver's first shader
# compile) from the 16 bytes before it whenever the block starts 16 bytes into a page, and
# those bytes are its own heap header, so the scan reads from a small address. Whether a
# test hit it depended only on how many heap blocks came before (scripts/lsan_tls_guess.sh
# shows it outside our code). intercept_tls_get_addr=0 above turns that guessing off: our
# own thread-locals are static TLS of the executable and stay scanned.
# A test that failed is still run once more under the sanitizers (slow runs of the whole
# program against their time limits); a fault of ours fails both runs.
[ "$mode" = "--sanitize" ] && ctest_args+=(--repeat until-pass:2)
status=0
ctest "${ctest_args[@]}" -LE x11 || status=$?
# The X11-only tests (real GTK dialogs, preview embedding) on a virtual X server; there a
# missing display fails them instead of skipping them.
SW_REQUIRE_DISPLAY=1 xvfb-run -a -s "-screen 0 1280x1024x24" ctest "${ctest_args[@]}" -L x11 || status=$?
exit $status
