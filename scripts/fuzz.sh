#!/usr/bin/env bash
# A fuzzing campaign with AFL++ on one fuzz target: fuzz.sh <build folder> <target> <seconds>.
# The target is built with AFL++'s instrumentation and the standard library's own checks, started
# from its saved inputs in tests/fuzz/corpus/<target>/; what AFL++ finds lands in
# <build>/findings/<target>/. Every input it kept is then replayed under AddressSanitizer and
# UndefinedBehaviorSanitizer (the sanitizer build). The campaign itself runs without them: each
# input runs in a process forked from AFL++'s fork server before main, the replay main reading the
# file named by @@ (AFL++'s own driver defers its fork server and then refuses a file argument;
# its persistent mode does not start with this instrumentation), and a sanitized process forks
# some 20 times a second, an unsanitized one hundreds of times.
set -euo pipefail

build=$1
target=$2
seconds=$3
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
corpus="$root/tests/fuzz/corpus/$target"
if [[ ! -d "$corpus" ]]; then
    echo "fuzz: no fuzz target \"$target\"; there are: $(ls "$root/tests/fuzz/corpus" | tr '\n' ' ')" >&2
    exit 2
fi

# Debian 12's afl-g++-fast refuses the distribution's current GCC (its plugin was built against
# another point release) and afl-clang-fast's clang 14 lacks C++23's std::expected, so the
# classic afl-g++ instrumentation is used, with AFL++'s runtime linked in by hand: afl-g++ drops
# that object from a link line by its file name, so it goes in under another.
mkdir -p "$build"
runtime="$build/afl-runtime.o"
cp /usr/lib/afl/afl-compiler-rt.o "$runtime"
if [[ ! -f "$build/build.ninja" ]]; then
    CXX=afl-g++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKC_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS="-D_GLIBCXX_ASSERTIONS" \
        -DKC_FUZZ_DRIVER="$(realpath "$runtime")"
fi
AFL_QUIET=1 cmake --build "$build" --target "kc_fuzz_$target"

findings="$build/findings/$target"
mkdir -p "$findings"
export AFL_SKIP_CPUFREQ=1 AFL_NO_UI=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1
export QT_QPA_PLATFORM=offscreen
# A campaign that was stopped goes on from where it was.
input=("-i" "$corpus")
if [[ -d "$findings/default/queue" ]]; then
    input=("-i" "-")
fi
afl-fuzz "${input[@]}" -o "$findings" -V "$seconds" -m none -t 2000+ -- \
    "$build/tests/fuzz/kc_fuzz_$target" @@

stats="$findings/default/fuzzer_stats"
grep -E '^(run_time|execs_done|execs_per_sec|corpus_count|edges_found|saved_crashes|saved_hangs)' "$stats"
crashes=$(find "$findings/default/crashes" -type f -name 'id:*' | wc -l)
if ((crashes > 0)); then
    echo "fuzz: $crashes crashing inputs in $findings/default/crashes" >&2
    exit 1
fi

# What the campaign kept, under the sanitizers.
sanitized="${SANITIZE_DIR:-$root/build-sanitize}"
if [[ ! -f "$sanitized/build.ninja" ]]; then
    cmake -S "$root" -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKC_SANITIZE=ON -DKC_BUILD_BENCH=OFF
fi
cmake --build "$sanitized" --target "kc_fuzz_$target"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$sanitized/tests/fuzz/kc_fuzz_$target" "$findings/default/queue"
