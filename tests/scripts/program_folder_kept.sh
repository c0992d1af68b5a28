#!/usr/bin/env bash
# The program folder build/ holds the user's keyword databases (DB/) and settings
# (SpellIni.ini) beside what the build puts there. Building again, as scripts/build.sh and
# scripts/start.sh do, must leave them as they are.
#
#   tests/scripts/program_folder_kept.sh SOURCE_FOLDER
#
# First a look at the scripts themselves: nothing in them removes or cleans the build folder.
# Then the project is configured and its program folder filled (help pages, dictionaries) in a
# copy of the sources whose build/ already holds a database and a settings file, twice, as a
# first build and a rebuild would; both must come through byte for byte.
set -euo pipefail

source_dir=$(cd "${1:?source folder}" && pwd)
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for script in build.sh start.sh; do
    path="$source_dir/scripts/$script"
    [ -f "$path" ] || fail "scripts/$script is missing"
    if grep -nE '(^|[;&|[:space:]])rm[[:space:]]|--fresh|--clean-first|remove_directory|[[:space:]]clean([[:space:]]|$)' \
        "$path" | grep -v '^[0-9]*:[[:space:]]*#'; then
        fail "scripts/$script removes or cleans files"
    fi
    grep -qE 'cmake[[:space:]]+-S[[:space:]]+\.[[:space:]]+-B[[:space:]]+build' "$path" ||
        [ "$script" = start.sh ] || fail "scripts/$script no longer configures into build/"
done
grep -q 'scripts/build.sh' "$source_dir/scripts/start.sh" ||
    fail "scripts/start.sh no longer builds through scripts/build.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
copy="$scratch/src"
mkdir -p "$copy"
for entry in CMakeLists.txt app common keyword_db platform tagger resources tests bench fuzz scripts; do
    [ -e "$source_dir/$entry" ] && cp -r "$source_dir/$entry" "$copy/"
done

mkdir -p "$copy/build/DB"
printf 'SQLite format 3\0 the user keyword library' >"$copy/build/DB/KeywordsDB.db"
printf 'SQLite format 3\0 another library' >"$copy/build/DB/Archive.db"
printf '[Database]\r\nFileName=DB\\KeywordsDB.db\r\n[AISettings]\r\nGeminiKey=key\r\n' \
    >"$copy/build/SpellIni.ini"
before=$(cd "$copy/build" && sha256sum SpellIni.ini DB/*)

cd "$copy"
for round in first again; do
    # As scripts/build.sh configures, and the part of the build that fills the program folder.
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$scratch/configure-$round.log" 2>&1 ||
        { cat "$scratch/configure-$round.log" >&2; fail "configure ($round) failed"; }
    cmake --build build --target quillmark_help >"$scratch/build-$round.log" 2>&1 ||
        { cat "$scratch/build-$round.log" >&2; fail "build ($round) failed"; }
    [ -f build/en_US.dic ] && [ -d build/Help ] || fail "the program folder was not filled ($round)"
    after=$(cd build && sha256sum SpellIni.ini DB/*)
    [ "$before" = "$after" ] || fail "DB/ or SpellIni.ini changed ($round):
$before
---
$after"
done
echo "PASS: DB/ and SpellIni.ini kept through two builds"
