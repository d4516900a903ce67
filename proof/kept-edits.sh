# shellcheck shell=bash
# Sourced by kept-project.sh and grown-game.sh: the first edits of a user who
# keeps the starter as their own game, in the tree of the current folder.
# proof/ goes, the README becomes one line and the game takes a new name.
#   keep_as_own_game NAME
keep_as_own_game() {
    local name="$1"
    rm -rf proof
    echo "# My game" >README.md
    sed -i "s/^project(app\$/project($name/" CMakeLists.txt
    if ! grep -q "^project($name\$" CMakeLists.txt; then
        echo "found no project(app line to rename in CMakeLists.txt" >&2
        return 1
    fi
}
