#!/usr/bin/env bash
# The command-line program's marker and MIDI commands from the outside: exit codes, messages
# on stderr, standard input, the golden MIDI file, and that an existing file is never replaced
# without --force.
#   cli-markers-midi.sh <brevicue-cli> <fixture folder> <scratch folder>
set -uo pipefail
cli="$1"
fixtures="$2"
scratch="$3/cli-markers-midi"
rm -rf "${scratch}"
mkdir -p "${scratch}"
cd "${scratch}" || exit 1
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# expect_status <status> <stderr pattern or ""> -- command...
expect_status() {
    local expected="$1" pattern="$2"
    shift 3
    "$@" > out.txt 2> err.txt
    local status=$?
    if [ "${status}" -ne "${expected}" ]; then
        fail "$* exited ${status}, expected ${expected}; stderr: $(cat err.txt)"
    fi
    if [ -n "${pattern}" ] && ! grep -qF -- "${pattern}" err.txt; then
        fail "$*: stderr lacks '${pattern}': $(cat err.txt)"
    fi
}

# markers: success, missing rate (usage), parse errors (input), nothing to report, bad option.
expect_status 0 "" -- "${cli}" markers "${fixtures}/premiere-markers.csv" --fps "29.97 DF"
grep -q "^4     00;01;03;20  63.663600  Look  back to camera$" out.txt || fail "markers table: $(cat out.txt)"
expect_status 2 "no-header.csv: the file states no frame rate: pass --fps" -- \
    "${cli}" markers "${fixtures}/no-header.csv"
expect_status 3 "errors.csv:3: \"01:00:04:30\": frames 30 >= 30 at 29.97 DF" -- \
    "${cli}" markers "${fixtures}/errors.csv" --fps "29.97 DF"
: > empty.csv
expect_status 1 "" -- "${cli}" markers empty.csv --fps 24
expect_status 3 "absent.csv: no such file" -- "${cli}" markers absent.csv
expect_status 2 "--format-in: unknown format \"xml\"" -- "${cli}" markers empty.csv --format-in xml
expect_status 2 "--fps: unknown frame rate \"29.7\"" -- "${cli}" markers empty.csv --fps 29.7

# Standard input, JSON output.
"${cli}" markers - --fps 24 --json < "${fixtures}/hits-example-a.csv" > out.json 2> err.txt ||
    fail "markers - exited $?: $(cat err.txt)"
grep -q '"seconds_exact": "86503/24"' out.json || fail "markers --json: $(cat out.json)"

# midi: the golden file, byte for byte, from a marker file.
golden="4d546864000000060001000103c04d54726b0000005d00ff030c427265766963756520637565"
golden+="00ff54050100000000"
golden+="00ff580404021808"
golden+="00ff5103082d70"
golden+="00ff061153746172742030313a30303a30303a3030"
golden+="bc08ff06024831ca51ff06024832d267ff06024833bc08ff0602483400ff2f00"
expect_status 0 "" -- "${cli}" midi --tempo 111.957 --start 01:00:00:00 --fps 24 \
    --hits "${fixtures}/hits-example-a.csv" -o cue.mid
[ "$(od -An -v -tx1 cue.mid | tr -d " \n")" = "${golden}" ] || fail "cue.mid differs from the golden file: $(od -An -v -tx1 cue.mid)"
grep -q "tempo written as 535920 us/quarter = 111.957009 BPM" out.txt || fail "midi report: $(cat out.txt)"
grep -q "spot at 01:00:00:00" out.txt || fail "midi report: $(cat out.txt)"

# The same from hits typed as arguments.
expect_status 0 "" -- "${cli}" midi --tempo 111.957 --start 01:00:00:00 --fps 24 -o typed.mid \
    01:00:04:07@name=H1 01:00:09:15@name=H2 01:00:15:13@name=H3 01:00:19:20@name=H4
cmp -s cue.mid typed.mid || fail "typed hits give another file"

# Never replaced without --force; a failed write leaves the file as it was.
printf 'precious' > keep.mid
expect_status 4 "keep.mid exists: pass --force to replace it" -- \
    "${cli}" midi --tempo 120 --start 01:00:00:00 --fps 24 -o keep.mid 01:00:01:00
[ "$(cat keep.mid)" = "precious" ] || fail "keep.mid was changed without --force"
expect_status 4 "cannot write" -- \
    "${cli}" midi --tempo 120 --start 01:00:00:00 --fps 24 -o no-such-folder/cue.mid 01:00:01:00
# A disk that takes only the first 512 bytes of a file of a few kilobytes (a click track).
expect_status 4 "cannot write" -- \
    bash -c "ulimit -f 1; trap '' XFSZ; exec \"${cli}\" midi --tempo 120 --start 01:00:00:00 --fps 24 \
        -o keep.mid --force --click 01:05:00:00"
[ "$(cat keep.mid)" = "precious" ] || fail "a failed write damaged keep.mid"
expect_status 0 "" -- "${cli}" midi --tempo 120 --start 01:00:00:00 --fps 24 -o keep.mid --force 01:00:01:00
[ "$(head -c 4 keep.mid)" = "MThd" ] || fail "--force did not replace keep.mid"

# The project's own CSV export gives start, rate, meter and tempo by itself.
printf '%s\r\n' \
    "segment_name,timeline_included,mode,start_timecode,end_timecode,duration_seconds,fps,time_signature,tempo_bpm,bars,result_type,marker_note,timeline_total_timecode,timeline_total_seconds" \
    "Door,TRUE,Timecode,01:00:00:00,01:00:04:00,4.000,25,3/4,90.000,2,Bars/Beats,,," \
    "TIMELINE TOTAL,,,,,,,,,,Summary,,00:00:04:00,4.000" > own.csv
expect_status 0 "" -- "${cli}" midi --hits own.csv -o own.mid
midicsv own.mid > own.txt 2>&1 || fail "midicsv cannot read own.mid"
grep -q "Time_signature, 3, 2, 24, 8" own.txt || fail "own.mid meter: $(cat own.txt)"
grep -q "Tempo, 666667" own.txt || fail "own.mid tempo: $(cat own.txt)"
grep -q "SMPTE_offset, 33, 0, 0, 0, 0" own.txt || fail "own.mid offset: $(cat own.txt)"
grep -q "5760, Marker_t, \"Door\"" own.txt || fail "own.mid marker: $(cat own.txt)"

# Round trip: markers in, tempo found, MIDI written, read back by midicsv: every marker within half
# a tick of its hit (ticks converted with the file's own tempo).
#   round_trip <name> <marker file> <rate options...> -- <tempo options...>
round_trip() {
    local name="$1" file="$2"
    shift 2
    local rate=()
    while [ "$1" != "--" ]; do
        rate+=("$1")
        shift
    done
    shift
    "${cli}" markers "${file}" "${rate[@]}" --csv > "${name}.markers.csv" 2> /dev/null ||
        fail "round trip ${name}: markers"
    "${cli}" tempo --hits "${file}" "${rate[@]}" "$@" --top 1 --write-midi "${name}.mid" --json > "${name}.json" 2> "${name}.err" ||
        fail "round trip ${name}: tempo exited $?: $(cat "${name}.err")"
    midicsv "${name}.mid" > "${name}.midi.csv" || fail "round trip ${name}: midicsv"
    local start fps
    start="$(sed -n 's/^    "start": "\(.*\)",$/\1/p' "${name}.json")"
    fps="$(sed -n 's/^    "fps": "\(.*\)",$/\1/p' "${name}.json")"
    start="$("${cli}" convert "${start}" --fps "${fps}" --to seconds 2> /dev/null)"
    awk -F', ' -v start="${start}" -v name="${name}" '
        FNR == NR {
            split($0, cells, ",")
            if (FNR > 1 && cells[1] ~ /^[0-9]+$/) hits[++count] = cells[3]
            next
        }
        $3 == "Tempo" { micros = $4 }
        $3 == "Marker_t" && $4 !~ /^"Start / { ticks[++markers] = $2 }
        END {
            origin = start + 0
            if (markers != count || count == 0) { print name ": " markers " markers for " count " hits"; exit 1 }
            half_tick = 0.5 * micros / 960 / 1e6
            for (i = 1; i <= count; ++i) {
                error = origin + ticks[i] * micros / 960 / 1e6 - hits[i]
                if (error < 0) error = -error
                if (error > half_tick + 1e-6) { print name ": marker " i " is " error " s off"; exit 1 }
            }
        }' "${name}.markers.csv" "${name}.midi.csv" || fail "round trip ${name}"
}
round_trip example-a "${fixtures}/hits-example-a.csv" --fps 24 -- --start 01:00:00:00
round_trip drop-frame "${fixtures}/premiere-markers.csv" --fps "29.97 DF" -- --start "00:00:52;00" --meter 6/8 \
    --grid 1/8 --tempo 50-110
round_trip session "${fixtures}/session.txt" --

[ "$(sed -n 's/.*Tempo, //p' example-a.midi.csv)" = "535920" ] || fail "round trip example-a: tempo"

expect_status 4 "rt-exists.mid exists: pass --force to replace it" -- bash -c \
    "printf x > rt-exists.mid; exec \"${cli}\" tempo --hits \"${fixtures}/hits-example-a.csv\" --fps 24 \
        --start 01:00:00:00 --write-midi rt-exists.mid"
expect_status 2 "--pick 4: choose a rank from 1 to 3" -- "${cli}" tempo --hits "${fixtures}/hits-example-a.csv" \
    --fps 24 --start 01:00:00:00 --top 3 --write-midi pick.mid --pick 4
expect_status 2 "--pick: only with --write-midi FILE" -- "${cli}" tempo --hits "${fixtures}/hits-example-a.csv" \
    --fps 24 --start 01:00:00:00 --pick 2
expect_status 3 "errors.csv: 4 error(s) in the file" -- "${cli}" tempo --hits "${fixtures}/errors.csv" \
    --fps "29.97 DF" --start 01:00:00:00

expect_status 2 "-o FILE: missing" -- "${cli}" midi --tempo 120 --start 01:00:00:00 --fps 24 01:00:01:00

if [ "${failures}" -ne 0 ]; then
    echo "${failures} failure(s)" >&2
    exit 1
fi
echo "cli-markers-midi: all checks passed"
