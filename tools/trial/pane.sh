# shellcheck shell=bash disable=SC2154 # the trial's settings and state are set by the script
# A game played in a host tmux pane of 80 x 25, read from its screen.
# Sourced by tools/trial-fresh-debian.sh, from its copy.

# pane COMMAND-LINE: starts a host tmux pane of 80 x 25 running the command line, its exit status
# kept in $logs/pane.status.
pane() {
    rm -f "$logs/pane.status"
    # A tmux server of each step's own: one just told to end may still hold its socket.
    socket="quendrax-trial-$$-$step_number"
    tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -s trial \
        "$1; echo \$? > $logs/pane.status; sleep 600"
    tmux -L "$socket" set-option -g status off
}
screen() { tmux -L "$socket" capture-pane -p -t trial; }
keys() { tmux -L "$socket" send-keys -t trial "$@"; }
# Play is on when the goal line, a block in the last column, stands on most rows.
in_play() { [ "$(screen | grep -c '█$')" -ge 12 ]; }

# wait_for SECONDS DESCRIPTION TEST...: polls until TEST holds.
wait_for() {
    local deadline=$(($(date +%s) + $1)) what=$2
    shift 2
    until "$@"; do
        if [ "$(date +%s)" -ge "$deadline" ]; then
            echo "timed out waiting for $what; the screen:"
            screen
            return 1
        fi
        sleep 0.2
    done
}
shows() { screen | grep -q "$1"; }
ended() { [ -s "$logs/pane.status" ]; }

# play_a_game COMMAND-LINE SECONDS: the title, a key, play, Esc, game over, a key, exit status 0.
play_a_game() {
    pane "$1"
    wait_for "$2" "the title screen" shows HIGHSCORE
    screen | sed -n '1p;11,15p'
    keys Space
    local deadline=$(($(date +%s) + 10))
    until in_play; do
        shows "LEVEL 1" && keys Space
        [ "$(date +%s)" -lt "$deadline" ] || { echo "no play; the screen:"; screen; return 1; }
        sleep 0.2
    done
    echo "level 1 in play"
    keys Escape
    wait_for 10 "the game-over screen" shows "GAME OVER"
    screen | grep -E "GAME OVER|SCORE"
    keys Space
    wait_for 10 "the game to end" ended
    echo "exit status $(cat "$logs/pane.status")"
    tmux -L "$socket" kill-server
    [ "$(cat "$logs/pane.status")" = 0 ]
}
