# The end-to-end scenarios every launcher goes through, whatever drives it
# (sourced after fixtures.sh by each driver). A scenario sets up the client
# and the servers with the shared fixtures and runs the launcher through the
# driver's hooks:
#   launch ARGS...                  starts the launcher in the client folder
#                                   (the console one runs to its end)
#   expect_started                  it started the client with a ticket and ended
#   expect_message CAPTION TEXT     it told the player TEXT under CAPTION
#   expect_one_message CAPTION TEXT that was the run's only message
#   expect_ended_without_client STATUS
#                                   it ended without starting the client (STATUS:
#                                   the console launcher's exit status)
#   expect_container_message TEXT   the container reader's own report of a missing file
#   expect_status_line TEXT, expect_no_status_line TEXT
#                                   the status line showed TEXT (or never did)
#   expect_status_order TEXT...     the status line showed each TEXT, in this order
#   expect_notes TEXT               the release notes shown begin with TEXT
#   expect_reason TEXT              the reason for a refusal names TEXT
#   keep_output NAME                keeps the run's output for reading after a rerun
#   start_launch ANSWER             starts it in the background, to be stopped with
#                                   Exit (the console launcher takes its ANSWER to
#                                   the exit question now: it cannot be asked later)
#   answer_exit ANSWER              presses Exit and answers its question (run text 11)
#   exit_answered_no_first FILE     Exit answered No first: the patch goes on (FILE grows)
#   confirm_notice_choosing_region  launches it in notice mode, confirms the notice
#                                   and chooses a region; its type in region_type
#   decline_notice                  a run whose notice is declined ends without a query
#   while_downloading FILE BYTES SHOT
#                                   while the launcher runs, FILE grows past BYTES
#   no_version_server               nothing answers on the version port
# A driver whose launcher cannot show a thing it is asked for (the console
# has no window while it downloads; run.exe has no status line once its
# window closed) says so in its hook. The scenarios of a theme are in files
# of their own, sourced here, with the hooks they add.

. "$src_dir/tests/e2e/tamper.sh"
. "$src_dir/tests/e2e/trust_scenarios.sh"
. "$src_dir/tests/e2e/disk_scenarios.sh"

# A current client is started at once: no worker, no patch.
case_up_to_date() {
  make_client 0 81 1001 101
  serve_published 101
  start_versiond "100, 101"
  launch
  expect_started
  expect_status_line "$(run_text 61)"
  expect_no_status_line "$(run_text 16)"
  [ ! -e "$client/Temporary ZeruVoroz" ] || fail "a worker ran"
}

# Two versions behind: 102's row of big.dat supersedes 101's, the client
# ends at 102 and the temporary folder stays, emptied.
case_outdated() {
  make_client 0 81 1001 100
  make_version_files 101 1500000
  make_version_files 102 1500000
  make_tree 101 102
  start_nginx "$tree" "limit_rate 500k;"
  start_versiond "100, 101, 102"
  launch
  while_downloading "$client/Temporary ZeruVoroz/data/big.dat.v102.zip.tmp" 400000 outdated-download
  expect_started
  expect_same_files "$work/v102"
  expect_status_order "$(run_text 16)" "$(run_text 22)" "$(run_text 20)"
  expect_notes "V101 notes"
  [ -d "$client/Temporary ZeruVoroz" ] || fail "the temporary folder is gone"
  [ -z "$(ls -A "$client/Temporary ZeruVoroz")" ] || fail "the temporary folder was not emptied"
  grep -q "^GET /lists/102 " "$work/nginx/access.log" || fail "the list of 102 was not fetched"
}

# Four archives in flight at once (the deployment's default), Exit pressed
# and answered Yes: the patch stops with the transfer files kept, and the
# next run resumes each of them with one ranged request.
case_exit_during_download() {
  make_client 0 81 1001 100
  make_version_files 101 6000000
  for i in 1 2 3; do head -c 3000000 /dev/urandom >"$work/v101/data/big$i.dat"; done
  make_tree 101
  start_nginx "$tree" "limit_rate 1m;"
  start_versiond "100, 101"
  local archive=$client/Temporary\ ZeruVoroz/data/big.dat.v101.zip.tmp
  start_launch yes
  wait_for_size "$archive" 100000 || fail "the transfer did not begin"
  exit_answered_no_first "$archive"
  answer_exit yes
  expect_ended_without_client 4
  [ -s "$archive" ] || fail "the transfer file is gone"
  local kept; kept=$(stat -c %s "$archive")
  [ "$kept" -lt 6000000 ] || fail "the transfer was not stopped"
  local resumes=()
  while read -r f size; do
    [ "$size" -gt 8 ] && resumes+=("${f%.tmp} range=bytes=$((size - 8))-")
  done < <(find "$client/Temporary ZeruVoroz" -name '*.tmp' -printf '%f %s\n')
  [ "${#resumes[@]}" -ge 2 ] || fail "fewer than two transfer files were kept"
  launch
  expect_started
  expect_same_files "$work/v101"
  for r in "${resumes[@]}"; do
    # nginx logs each request once it has finished it, a moment after the client.
    for _ in $(seq 40); do grep -q "$r" "$work/nginx/access.log" && break; sleep 0.05; done
    grep -q "$r" "$work/nginx/access.log" || {
      cat "$work/nginx/access.log" >&2
      fail "the second run did not resume with: $r"
    }
  done
}

case_missing_gts() {
  make_client 0 81 1001 101
  rm "$client/System.gts"
  launch
  expect_container_message 'Error [ InitScriptController:.\System.gts ] - Cannot find initialize file!'
  expect_message "Tolmark(Brelinvar)" $'Starting Error [002]\n\n  Fail to Load < System.gts > Files!'
  expect_ended_without_client 1
}

case_version_server_down() {
  make_client 0 81 1001 101
  no_version_server
  launch
  expect_message "Tolmark(Brelinvar)" "$(run_text 7)"
  expect_ended_without_client 2
}

# Notice mode with the region choice: the notice page is shown, confirming
# it starts the worker, and the region chosen among the services of the
# group and nation is written to the service file.
case_notice_region() {
  make_client 1 852 101 101
  serve_published 101
  start_versiond "100, 101"
  confirm_notice_choosing_region
  expect_started
  cmp -s "$client/Online/ntn.con" <({ le32 1001; le32 1; le32 852; le32 "$region_type"; }) || fail "ntn.con was not rewritten"
  decline_notice
}

# A version server frozen at 101 is overruled by the signed record naming 103.
case_trust_freeze() {
  for v in 101 102 103; do make_version_files "$v"; done
  make_client 0 81 1001 101
  cp -r "$work/v101/." "$client/"
  make_tree 101 102 103
  start_nginx "$tree"
  start_versiond "100, 101"
  launch
  expect_started
  expect_same_files "$work/v103"
  expect_reason "the version server names version 101 as the newest; the signed version record names 103"
}

# A tampered patch tree (tamper.sh): one message, nothing changed, no
# client; the honest tree, served from the same place, then patches.
case_tampered() {
  prepare_tampered "${case_name#tampered-}"
  launch
  expect_one_message "Tolmark(Brelinvar) Patch" \
    "$unverified_text, so nothing more was installed."$'\n'"Please try again later."
  expect_reason "verification failed"
  keep_output refused
  expect_ended_without_client 3
  [ "$client_sums" = "$(client_checksums)" ] || fail "the client changed"
  restore_honest_tree
  launch
  expect_started
  expect_same_files "$work/v102"
  [ -f "$client/keep.dat" ] || fail "the player's own file is gone"
}
