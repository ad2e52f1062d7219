#!/usr/bin/env bash
# Prints what a ctest log (written with --output-on-failure) says about its failed tests:
# each failed test's status line and output (at most 150 lines each), then ctest's summary,
# so that the last lines of a long run name the failures and show their cause.
#
#   scripts/show-test-failures.sh CTEST_LOG
set -euo pipefail
log="$1"
echo "---- output of the failed tests"
awk '
  /^ *[0-9]+\/[0-9]+ Test +#[0-9]+:/ || /tests passed,/ { inside = 0 }
  /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: .*\*\*\*/ { inside = 1; shown = 0; print ""; }
  inside && shown < 150 { print; shown++ }
' "$log"
echo "---- summary"
sed -n '/tests passed,/,$p' "$log"
