#!/usr/bin/env bash
# Runs README.md's two commands, exactly as written, in a fresh Debian 13
# root (debootstrap, minbase), on a copy of this tree. Then, in the same
# root: each cross preset whose cross libraries the host's release lacks
# (loong64 on Debian 12), built with Clang 19 and every test run under
# Debian 13's qemu-user; and each cross preset's programs built with the
# cross GCC that Debian 13 ships for its processor
# (MODARITH_CROSS_COMPILER=gcc), with the checks that read the programs and
# need no emulator: the imports, the binary format and the loop's guard and
# cost, for which it builds what they read alone.
#
#   .ci/debian13.sh ROOT
#
# ROOT is a folder that does not exist yet; it is removed at the end. Needs
# root, debootstrap and a Debian mirror (http://deb.debian.org/debian).
set -euo pipefail
cd "$(dirname "$0")/.."
[[ $# -eq 1 && ! -e $1 ]] || { echo "usage: .ci/debian13.sh ROOT (a folder not there yet)" >&2; exit 2; }
root=$(realpath -m "$1")
mirror=http://deb.debian.org/debian

command -v debootstrap >/dev/null || { echo "no debootstrap: apt-get install -y debootstrap" >&2; exit 2; }
debootstrap --variant=minbase trixie "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
  { tail -n 20 "$root.debootstrap.log" >&2; exit 1; }
rm -f "$root.debootstrap.log"
mounted=()
cleanup() {
  local at
  for ((at = ${#mounted[@]} - 1; at >= 0; at--)); do umount -l "${mounted[at]}" || true; done
  rm -rf "$root"
}
trap cleanup EXIT
for dir in proc sys dev dev/pts; do
  mount --bind "/$dir" "$root/$dir"
  mounted+=("$root/$dir")
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
git archive --prefix=src/ HEAD | tar -x -C "$root"
in_root() {  # command, run by bash in the root, in /src, as root with a clean environment
  chroot "$root" /usr/bin/env -i HOME=/root TERM=xterm DEBIAN_FRONTEND=noninteractive \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin bash -c "cd /src && $1" </dev/null
}

# README.md's two commands: the first two sh blocks of its "Two commands".
commands=$(awk '/^## Two commands/ { on = 1; next } on && /^## / { exit }
  on && /^```sh$/ { block = 1; next } on && /^```$/ { block = 0; n++; next } block && n < 2' README.md)
[[ $(wc -l <<<"$commands") -eq 2 ]] || { echo "README.md's two commands not read: $commands" >&2; exit 1; }
while IFS= read -r command; do
  echo "Debian 13: $command"
  in_root "$command"
done <<<"$commands"

# The cross presets whose cross libraries the host's release lacks (loong64
# on Debian 12), each built with Clang 19 and tested under Debian 13's
# qemu-user, every test.
cross=$(/usr/bin/python3 -c 'import json
for p in json.load(open("CMakePresets.json"))["configurePresets"]:
    if "MODARITH_TRIPLE" in p.get("cacheVariables", {}):
        print(p["name"] + ":" + p["cacheVariables"]["MODARITH_TRIPLE"])')
[[ -n $cross ]] || { echo "no cross presets read from CMakePresets.json" >&2; exit 1; }
for preset_and_triple in $cross; do
  preset=${preset_and_triple%%:*} triple=${preset_and_triple#*:}
  arch=${preset#linux-}
  apt-cache show "libc6-dev-$arch-cross" >/dev/null 2>&1 && continue
  echo "Debian 13: $preset with Clang 19, under qemu-user"
  in_root "apt-get install -y -q --no-install-recommends clang-19 googletest qemu-user binutils-$triple \
    libc6-dev-$arch-cross libstdc++-14-dev-$arch-cross libgcc-14-dev-$arch-cross >/dev/null &&
    cmake --workflow --preset $preset"
done

# Each cross preset, built by Debian 13's cross GCC for its triple.
packages="binutils python3 llvm-19 qemu-user"
for preset_and_triple in $cross; do
  packages+=" g++-${preset_and_triple#*:}"
done
in_root "apt-get install -y -q --no-install-recommends $packages >/dev/null"
# Only the targets that those checks read are built.
checks='[.](imports|binary-format|loop-shape|loop-cost)|^imports[.]'
for preset_and_triple in $cross; do
  preset=${preset_and_triple%%:*}
  echo "Debian 13: $preset with $(in_root "${preset_and_triple#*:}-g++ --version | head -n 1")"
  in_root "cmake --preset $preset -B build/gcc-$preset -DMODARITH_CROSS_COMPILER=gcc >/dev/null &&
    targets=\$(python3 .ci/targets_of_tests.py build/gcc-$preset -R '$checks') &&
    cmake --build build/gcc-$preset -j \$(nproc) --target \$targets >/dev/null &&
    ctest --test-dir build/gcc-$preset -j \$(nproc) --output-on-failure --no-tests=error -R '$checks'"
done
