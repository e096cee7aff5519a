#!/usr/bin/env bash
# Loads the bash completions of marvok and cvdtool into bash with bash-completion, as an
# interactive shell does, and checks what each offers for a table of command lines, in a folder
# holding a document, a list file, a table file and a folder.
# Usage: bash_completion_test.sh COMPLETIONS_FOLDER   (exit 77: bash-completion is not installed)
set -u
completions=$1
framework=/usr/share/bash-completion/bash_completion
[[ -r $framework ]] || { echo "no $framework: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir books 'my docs'
touch book.txt list.lst DOCS.CVD notes.CVD books/spring.txt

# shellcheck source=/dev/null
source "$framework"
source "$completions/marvok"
source "$completions/cvdtool"

# What completing the last word of `line` offers, sorted, one line. A line ending in a blank
# completes an empty word.
offered() {
  local line=$1
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  local function
  function=$(complete -p "${COMP_WORDS[0]}" | sed -n 's/.*-F \([^ ]*\).*/\1/p')
  "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]:-}"
  printf '%s\n' "${COMPREPLY[@]}" | sed 's#/$##' | sort | tr '\n' ' ' | sed 's/ $//'
}

fail=0
check() {
  local line=$1 expected=$2 got
  got=$(offered "$line")
  if [[ $got != "$expected" ]]; then
    echo "FAIL: '$line': offered [$got], expected [$expected]"
    fail=1
  fi
}

check 'marvok --' '-- --compress --convert-utf8 --files --help --no-compress --no-convert-utf8 --output --version'
check 'marvok --v' '--version'
check 'marvok -' '-- --compress --convert-utf8 --files --help --no-compress --no-convert-utf8 --output --version -f -h -o'
check 'marvok -f ' 'DOCS.CVD book.txt books list.lst my docs notes.CVD'
check 'marvok -f l' 'list.lst'
check 'marvok -o ' 'books my docs'
check 'marvok --files ' 'DOCS.CVD book.txt books list.lst my docs notes.CVD'
check 'marvok --files books/' 'books/spring.txt'
check 'marvok --files book.txt --t' '--title'
check 'marvok --files --title ' ''
check 'marvok --files --set ' ''
check 'marvok --files --set Name ' ''
check 'marvok --files --set Name Desc b' 'book.txt books'
check 'marvok --files -- --' ''
check 'marvok Memo/' ''
check 'cvdtool ' '--version dump extract verify'
check 'cvdtool e' 'extract'
check 'cvdtool dump ' 'DOCS.CVD books my docs notes.CVD'
check 'cvdtool dump --' '--json'
check 'cvdtool verify ' 'books my docs'
check 'cvdtool extract --' '--lf --utf8'
check 'cvdtool extract --lf ' 'books my docs'
check 'cvdtool verify books ' 'books my docs'
exit $fail
