#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo as the build makes them: both pass their
# validators, and they name the same application id, executable and window class.
# usage: desktop_files_test.sh DESKTOP_FILE METAINFO_FILE APP_ID
set -euo pipefail
desktop=$1 metainfo=$2 app_id=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
appstreamcli validate --no-net --pedantic --explain "$metainfo" || fail "appstreamcli rejects $metainfo"
# A pedantic note is not an error for appstreamcli; here it is.
notes=$(appstreamcli validate --no-net --pedantic "$metainfo" | grep -E '^[EWIP]:' || true)
[ -z "$notes" ] || fail "appstreamcli notes: $notes"

key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(basename "$desktop")" = "$app_id.desktop" ] || fail "the desktop entry is not named after $app_id"
[ "$(basename "$metainfo")" = "$app_id.metainfo.xml" ] || fail "the metainfo is not named after $app_id"
[ "$(key StartupWMClass)" = "$app_id" ] || fail "StartupWMClass is '$(key StartupWMClass)'"
[ "$(key Icon)" = "$app_id" ] || fail "Icon is '$(key Icon)'"
[ "$(key Exec)" = "tovra_flutter_korvel" ] || fail "Exec is '$(key Exec)'"
[ "$(key Categories)" = "AudioVideo;Audio;Recorder;" ] || fail "Categories is '$(key Categories)'"
grep -q "<id>$app_id</id>" "$metainfo" || fail "the component id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" \
  || fail "the component does not launch $app_id.desktop"
echo "desktop entry and metainfo agree on $app_id"
