#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# BUILD_DIR and CMAKE_ARGS choose another build (CI uses them for the sanitizer pass).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_ARGS:-} >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
cd "$BUILD_DIR"
ctest --output-on-failure -j"$(nproc)" --timeout 300 && exit 0
# LeakSanitizer stops every thread of the process for its check at exit, from a tracer task of
# its own; that tracer can crash ("Tracer caught signal ..."; "LeakSanitizer has encountered a
# fatal error"), rarely and at random, after the test itself has passed. That is the checker's
# fault, not the test's: when it is the only fault of every failed test, those tests run once
# more. Any other failure stands.
awk -v failed=Testing/Temporary/LastTestsFailed.log '
  BEGIN { while ((getline line < failed) > 0) { sub(/^[0-9]+:/, "", line); want[line] = 1; n++ } }
  /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); cur = (name in want) ? name : ""; next }
  /^<end of output>$/ { cur = ""; next }
  cur == "" { next }
  /LeakSanitizer has encountered a fatal error/ { tracer[cur] = 1; next }
  /\[  FAILED  \]|ERROR: [A-Za-z]+Sanitizer|detected memory leaks|runtime error:/ { other[cur] = 1 }
  END {
    if (n == 0) exit 1
    for (t in want) if (!(t in tracer) || (t in other)) exit 1
  }' Testing/Temporary/LastTest.log || exit 1
echo "Only the leak checker's tracer failed; running those tests again:"
ctest --rerun-failed --output-on-failure --timeout 300
