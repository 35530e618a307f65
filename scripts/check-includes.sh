#!/usr/bin/env bash
# Compiles every source file of ours on its own, syntax only, with its own compile line from a configured build's
# compile_commands.json, then every header on its own with the line of a source that would compile it. In the
# usual builds a batch neighbour or a precompiled header can supply a header a file forgets; run this on a build
# configured with batches of one and without precompiled headers (the `includes` preset: `make check-includes`),
# whose generated moc outputs are built (its `autogen` target). A pattern (awk regular expression) limits the
# check to the files whose path matches it.
#   scripts/check-includes.sh <build folder> [jobs] [pattern]
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: check-includes.sh <build folder> [jobs] [pattern]}" && pwd)"
jobs="${2:-$(nproc)}"
only="${3:-}"
db="$build/compile_commands.json"
[ -f "$db" ] || { echo "No $db: configure the build first (cmake --preset includes)." >&2; exit 2; }
# In batches, a file's own line is its batch's: the files are not in compile_commands.json at all.
if ! grep -qx 'ZORVI_BATCH_SIZE:[A-Z]*=1' "$build/CMakeCache.txt"; then
    echo "$build compiles files in batches: use a build with ZORVI_BATCH_SIZE=1 (cmake --preset includes)." >&2
    exit 2
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One line per source of the source tree (not the build's generated ones): file, folder, command. The object
# output is dropped; a precompiled header, if the build has one, is not used.
jq -r --arg root "$root/" --arg build "$build/" '
    .[] | select((.file | startswith($root)) and (.file | startswith($build) | not))
        | [.file, .directory, (.command | gsub(" -o [^ ]+"; "") | gsub(" -include [^ ]*cmake_pch[^ ]*"; "")
                                          | gsub(" -Winvalid-pch"; ""))]
        | join("\t")' "$db" | sort -u >"$work/sources"

# A header is compiled with the line of a source that would compile it: the source of the same name beside it,
# else one that includes it, else (a test helper) a test, else one in its folder, in the nearest folder above
# with one, or below it.
declare -A by_file by_dir includer
while IFS=$'\t' read -r file dir command; do
    by_file["$file"]="$dir"$'\t'"$command"
    folder="$(dirname "$file")"
    [ -n "${by_dir[$folder]:-}" ] || by_dir["$folder"]="$file"
done <"$work/sources"
# Quoted includes are found beside the file, below app/ or below the source folder.
while IFS=$'\t' read -r included dir source; do
    for candidate in "$dir/$included" "$root/app/$included" "$root/$included"; do
        if [ -f "$candidate" ]; then
            [ -n "${includer[$candidate]:-}" ] || includer["$candidate"]="$source"
            break
        fi
    done
done < <(cut -f1 "$work/sources" | xargs awk 'FNR == 1 { dir = FILENAME; sub("/[^/]*$", "", dir) }
    /^#include "/ { included = $2; gsub("\"", "", included); print included "\t" dir "\t" FILENAME }')
: >"$work/headers"
: >"$work/unchecked"
while read -r header; do
    source="${header%.h}.cpp"
    [ -n "${by_file[$source]:-}" ] || source="${includer[$header]:-}"
    if [ -z "$source" ] && [[ "$header" == "$root/tests/"* ]]; then
        # A test helper that no source includes (the batches' prologue): a test's line, the test support's flags.
        source="$(cut -f1 "$work/sources" | grep -m1 "^$(dirname "$header")/.*tst_[^/]*\.cpp$" ||
            cut -f1 "$work/sources" | grep -m1 "/tst_[^/]*\.cpp$")"
    fi
    if [ -z "$source" ]; then
        folder="$(dirname "$header")"
        while [ -z "${by_dir[$folder]:-}" ] && [ "$folder" != "$root" ]; do folder="$(dirname "$folder")"; done
        source="${by_dir[$folder]:-}"
    fi
    if [ -z "$source" ]; then
        source="$(cut -f1 "$work/sources" | grep -m1 -F "$(dirname "$header")/")"
    fi
    if [ -z "$source" ]; then
        echo "$header" >>"$work/unchecked"
        continue
    fi
    IFS=$'\t' read -r dir command <<<"${by_file[$source]}"
    command="${command/" -c $source"/" -include $header -x c++ -c /dev/null"}"
    printf '%s\t%s\t%s\n' "$header" "$dir" "$command" >>"$work/headers"
done < <(find "$root/app" "$root/host" "$root/tools" "$root/tests" "$root/bench" -name '*.h' \
    -not -path "$root/host/win32/*" -not -path "$root/tests/win32/*" | sort)

check_one() {
    local file dir command out
    IFS=$'\t' read -r file dir command <<<"$1"
    if ! out="$(cd "$dir" && eval "$command -fsyntax-only" 2>&1)"; then
        printf '== %s\n%s\n' "${file#"$CHECK_ROOT/"}" "$out"
        echo "${file#"$CHECK_ROOT/"}" >>"$CHECK_FAILED"
    fi
}
export -f check_one
export CHECK_ROOT="$root" CHECK_FAILED="$work/failed"
: >"$work/failed"

start=$SECONDS
cat "$work/sources" "$work/headers" | awk -F'\t' -v re="$only" '$1 ~ re' >"$work/all"
grep -c . <"$work/all" >"$work/count"
xargs <"$work/all" -r -d '\n' -P "$jobs" -n 1 bash -c 'check_one "$1"' check_one
echo "Checked $(cat "$work/count") files in $((SECONDS - start)) s."
if [ -s "$work/unchecked" ]; then
    echo "No compile line found for (not checked):"
    sed "s|^$root/|  |" "$work/unchecked"
fi
if [ -s "$work/failed" ]; then
    echo "$(wc -l <"$work/failed") files do not compile on their own:"
    sort "$work/failed" | sed 's/^/  /'
    exit 1
fi
echo "Every file compiles on its own."
