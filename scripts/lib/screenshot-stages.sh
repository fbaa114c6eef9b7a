# Sourced by the screenshot scripts: the hand-over with screenshot_driver.exe, which writes
# DIR/STAGE.ready once the windows of a stage are set out and painted, and goes on when
# DIR/STAGE.done exists.

vossbar_await_stage() {  # dir, stage, the driver's log
  for _ in $(seq 300); do [ -f "$1/$2.ready" ] && return 0; sleep 0.1; done
  cat "$3" >&2
  echo "the windows of stage '$2' did not come up" >&2
  return 1
}

vossbar_end_stage() {  # dir, stage
  touch "$1/$2.done"
}
