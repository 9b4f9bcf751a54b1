#!/usr/bin/env bash
# Runs each fuzz target for a bounded time, seeded from its corpus in tests/fuzz/corpus/<name>; fails when any
# target finds a crash, a hang, a leak or a sanitizer report (the input is kept under build/fuzz/artifacts).
# New inputs the fuzzer finds go to build/fuzz/found/<name>, never into the source tree.
#   tests/fuzz/run.sh BUILD_DIR [NAME...]      FUZZ_SECONDS (default 60) per target
set -uo pipefail

build=${1:?usage: run.sh BUILD_DIR [NAME...]}
shift
here=$(cd "$(dirname "$0")" && pwd)
seconds=${FUZZ_SECONDS:-60}
names=("$@")
[[ ${#names[@]} -eq 0 ]] && names=(scene_file json_client color encrypted_prefs input_script anim_json sound_recipe prefs_file)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=()
for name in "${names[@]}"; do
  exe="$build/tests/fuzz/fuzz_$name"
  if [[ ! -x "$exe" ]]; then
    echo "fuzz: $name: no executable $exe" >&2
    failed+=("$name")
    continue
  fi
  found="$build/fuzz/found/$name"
  artifacts="$build/fuzz/artifacts/$name/"
  mkdir -p "$found" "$artifacts"
  dict=()
  [[ -f "$here/$name.dict" ]] && dict=(-dict="$here/$name.dict")
  echo "fuzz: $name for ${seconds}s" >&2
  log="$build/fuzz/$name.log"
  if "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 \
       -artifact_prefix="$artifacts" "${dict[@]}" "$found" "$here/corpus/$name" >"$log" 2>&1; then
    grep -E "^(stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb)" "$log" | sed "s/^/fuzz: $name: /" >&2
  else
    echo "fuzz: $name FAILED; log $log, input in $artifacts" >&2
    grep -E "ERROR|broken promise|SUMMARY|runtime error" "$log" | head -5 >&2
    failed+=("$name")
  fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: ${#names[@]} targets, ${seconds}s each, no crash"
