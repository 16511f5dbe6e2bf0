#!/usr/bin/env bash
# Runs brevicue-cli once and compares its exit status, standard output and standard error with the
# expected ones. Usage: run-golden.sh CLI STATUS STDOUT_FILE|- STDERR_FILE|- [> OUTPUT_PATH] -- ARGS...
# A "-" file means "expect nothing". With "> PATH" the output goes to that path instead of a pipe
# (e.g. /dev/full to check write errors).
set -u
cli=$1 status=$2 expected_out=$3 expected_err=$4
shift 4
redirect=""
if [[ $1 == ">" ]]; then
    redirect=$2
    shift 2
fi
[[ $1 == "--" ]] && shift

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [[ -n $redirect ]]; then
    "$cli" "$@" >"$redirect" 2>"$work/err"
else
    "$cli" "$@" >"$work/out" 2>"$work/err"
fi
actual=$?
: >>"$work/out"
# Debug builds of the framework announce their version on stderr at start-up.
grep -v '^JUCE v' "$work/err" >"$work/err.filtered" || true

failed=0
if [[ $actual != "$status" ]]; then
    echo "exit status $actual, expected $status"
    failed=1
fi
compare() {
    local what=$1 expected=$2 file=$3
    if [[ $expected == "-" ]]; then
        if [[ -s $file ]]; then
            echo "unexpected $what:"
            cat "$file"
            failed=1
        fi
    elif ! diff -u "$expected" "$file"; then
        echo "$what differs from $expected"
        failed=1
    fi
}
compare stdout "$expected_out" "$work/out"
compare stderr "$expected_err" "$work/err.filtered"
exit $failed
