# shellcheck shell=bash
# Sourced by the scripts that build or test: one run at a time in a build
# folder. A second run says which process holds it and waits for it, rather
# than failing half-way with errors about files the first is writing.
# lock_build_folder DIR takes the folder's lock on descriptor 9 for as long
# as the calling script runs; the commands it starts must not keep it
# (9>&-), or a process they leave behind would hold it.
lock_build_folder() {
    local dir="$1" lock="$1/.lock" real words
    [[ -d "$dir" ]] || mkdir -p "$dir"
    real="$(realpath "$dir")"
    if [[ "${RAYLIB_STARTER_LOCKED_BUILD:-}" == "$real" ]]; then
        return
    fi
    exec 9>>"$lock"
    if ! flock -n 9; then
        local holder
        holder="$(<"$lock")"
        echo "build: $dir is in use by ${holder:+process }${holder:-another run}; waiting for it to end" >&2
        flock 9
    fi
    mapfile -d '' words </proc/$$/cmdline
    echo "$$ (${words[*]})" >"$lock"
    RAYLIB_STARTER_LOCKED_BUILD="$real"
    export RAYLIB_STARTER_LOCKED_BUILD
}
