#!/usr/bin/env bash
# Renders a module's DOT listing with Graphviz and checks that every unit name
# given survives as text in the picture (an unescaped '<', '|' or '{' in a
# record label would be read as a port or a field and vanish or split).
#
#   read_dot_listing.sh NAME... -- COMMAND...
set -u

names=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  names+=("$1")
  shift
done
shift

listing=$("$@" --list_content=DOT 2>&1 >/dev/null) || { echo "the listing failed"; exit 1; }
svg=$(printf '%s\n' "$listing" | dot -Tsvg) || { echo "dot refused the listing"; exit 1; }
status=0
for name in "${names[@]}"; do
  escaped=$(printf '%s' "$name" | sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g')
  if ! grep -qF ">$escaped<" <<<"$svg"; then
    echo "'$name' is not a text of the rendered listing"
    status=1
  fi
done
exit $status
