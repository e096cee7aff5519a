#!/bin/sh
# Checks the cvxinst stand-in: it queues a copy in a 0700 folder, follows a linked data folder,
# refuses a missing file with exit status 1, and fails as asked.
# Usage: cvxinst_test.sh PATH-TO-CVXINST
set -eu
cvxinst=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

printf 'table bytes' > "$work/DOCS.CVD"

# A fresh data folder: the queue is created closed to others and holds an exact copy.
XDG_DATA_HOME="$work/data" "$cvxinst" "$work/DOCS.CVD" > /dev/null || fail "copy into a new queue"
queue="$work/data/marvok/autosync"
cmp -s "$work/DOCS.CVD" "$queue/DOCS.CVD" || fail "the queued copy differs"
[ "$(stat -c %a "$queue")" = 700 ] || fail "the queue folder is not 0700"
[ ! -e "$queue/DOCS.CVD.part" ] || fail "a partial copy was left behind"

# A data folder that is a link to a directory elsewhere is used as that directory.
mkdir "$work/real"
ln -s "$work/real" "$work/linked"
XDG_DATA_HOME="$work/linked" "$cvxinst" "$work/DOCS.CVD" > /dev/null || fail "linked data folder"
cmp -s "$work/DOCS.CVD" "$work/real/marvok/autosync/DOCS.CVD" || fail "copy through the link"

# A linked queue folder is refused.
mkdir -p "$work/planted/marvok" "$work/elsewhere"
ln -s "$work/elsewhere" "$work/planted/marvok/autosync"
if XDG_DATA_HOME="$work/planted" "$cvxinst" "$work/DOCS.CVD" 2> /dev/null; then
  fail "a linked queue folder was used"
fi
[ ! -e "$work/elsewhere/DOCS.CVD" ] || fail "wrote through a linked queue folder"

# A missing file: exit status 1 and a reason on standard error.
status=0
XDG_DATA_HOME="$work/data" "$cvxinst" "$work/missing.CVD" 2> "$work/err" || status=$?
[ "$status" = 1 ] || fail "missing file gave exit status $status"
grep -q "missing.CVD" "$work/err" || fail "no reason printed for a missing file"
# Asked to fail: the exit status asked for, or the end by a signal, and nothing queued.
rm -f "$queue/DOCS.CVD"
status=0
CVXINST_EXIT=3 XDG_DATA_HOME="$work/data" "$cvxinst" "$work/DOCS.CVD" || status=$?
[ "$status" = 3 ] || fail "CVXINST_EXIT=3 gave exit status $status"
status=0
CVXINST_SIGNAL=9 XDG_DATA_HOME="$work/data" "$cvxinst" "$work/DOCS.CVD" || status=$?
[ "$status" = 137 ] || fail "CVXINST_SIGNAL=9 gave exit status $status"
[ ! -e "$queue/DOCS.CVD" ] || fail "a failing cvxinst queued its file"
echo "cvxinst: all checks passed"
