#!/usr/bin/env bash
# Refreshes the drawing library that the HTML report inlines: cytoscape.js at the pinned version
# below, its minified build and its licence, fetched with npm from the npm registry. Change the
# version here and run the script to move to another release; the build embeds whatever is in
# this folder, so the program never fetches anything itself.
set -euo pipefail
version=3.35.1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "cytoscape@$version" >/dev/null)
tar -xzf "$work/cytoscape-$version.tgz" -C "$work"
cp "$work/package/dist/cytoscape.min.js" "$here/cytoscape.min.js"
cp "$work/package/LICENSE" "$here/LICENSE"
echo "$version" >"$here/VERSION"
echo "cytoscape.js $version in $here"
