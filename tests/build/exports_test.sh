#!/usr/bin/env bash
# Checks what each shared library of the build exports: every library that the build
# puts in bin/ and that `cmake --install` puts into a prefix exports exactly the symbols
# its callers use, and no function is exported by two of them (or by one of them and the
# program). A function exported twice is bound at run time to whichever copy the loader
# met first, not to the one its own library was built with.
#
#   libapp_logic.so                    tovra_app_logic_main (the host resolves it)
#   libtovra_audio_macos_korvel.so     the plug-in's registration (the host calls it)
#   libtovra_speech_recognizer.so      request (the application looks it up by name)
#
# First the check itself is tried on small libraries built with known exports, so a
# check that lets an extra or a doubled export through fails here rather than passing.
#
# usage: exports_test.sh BUILD_DIR     the build's bin/ and its install
#        exports_test.sh --tree DIR   every shared library under DIR (an unpacked package)
set -euo pipefail
if [ "${1:-}" = --tree ]; then
  tree=$(cd "$2" && pwd) build=""
else
  build=$(cd "$1" && pwd) tree=""
fi
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d /tmp/tovra-exports.XXXXXX)
trap 'rm -rf "$work"' EXIT

is_elf() { [ -f "$1" ] && [ "$(head -c 4 "$1" | tr -d '\0')" = $'\x7fELF' ]; }

# The symbols an ELF file exports: those its dynamic symbol table defines with global
# or weak binding (nm's upper-case kinds, and u and i), demangled, one a line. Local
# entries (lower case) are there for relocations only; no other file binds to them.
exported() { nm -D --defined-only --format=posix "$1" | awk '$2 ~ /^[A-Zui]$/ { print $1 }' | c++filt | sort -u; }
# The functions among them (code, weak code, indirect functions).
exported_functions() {
  nm -D --defined-only --format=posix "$1" | awk '$2 ~ /^[TWi]$/ { print $1 }' | c++filt | sort -u
}

# What a library may export, by its file name; for the check's own cases, the lines
# <file>=<symbol>,<symbol> of $case_lists.
case_lists=""
allowed() {
  case "$1" in
    libapp_logic.so) echo 'tovra_app_logic_main' ;;
    libtovra_audio_macos_korvel.so)
      echo 'TovraAudioMacosKorvelPlugin::registerWithRegistrar(tovra::embedder::PluginRegistrar*)' ;;
    libtovra_speech_recognizer.so) echo 'request' ;;
    *)
      grep -q "^$1=" <<< "$case_lists" || return 1
      sed -n "s/^$1=//p" <<< "$case_lists" | tr ',' '\n'
      ;;
  esac
}

# Fails when a shared library under the folder exports what is not on its list, or a
# function is exported by two of its ELF files (the libraries and the program); prints
# what it checked.
check_tree() {
  local dir=$1 libraries=0 file name extra doubled
  : > "$work/functions"
  while IFS= read -r -d '' file; do
    is_elf "$file" || continue
    name=$(basename "$file")
    case "$name" in
      *.so | *.so.*)
        libraries=$((libraries + 1))
        allowed "$name" > "$work/allowed" || fail "$file: a shared library that has no list of exports here"
        sort -u -o "$work/allowed" "$work/allowed"
        extra=$(exported "$file" | comm -23 - "$work/allowed")
        [ -z "$extra" ] || fail "$file exports $(wc -l <<< "$extra") symbols besides its list, e.g.: $(head -n 5 <<< "$extra" | tr '\n' ';')"
        ;;
      tovra_flutter_korvel) ;;
      *) continue ;;
    esac
    exported_functions "$file" | sed "s|^|$name	|" >> "$work/functions"
  done < <(find "$dir" -type f -print0)
  [ "$libraries" -gt 0 ] || fail "no shared library under $dir"
  doubled=$(cut -f2- "$work/functions" | sort | uniq -d)
  [ -z "$doubled" ] || fail "$(wc -l <<< "$doubled") functions are exported twice under $dir, e.g. $(head -n 1 <<< "$doubled"), by: $(grep -F "	$(head -n 1 <<< "$doubled")" "$work/functions" | cut -f1 | tr '\n' ' ')"
  echo "exports of $libraries shared libraries under $dir: each its own list, no function twice"
}

# The check on small libraries built with known exports: the folder, the library, how
# it is built and whether the check must refuse the folder.
cc=$(command -v cc || command -v gcc || command -v clang) || fail "no C compiler for the check's own cases"
cat > "$work/lib.c" << 'CASE'
__attribute__((visibility("default"))) int ENTRY(void) { return 1; }
#ifdef SECOND
__attribute__((visibility("default"))) int tovra_case_second(void) { return 2; }
#endif
int tovra_case_hidden(void) { return 3; }
CASE
cases=(
  # folder     library       flags                                      refused
  'good        libcase_a.so  -DENTRY=tovra_case_a                         no'
  'good        libcase_b.so  -DENTRY=tovra_case_b,-DSECOND                no'
  # a function beyond the library's list
  'extra       libcase_a.so  -DENTRY=tovra_case_a,-DSECOND                yes'
  # everything exported, as without hidden visibility or a version script
  'everything  libcase_a.so  -DENTRY=tovra_case_a,-fvisibility=default    yes'
  # one function exported by two libraries, each allowed to export it
  'doubled     libcase_a.so  -DENTRY=tovra_case_a,-DSECOND                yes'
  'doubled     libcase_b.so  -DENTRY=tovra_case_b,-DSECOND                yes'
  # a library that has no list
  'unknown     libcase_c.so  -DENTRY=tovra_case_c                         yes'
)
for row in "${cases[@]}"; do
  read -r dir name flags refused <<< "$row"
  mkdir -p "$work/$dir"
  # shellcheck disable=SC2046
  "$cc" -shared -fPIC -fvisibility=hidden $(tr ',' ' ' <<< "$flags") "$work/lib.c" -o "$work/$dir/$name"
  echo "$refused" > "$work/$dir.refused"
done
for dir in good extra everything doubled unknown; do
  case_lists=$'libcase_a.so=tovra_case_a\nlibcase_b.so=tovra_case_b,tovra_case_second'
  [ "$dir" = doubled ] && case_lists=$'libcase_a.so=tovra_case_a,tovra_case_second\nlibcase_b.so=tovra_case_b,tovra_case_second'
  if (check_tree "$work/$dir" > /dev/null 2>&1); then verdict=no; else verdict=yes; fi
  [ "$verdict" = "$(cat "$work/$dir.refused")" ] || fail "case '$dir': refused=$verdict, expected $(cat "$work/$dir.refused")"
done
case_lists=""

if [ -n "$tree" ]; then
  check_tree "$tree"
  exit 0
fi
check_tree "$build/bin"
cmake --install "$build" --prefix "$work/prefix" > "$work/install.log" 2>&1 \
  || { cat "$work/install.log" >&2; fail "cmake --install"; }
check_tree "$work/prefix"
