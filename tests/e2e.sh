#!/usr/bin/env bash
# End-to-end check of one built program.
#
#   e2e.sh CASE NAME [--windows] [--emulated] -- COMMAND [ARG...]
#
# The cases, one per row. Each row gives the case's name, what it needs, how
# it runs and what it expects. tests/CMakeLists.txt adds a test per program
# for each row whose needs the build meets. Its Left-out line names each case
# that it leaves out, and why. The needs are:
# - a tool: python3, strace or tmux;
# - linux: a Linux program (not a Windows one under Wine);
# - native: no emulator between the test and the program, neither CTest's nor
#   the kernel's through binfmt_misc;
# - not-binfmt: no emulator of the kernel's;
# - no-sanitizers: a build without the sanitizers;
# - write-failer: a way to fail one write (strace, or for Wine the library
#   tests/fail_write.c, built by a gcc that makes 32-bit libraries).
#
#   eof            -                 standard input at end of file: exact output, status 0,
#                                    silent stderr
#   arguments      -                 the same with arguments on the command line, which are
#                                    ignored
#   stdin-closed   -                 standard input closed: the closing read fails, which ends
#                                    the wait as end of input does: exact output, status 0,
#                                    silent stderr
#   stdin-directory -                the same with standard input a directory, which cannot be
#                                    read
#   held-open      -                 standard input left open: all output arrives while the
#                                    program waits at its closing read; one character, with
#                                    standard input still open, then ends it with 0, and
#                                    nothing more is printed
#   two-chars      -                 two characters on a pipe held open: the program takes the
#                                    first and ends; a second run on the same pipe takes the
#                                    second and ends; all of it again with one, two and
#                                    five arguments (--emulated: with five alone)
#   cr-then-char   -                 the same with a CR first, which a Windows C runtime in
#                                    text mode would take together with the character after it
#   cr-lf          -                 the same with CR LF, which Enter gives on Windows: the
#                                    first run takes the CR, the second the LF
#   lone-cr        -                 a CR alone on a pipe held open: the program takes it and
#                                    ends, waiting for no second byte
#   terminal       python3,linux     standard output a pseudo-terminal: the exact output (LF as
#                                    CR LF) on the screen while the program waits; one
#                                    character ends it
#   terminal-gone  python3,linux     the terminal's master side closed after the first print
#                                    (at once where the program prints only once): the
#                                    diagnostic and 1
#   console        tmux              the program in a tmux pane, as a person sees it: the exact
#                                    text on the screen while it waits (as rendered, trailing
#                                    spaces being invisible), then Enter ends it with 0
#   console-twice  tmux              two runs of the program in one console, one after the
#                                    other (cmd.exe /c "P & echo FIRST & P & echo SECOND" under
#                                    Wine, sh -c elsewhere): one Enter ends the first run and
#                                    leaves the second waiting, with nothing of that Enter left
#                                    for it; a second Enter ends it with 0
#   full           -                 standard output on /dev/full: a one-line diagnostic,
#                                    status 1
#   closed         -                 standard output closed: a one-line diagnostic, status 1
#   cut            not-binfmt        standard output a file that cannot grow past k bytes, for
#                                    every k short of the whole output (--emulated: each k at
#                                    or next to the end of a print, or in its middle): the
#                                    first k bytes, the diagnostic and 1
#   broken-pipe    -                 standard output a pipe with no reader, SIGPIPE ignored:
#                                    the diagnostic and 1
#   sigpipe        linux             the same with SIGPIPE at its default, whatever the tests
#                                    were started with: the signal ends the program, which says
#                                    nothing
#   sigxfsz        linux             standard output a file that cannot grow at all, SIGXFSZ at
#                                    its default: the signal ends the program, which says
#                                    nothing
#   no-files       strace,python3,linux,native,no-sanitizers
#                                    under strace, in the C locale, in a user's and in French,
#                                    with the standard streams as files, pipes, /dev/null,
#                                    terminals and /dev/full: after the loader hands over, the
#                                    program makes no call but those that printing and the
#                                    closing read need (tests/no_files.py)
#   fail-once      write-failer,not-binfmt
#                                    each print reaches standard output in one write of its
#                                    own. Then, for every k up to the number of writes, the
#                                    k-th write of standard output fails once with EIO (later
#                                    ones would succeed), with standard output a file and a
#                                    character device (/dev/null): the diagnostic, 1, no
#                                    further write, and in the file the output of the writes
#                                    before it. strace sees the writes; for a Windows program
#                                    under Wine, the library that FAIL_WRITE_PRELOAD names
#                                    sees them
# --windows expects what a Windows C runtime writes: each line end as CR LF
# (text mode), and its own wording of some errors. --emulated says that an
# emulator runs the program, where each run is slow: two cases make fewer
# runs, as their rows say.
# E2E_TIMEOUT (in seconds, 30 by default) bounds every wait. Where
# E2E_STOP_AT_FAULT is set, no-files stops at the first setting whose calls
# fail the check.
set -u
export LC_ALL=C

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=expected.sh
source "$here/expected.sh"

usage() {
  echo "usage: e2e.sh CASE NAME [--windows] [--emulated] -- COMMAND [ARG...]" >&2
  exit 2
}
[[ $# -ge 4 ]] || usage
check=$1 name=$2
shift 2
line_end='\n'
terminal_line_end='\r\n'  # the terminal writes LF as CR LF
file_too_large="File too large"
broken_pipe="Broken pipe"
io_error="Input/output error"
windows=
if [[ $1 == --windows ]]; then
  windows=1
  line_end='\r\n'
  terminal_line_end='\r\r\n'
  file_too_large="Invalid argument"  # how msvcrt reports EFBIG
  broken_pipe="Invalid argument"     # and EPIPE
  io_error="Invalid argument"        # and EIO
  shift
fi
emulated=
if [[ $1 == --emulated ]]; then
  emulated=1
  shift
fi
[[ $1 == -- ]] || usage
shift
command=("$@")
timeout=${E2E_TIMEOUT:-30}
# Arguments, which every program ignores.
ignored_arguments=(--help -x 42 "two words" '')

[[ -n ${expected_output[$name]+set} ]] || {
  echo "no expected output for '$name' in expected.sh" >&2
  exit 2
}

work=$(mktemp -d)
pid=
cleanup() {
  [[ -n $pid ]] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL [$name $check]: $*" >&2
  failures=$((failures + 1))
}

# Writes an escape string from expected.sh to a file, with the platform's line
# end, or the given one.
render() {  # string, file[, line end]
  printf '%b' "${1//\\n/${3:-$line_end}}" >"$2"
}

show() {
  od -An -c "$1" | head -n 20 >&2
}

# Where the program's expected output is written, so that a failure can name
# the line.
expected_at="tests/expected.sh:$(grep -n "^  \[$name\]=" "$here/expected.sh" | head -n 1 | cut -d: -f1)"

expect_file() {  # what, expected-file, actual-file
  if ! cmp -s "$2" "$3"; then
    local from=
    [[ $1 == "standard output" ]] && from=" from $expected_at (or the program)"
    fail "$1 differs$from; expected:"
    show "$2"
    echo "  got:" >&2
    show "$3"
  fi
}

expect_status() {  # expected, actual
  [[ $2 -eq $1 ]] || fail "exit status $2, expected $1"
}

# The same for a run under timeout(1), which ends one that outlives the
# time-out with 124 (or 137, killed).
expect_bounded() {  # expected, actual
  if [[ $2 -eq 124 || $2 -eq 137 ]]; then
    fail "the program did not end within ${timeout} s (it waits for more than one character?)"
  else
    expect_status "$1" "$2"
  fi
}

# Starts a console as a person sees it: a tmux pane of 100 by 24 that runs
# the given command. The command's standard error goes into $work/stderr and,
# once it ends, its status into $work/status. The pane stays open a while
# after, so that its last screen can still be read.
start_pane() {  # COMMAND [ARG...]
  printf '#!/usr/bin/env bash\n"$@" 2>%q\necho $? >%q\nsleep %d\n' "$work/stderr" \
    "$work/status" "$timeout" >"$work/pane.sh"
  tmux -S "$work/tmux" -f /dev/null new-session -d -s pane -x 100 -y 24 \
    bash "$work/pane.sh" "$@"
}

# Writes the pane's screen, passed through FILTER, into $work/screen.
capture_pane() {  # FILTER
  tmux -S "$work/tmux" capture-pane -p -t pane 2>/dev/null | "$1" >"$work/screen"
}

# Waits until the pane's command has ended, or the deadline has passed.
wait_for_status() {
  while [[ ! -s $work/status ]] && [[ $SECONDS -lt $deadline ]]; do
    sleep 0.1
  done
}

expect_silent_stderr() {
  if [[ -s $work/stderr ]]; then
    fail "unexpected standard error:"
    show "$work/stderr"
  fi
}

# Standard error must hold the diagnostic of a failed write:
# "NAME: write error: REASON" and a line end.
expect_write_error() {  # reason
  render "$name: write error: $1\\n" "$work/expected_stderr"
  expect_file "standard error" "$work/expected_stderr" "$work/stderr"
}

file_size() {
  stat -c %s "$1"
}

# Waits until the file holds at least SIZE bytes; false on time-out.
wait_for_size() {  # file, size
  local deadline=$((SECONDS + timeout))
  while [[ $(file_size "$1") -lt $2 ]]; do
    [[ $SECONDS -lt $deadline ]] || return 1
    kill -0 "$pid" 2>/dev/null || { [[ $(file_size "$1") -ge $2 ]]; return; }
    sleep 0.01
  done
}

# Waits for the background program PID to end, for at most the time-out, and
# sets status. On time-out it kills the program and returns false.
wait_for_exit() {  # pid
  local deadline=$((SECONDS + timeout))
  while kill -0 "$1" 2>/dev/null; do
    if [[ $SECONDS -ge $deadline ]]; then
      kill "$1" 2>/dev/null
      wait "$1" 2>/dev/null
      return 1
    fi
    sleep 0.01
  done
  wait "$1"
  status=$?
}

render "${expected_output[$name]}" "$work/expected"

case $check in
  eof | arguments)
    args=()
    [[ $check == arguments ]] && args=("${ignored_arguments[@]}")
    "${command[@]}" "${args[@]}" </dev/null >"$work/stdout" 2>"$work/stderr"
    expect_status 0 $?
    expect_file "standard output" "$work/expected" "$work/stdout"
    expect_silent_stderr
    ;;

  stdin-closed | stdin-directory)
    if [[ $check == stdin-closed ]]; then
      "${command[@]}" <&- >"$work/stdout" 2>"$work/stderr"
    else
      "${command[@]}" </ >"$work/stdout" 2>"$work/stderr"
    fi
    expect_status 0 $?
    expect_file "standard output" "$work/expected" "$work/stdout"
    expect_silent_stderr
    ;;

  held-open)
    mkfifo "$work/stdin"
    : >"$work/stdout"
    "${command[@]}" <"$work/stdin" >"$work/stdout" 2>"$work/stderr" &
    pid=$!
    exec 3>"$work/stdin"  # keeps standard input open, with nothing in it

    if [[ -n ${early_output[$name]+set} ]]; then
      render "${early_output[$name]}" "$work/expected_early"
      early_size=$(file_size "$work/expected_early")
      if wait_for_size "$work/stdout" "$early_size"; then
        expect_file "output before the long computation" "$work/expected_early" "$work/stdout"
      else
        fail "the first result did not arrive before the long computation"
      fi
    fi

    if ! wait_for_size "$work/stdout" "$(file_size "$work/expected")"; then
      fail "output did not arrive while the program waits for input (not flushed?)"
    fi
    sleep 0.3  # a program that does not wait would end, or print more, meanwhile
    expect_file "standard output while waiting" "$work/expected" "$work/stdout"
    if kill -0 "$pid" 2>/dev/null; then
      printf 'x' >&3  # and standard input stays open
      if wait_for_exit "$pid"; then
        expect_status 0 "$status"
      else
        fail "one character did not end the wait within ${timeout} s"
      fi
      pid=
      expect_file "standard output after the closing read" "$work/expected" "$work/stdout"
    else
      fail "the program ended without waiting for a character"
      wait "$pid"
      pid=
    fi
    exec 3>&-
    expect_silent_stderr
    ;;

  two-chars | cr-then-char | cr-lf | lone-cr)
    case $check in
      two-chars) input='xy' runs=(first second) ;;
      cr-then-char) input='\ry' runs=(first second) ;;
      cr-lf) input='\r\n' runs=(first second) ;;
      lone-cr) input='\r' runs=(first) ;;
    esac
    # Without arguments, then with one, two and five (under an emulator with
    # five alone), which must not change the read, whatever their count.
    given_sets=(none one two some)
    [[ -n $emulated ]] && given_sets=(none some)
    mkfifo "$work/stdin"
    for given in "${given_sets[@]}"; do
      case $given in
        none) args=() ;;
        one) args=(x) ;;
        two) args=(-q --help) ;;
        some) args=("${ignored_arguments[@]}") ;;
      esac
      exec 3<>"$work/stdin"  # holds the pipe open, for writing and reading
      printf '%b' "$input" >&3
      for run in "${runs[@]}"; do
        "${command[@]}" "${args[@]}" <"$work/stdin" >"$work/stdout" 2>"$work/stderr" &
        pid=$!
        if wait_for_exit "$pid"; then
          expect_status 0 "$status"
        else
          fail "the $run run ($given arguments) did not end within ${timeout} s (it waits for a byte it should not need, or an earlier run took it)"
        fi
        pid=
        expect_file "standard output of the $run run ($given arguments)" "$work/expected" "$work/stdout"
        expect_silent_stderr
      done
      exec 3>&-
    done
    ;;

  terminal)
    render "${expected_output[$name]}" "$work/expected_screen" "$terminal_line_end"
    python3 "$here/terminal.py" screen "$work/screen" "$(file_size "$work/expected_screen")" \
      "$timeout" -- "${command[@]}" 2>"$work/stderr"
    status=$?
    case $status in
      124) fail "the program did not end within ${timeout} s of its character" ;;
      125) fail "the program ended without waiting for a character" ;;
      *) expect_status 0 "$status" ;;
    esac
    expect_file "the screen" "$work/expected_screen" "$work/screen"
    expect_silent_stderr
    ;;

  terminal-gone)
    first=0
    if [[ -n ${early_output[$name]+set} ]]; then
      render "${early_output[$name]}" "$work/expected_first" "$terminal_line_end"
      first=$(file_size "$work/expected_first")
    else
      : >"$work/expected_first"
    fi
    python3 "$here/terminal.py" gone "$work/screen" "$first" "$timeout" -- "${command[@]}" \
      2>"$work/stderr"
    expect_status 1 $?
    expect_file "the screen before it went away" "$work/expected_first" "$work/screen"
    expect_write_error "$io_error"
    ;;

  console)
    # The screen as tmux renders it, less trailing spaces and trailing empty
    # lines: the program's output, with LF as a line end of the screen.
    as_screen() {
      sed 's/ *$//' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'
    }
    { printf '%b' "${expected_output[$name]}"; echo; } | as_screen >"$work/expected_screen"
    start_pane "${command[@]}"
    deadline=$((SECONDS + timeout))
    while capture_pane as_screen && ! cmp -s "$work/expected_screen" "$work/screen" &&
      [[ ! -e $work/status ]] && [[ $SECONDS -lt $deadline ]]; do
      sleep 0.1
    done
    sleep 0.3  # a program that does not wait would end, or print more, meanwhile
    capture_pane as_screen
    expect_file "the screen while the program waits" "$work/expected_screen" "$work/screen"
    if [[ -e $work/status ]]; then
      fail "the program ended without waiting for a key"
    else
      tmux -S "$work/tmux" send-keys -t pane Enter
      wait_for_status
      if [[ -s $work/status ]]; then
        expect_status 0 "$(cat "$work/status")"
      else
        fail "Enter did not end the program within ${timeout} s"
      fi
    fi
    tmux -S "$work/tmux" kill-server 2>/dev/null
    expect_silent_stderr
    ;;

  console-twice)
    # The screens are compared without their empty lines. The console check
    # covers where the console echoes Enter and where the output's own line
    # ends fall; here, what counts is which run ended.
    as_lines() {
      sed -e 's/ *$//' -e '/^$/d'
    }
    program=${command[${#command[@]} - 1]}
    runner=("${command[@]:0:${#command[@]}-1}")
    if [[ -n $windows ]]; then
      program="Z:${program//\//\\}"  # Wine's drive Z: is the root folder
      twice=("${runner[@]}" cmd /c "$program & echo FIRST & $program & echo SECOND")
    else
      printf -v quoted '%q' "$program"
      twice=(sh -c "${runner[*]:+${runner[*]} }$quoted; echo FIRST; ${runner[*]:+${runner[*]} }$quoted; echo SECOND")
    fi
    output=$(printf '%b' "${expected_output[$name]}" | tr -d '\r')
    printf '%s\n' "$output" | as_lines >"$work/one_run"
    { cat "$work/one_run"; echo FIRST; cat "$work/one_run"; } >"$work/first_ended"
    { cat "$work/first_ended"; echo SECOND; } >"$work/both_ended"
    wait_for_screen() {  # FILE: until the screen shows it, or the deadline
      while capture_pane as_lines && ! cmp -s "$1" "$work/screen" && [[ $SECONDS -lt $deadline ]]; do
        sleep 0.1
      done
      sleep 0.5  # a run that does not wait would end meanwhile
      capture_pane as_lines
    }
    start_pane "${twice[@]}"
    deadline=$((SECONDS + timeout))
    wait_for_screen "$work/one_run"
    expect_file "the screen while the first run waits" "$work/one_run" "$work/screen"
    tmux -S "$work/tmux" send-keys -t pane Enter
    wait_for_screen "$work/first_ended"
    expect_file "the screen after one Enter: the first run ended, the second waiting" \
      "$work/first_ended" "$work/screen"
    [[ ! -e $work/status ]] || fail "one Enter ended both runs"
    tmux -S "$work/tmux" send-keys -t pane Enter
    wait_for_status
    capture_pane as_lines
    expect_file "the screen after a second Enter" "$work/both_ended" "$work/screen"
    if [[ -s $work/status ]]; then
      expect_status 0 "$(cat "$work/status")"
    else
      fail "a second Enter did not end the second run within ${timeout} s"
    fi
    tmux -S "$work/tmux" kill-server 2>/dev/null
    ;;

  full)
    "${command[@]}" </dev/null >/dev/full 2>"$work/stderr"
    expect_status 1 $?
    expect_write_error "No space left on device"
    ;;

  closed)
    "${command[@]}" </dev/null >&- 2>"$work/stderr"
    expect_status 1 $?
    expect_write_error "Bad file descriptor"
    ;;

  cut)
    # Past the limit a write fails with EFBIG, rather than raising SIGXFSZ, once
    # the signal is ignored. Standard error goes through a pipe, which the
    # limit does not cover.
    trap '' XFSZ
    mkfifo "$work/stderr_pipe"
    size=$(file_size "$work/expected")
    lengths=$(seq 0 $((size - 1)))
    if [[ -n $emulated ]]; then
      # A cut within a print fails that print's write as a cut anywhere else
      # within it does: the lengths at and next to each print's end, and
      # the middle of each print.
      ends=0
      middles=
      IFS='|' read -ra prints <<<"${expected_prints[$name]}"
      for print in "${prints[@]}"; do
        render "$print" "$work/print"
        middles+=" $(($(file_size "$work/print") / 2 + ${ends##* }))"
        ends+=" $(($(file_size "$work/print") + ${ends##* }))"
      done
      lengths=$(for end in $ends; do echo $((end - 1)) "$end" $((end + 1)); done | tr ' ' '\n' |
        cat - <(tr ' ' '\n' <<<"$middles") | awk -v size="$size" 'NF && $1 >= 0 && $1 < size' | sort -nu)
    fi
    for k in $lengths; do
      cat "$work/stderr_pipe" >"$work/stderr" &
      reader=$!
      prlimit --fsize="$k:unlimited" -- "${command[@]}" </dev/null >"$work/stdout" 2>"$work/stderr_pipe"
      status=$?
      wait "$reader"
      before=$failures
      expect_status 1 "$status"
      head -c "$k" "$work/expected" >"$work/expected_cut"
      expect_file "standard output" "$work/expected_cut" "$work/stdout"
      expect_write_error "$file_too_large"
      if [[ $failures -gt $before ]]; then
        echo "  (with standard output limited to $k bytes)" >&2
        break
      fi
    done
    ;;

  broken-pipe | sigpipe)
    mkfifo "$work/stdout_pipe"
    exec 3<>"$work/stdout_pipe" 4>"$work/stdout_pipe"
    exec 3<&-  # no reader left
    if [[ $check == broken-pipe ]]; then
      (
        trap '' PIPE
        exec "${command[@]}" </dev/null >&4 2>"$work/stderr"
      )
      expect_status 1 $?
      expect_write_error "$broken_pipe"
    else
      env --default-signal=PIPE "${command[@]}" </dev/null >&4 2>"$work/stderr"
      status=$?
      expect_status $((128 + $(kill -l PIPE))) "$status"
      expect_silent_stderr
    fi
    exec 4>&-
    ;;

  sigxfsz)
    # Standard error goes through a pipe, which the limit does not cover.
    mkfifo "$work/stderr_pipe"
    cat "$work/stderr_pipe" >"$work/stderr" &
    reader=$!
    env --default-signal=XFSZ prlimit --fsize=0:unlimited -- "${command[@]}" </dev/null \
      >"$work/stdout" 2>"$work/stderr_pipe"
    status=$?
    wait "$reader"
    expect_status $((128 + $(kill -l XFSZ))) "$status"
    expect_silent_stderr
    ;;

  no-files)
    # strace sees every call, and tests/no_files.py lets through only what
    # the loader does to start the program and what printing and the closing
    # read need (its header says what). The check runs in the C locale, in
    # C.UTF-8 as a user's LANG gives it, and in French where
    # E2E_FRENCH_LOCPATH holds a fr_FR.UTF-8 locale (made by the configure).
    # A program that took up its locale would read that locale's files
    # there. Each setting runs with the standard streams of each kind that
    # stdio treats in its own way.
    program_path=$(command -v "${command[0]}") || { fail "no ${command[0]}"; program_path=; }
    printf 'x' >"$work/one_character"
    settings=("LC_ALL=C" "LANG=C.UTF-8")
    [[ -n ${E2E_FRENCH_LOCPATH:-} ]] && settings+=("LANG=fr_FR.UTF-8 LOCPATH=$E2E_FRENCH_LOCPATH")
    for setting in "${settings[@]}"; do
      # The command under strace, in the setting, its log into $work/log.
      # shellcheck disable=SC2206  # each setting is one or two assignments
      traced=(env -u LC_ALL -u LANG -u LANGUAGE -u LOCPATH $setting
        strace -f -qq -o "$work/log" -- "${command[@]}")
      # Each run is bounded: one that outlives the time-out is killed, with
      # strace, and fails as such (status 124 or 137).
      bounded=(timeout -k 2 "$timeout" "${traced[@]}")
      for streams in file pipe null terminal console full; do
        rm -f "$work/log"
        case $streams in
          file)  # standard input /dev/null, standard output a file
            "${bounded[@]}" </dev/null >"$work/stdout" 2>"$work/stderr"
            expect_bounded 0 $?
            expect_file "standard output ($setting, $streams)" "$work/expected" "$work/stdout"
            ;;
          pipe)  # both pipes, a character waiting on standard input
            printf 'x' | "${bounded[@]}" 2>"$work/stderr" | cat >"$work/stdout"
            expect_bounded 0 "${PIPESTATUS[1]}"
            expect_file "standard output ($setting, $streams)" "$work/expected" "$work/stdout"
            ;;
          null)  # standard input a file, standard output /dev/null
            "${bounded[@]}" <"$work/one_character" >/dev/null 2>"$work/stderr"
            expect_bounded 0 $?
            ;;
          terminal)  # standard output a pseudo-terminal, standard input a pipe
            python3 "$here/terminal.py" screen "$work/screen" "$(file_size "$work/expected")" \
              "$timeout" -- "${traced[@]}" 2>"$work/stderr"
            expect_bounded 0 $?
            ;;
          console)  # both a terminal, as script(1) gives them; a character typed
            printf -v line '%q ' "${traced[@]}"
            printf 'x' | timeout -k 2 "$timeout" script -qec "$line" /dev/null >/dev/null 2>"$work/stderr"
            expect_bounded 0 "${PIPESTATUS[1]}"
            ;;
          full)  # standard output /dev/full: the failed write's diagnostic
            "${bounded[@]}" </dev/null >/dev/full 2>"$work/stderr"
            expect_bounded 1 $?
            expect_write_error "No space left on device"
            ;;
        esac
        [[ $streams == full ]] || expect_silent_stderr
        if ! python3 "$here/no_files.py" "$work/log" "$program_path" 2>"$work/files"; then
          fail "a call that printing and the closing read do not need ($setting, $streams):"
          cat "$work/files" >&2
          # A probe of the check stops at its first fault.
          [[ -n ${E2E_STOP_AT_FAULT:-} ]] && break 2
        fi
      done
    done
    ;;

  fail-once)
    # Runs the program with standard output to the given file and its k-th
    # write failing (none for 0). Lists the writes of standard output in
    # $work/writes, one line each: the bytes asked for, and "ok" or "failed".
    run_failing() {  # stdout, k
      rm -f "$work/log"
      if [[ -n ${FAIL_WRITE_PRELOAD:-} ]]; then
        FAIL_WRITE_AT=$2 FAIL_WRITE_LOG=$work/log LD_PRELOAD=$FAIL_WRITE_PRELOAD \
          "${command[@]}" </dev/null >"$1" 2>"$work/stderr"
        status=$?
        touch "$work/log"
        cut -d ' ' -f 2- "$work/log" >"$work/writes"
      else
        local inject=()
        [[ $2 -gt 0 ]] && inject=(-e "inject=write:error=EIO:when=$2")
        strace -qq -o "$work/log" -e trace=write "${inject[@]}" -- "${command[@]}" </dev/null \
          >"$1" 2>"$work/stderr"
        status=$?
        sed -n 's/^write(1, .*, \([0-9]*\)) *= .*INJECTED.*$/\1 failed/p; t; s/^write(1, .*, \([0-9]*\)) *= [0-9].*$/\1 ok/p' \
          "$work/log" >"$work/writes"
      fi
    }
    run_failing "$work/stdout" 0
    expect_status 0 "$status"
    expect_file "standard output, no write failing" "$work/expected" "$work/stdout"
    expect_silent_stderr
    mapfile -t sizes < <(cut -d ' ' -f 1 "$work/writes")
    [[ ${#sizes[@]} -gt 0 ]] || fail "no write of standard output seen"
    # Each write is one whole print, in order: the sizes of the writes are
    # those of the prints (and together the writes make the output, above).
    IFS='|' read -r -a prints <<<"${expected_prints[$name]}"
    print_sizes=()
    for text in "${prints[@]}"; do
      render "$text" "$work/print"
      print_sizes+=("$(wc -c <"$work/print")")
    done
    if [[ "${sizes[*]}" != "${print_sizes[*]}" ]]; then
      fail "standard output written in writes of ${sizes[*]} bytes, not one write a print" \
        "(${print_sizes[*]} bytes)"
    fi
    for target in "$work/stdout" /dev/null; do
      before_write=0
      for ((k = 1; k <= ${#sizes[@]}; k++)); do
        run_failing "$target" "$k"
        before=$failures
        expect_status 1 "$status"
        expect_write_error "$io_error"
        if [[ $(wc -l <"$work/writes") -ne $k ]] || [[ $(tail -n 1 "$work/writes") != *failed ]]; then
          fail "standard output written again after the failed write, or not failed; its writes:"
          cat "$work/writes" >&2
        fi
        if [[ $target != /dev/null ]]; then
          head -c "$before_write" "$work/expected" >"$work/expected_cut"
          expect_file "standard output" "$work/expected_cut" "$work/stdout"
        fi
        if [[ $failures -gt $before ]]; then
          echo "  (with write $k of standard output to $target failing)" >&2
          break 2
        fi
        before_write=$((before_write + sizes[k - 1]))
      done
    done
    ;;

  *) usage ;;
esac

if [[ $failures -gt 0 ]]; then
  exit 1
fi
echo "ok [$name $check]"
