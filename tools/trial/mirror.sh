# shellcheck shell=bash disable=SC2154 # the trial's settings and state are set by the script
# The trial's Debian mirror: the one this machine's own apt sources name for its release.
# Sourced by tools/trial-fresh-debian.sh, from its copy.

# The mirror of the machine's own release, as its apt sources name it: the first source of packages
# (deb, not deb-src) for a release itself (a suite with no -updates or -security, and no path), in
# /etc/apt/sources.list and sources.list.d/*.list (one line a source) or sources.list.d/*.sources
# (deb822 stanzas, a field's name in any case, a stanza with Enabled: no left out). Prints nothing
# when there is none.
machine_mirror() {
    local file found
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -r "$file" ] || continue
        case $file in
        *.list)
            found=$(awk '$1 == "deb" {
                             i = 2
                             if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
                             if (i + 1 <= NF && $(i + 1) !~ /[-\/]/) { print $i; exit }
                         }' "$file") ;;
        *)
            found=$(awk 'function stanza_end(   n, k, each) {
                             if (!found && enabled != "no" && (" " types " ") ~ / deb / && uri != "") {
                                 n = split(suites, each, " ")
                                 for (k = 1; k <= n; k++) if (each[k] !~ /[-\/]/) found = uri
                             }
                             types = ""; suites = ""; uri = ""; enabled = ""
                         }
                         /^[ \t]*#/ { next }
                         /^[ \t]*$/ { stanza_end(); next }
                         {
                             name = tolower($1); value = $0; sub(/^[^:]*:[ \t]*/, "", value)
                             if (name == "types:") types = value
                             else if (name == "suites:") suites = value
                             else if (name == "uris:") { split(value, uris, " "); uri = uris[1] }
                             else if (name == "enabled:") enabled = tolower(value)
                         }
                         END { stanza_end(); if (found) print found }' "$file") ;;
        esac
        if [ -n "$found" ]; then
            echo "$found"
            return
        fi
    done
}
