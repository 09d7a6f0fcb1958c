#!/usr/bin/env bash
# Builds the workbook reader's fuzz target with clang-14 (libFuzzer, AddressSanitizer, UBSan) and runs it
# for SECONDS (default 5) over a corpus seeded with the test workbooks. Skips when clang-14 is missing.
#   bash tools/fuzz/run.sh [SECONDS]       e.g. 600 for a longer run by hand
set -euo pipefail
cd "$(dirname "$0")/../.."
SECONDS_TO_RUN=${1:-5}
CXX=${FUZZ_CXX:-clang++-14}
OUT=${FUZZ_DIR:-build/fuzz}
if ! command -v "$CXX" > /dev/null; then
  echo "fuzz: $CXX not found, skipped"
  exit 0
fi
mkdir -p "$OUT/corpus" "$OUT/artifacts"
BIN="$OUT/fuzz_xlsx_reader"
SOURCES="tools/fuzz/fuzz_xlsx_reader.cpp src/services/xlsx_reader.cpp src/core/app/text_cut.cpp"
if [ ! -x "$BIN" ] || [ -n "$(find $SOURCES src/services/xlsx_reader.h src/core/import/cell_value.h src/core/app/text_cut.h -newer "$BIN")" ]; then
  # shellcheck disable=SC2046
  "$CXX" -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -DQT_NO_KEYWORDS -Isrc $(pkg-config --cflags Qt6Core libzip) $SOURCES \
    $(pkg-config --libs Qt6Core libzip) -o "$BIN"
fi

# Seeds: the test workbooks, and the same packed without compression so that mutations reach the XML.
PY=/usr/bin/python3
[ -x "$PY" ] || PY=python3
if [ -z "$(ls -A "$OUT/corpus")" ]; then
  cp tests/data/import/*.xlsx "$OUT/corpus/"
  if "$PY" -c "import openpyxl" 2> /dev/null; then
    "$PY" tests/scripts/workbooks.py excel_like "$OUT/corpus/excel_like.xlsx"
    for kind in not_well_formed sheet_points_nowhere bad_shared_index beyond_last_column; do
      "$PY" tests/scripts/workbooks.py bad "$kind" "$OUT/corpus/$kind.xlsx"
    done
  fi
  "$PY" - "$OUT/corpus" << 'PYEOF'
import os, sys, zipfile
d = sys.argv[1]
for name in sorted(os.listdir(d)):
    with zipfile.ZipFile(os.path.join(d, name)) as z:
        parts = [(n, z.read(n)) for n in z.namelist()]
    with zipfile.ZipFile(os.path.join(d, "stored_" + name), "w", zipfile.ZIP_STORED) as z:
        for n, data in parts:
            z.writestr(n, data)
PYEOF
fi

echo "fuzz: running $BIN for ${SECONDS_TO_RUN}s"
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} "$BIN" "$OUT/corpus" -max_total_time="$SECONDS_TO_RUN" \
  -timeout=10 -rss_limit_mb=2048 -max_len=200000 -artifact_prefix="$OUT/artifacts/" -print_final_stats=1 2>&1 \
  | tail -n 25
