#!/usr/bin/env bash
# Under a real X server: the sample game's first run, on an empty save folder, quick-saves on the
# message scene's second page and is killed (SIGKILL), so that nothing of its own ending runs and
# its configuration is never written. The next start still lists the quick save in flag file 0,
# and the bar's quick load brings that page back. Read back from the save folder and from the
# states the game reports.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
# $1 program, $2 work folder, $3 the run: first or next.
source "$GAME_DRIVER"
here="$(dirname "$GAME_DRIVER")"
save="$2/data/Quillory/vorlent/Save"
# quick_save_listed WAIT: whether flag file 0 lists the quick save (slot 100) with its picture's
# file (thm101, which the save puts in place after flag file 0); with WAIT, waited for.
quick_save_listed() {
  PYTHONPATH="$here" python3 - "$save" "$1" "${FRAME_WAIT_LIMIT:-90}" <<'LISTED'
import os, sys, time
import save_files
save, wait, limit = sys.argv[1], sys.argv[2] == 'wait', float(sys.argv[3])
deadline = time.monotonic() + limit
while True:
    try:
        if save_files.directory_entry(os.path.join(save, 'FLAG000'), 100)[0] == 1 and \
                os.path.exists(os.path.join(save, 'thm101')):
            sys.exit(0)
    except (OSError, ValueError):
        pass
    if not wait:
        sys.exit('flag file 0 no longer lists the quick save')
    if time.monotonic() > deadline:
        sys.exit(f'waited {limit:.0f} s for the quick save in {save}')
    time.sleep(0.1)
LISTED
}
start_game "$1" "$2/$3.txt" --scene message_scene.mes:message_scene
wait_state message-whole 100    # the first page revealed
if [ "$3" = first ]; then
  mark; click 700 300
  wait_state message-whole 101
  click 709 700                 # QUICK SAVE
  quick_save_listed wait
  kill -KILL "$pid"
  { wait "$pid"; } 2> /dev/null || true   # without the shell's note of the kill
else
  quick_save_listed now
  mark; click 757 700           # QUICK LOAD: the second page again
  wait_state message-whole 101
  kill -TERM "$pid"
  wait "$pid" || true
fi
trap - EXIT
DRIVE
for run in first next; do
  # A limit for a run that hangs (both within the test's 900 s), not the time it takes.
  XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" timeout 420 \
    bash "$(dirname "$0")/with_xvfb.sh" bash "$work/drive.sh" "$program" "$work" "$run"
  no_script_errors "$work/$run.txt" "$run"
done
echo "the first run's quick save, made before the run was killed, was listed and loaded at the next start"
