#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer) and runs each fuzzer for a bounded time on copies
# of its seeds. A finding fails the run.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
seconds="${FUZZ_SECONDS:-60}"
cmake --preset fuzz -DTIBROVA_TESTS=OFF -DTIBROVA_BENCH=OFF >/dev/null
cmake --build --preset fuzz --target fuzzers -j "$(nproc)"
shopt -s nullglob
# Every fuzzer runs at the same time (each on one core), so the whole run takes about `seconds`.
names=()
for fuzzer in build/fuzz/fuzz/fuzz_*; do
    [[ -x "$fuzzer" ]] || continue
    name="${fuzzer##*/fuzz_}"
    corpus="build/fuzz/corpus/$name"
    mkdir -p "$corpus"
    [[ -d "Fuzz/$name/seeds" ]] && cp -n Fuzz/"$name"/seeds/* "$corpus"/ 2>/dev/null || true
    args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1)
    [[ -f "Fuzz/$name/$name.dict" ]] && args+=(-dict="Fuzz/$name/$name.dict")
    echo "== fuzzing $name for ${seconds}s"
    "$fuzzer" "${args[@]}" -artifact_prefix="build/fuzz/$name-" "$corpus" > "build/fuzz/$name.log" 2>&1 &
    names+=("$name:$!")
done
status=0
for entry in "${names[@]}"; do
    name="${entry%%:*}"
    if ! wait "${entry##*:}"; then
        echo "fuzzer $name found a problem:"
        tail -40 "build/fuzz/$name.log"
        status=1
    else
        echo "== $name: $(grep -E 'stat::number_of_executed_units' "build/fuzz/$name.log" | tail -1)"
    fi
done
exit $status
