#!/usr/bin/env bash
# Runs a program on R processes of this machine: mpirun_local.sh MPIRUN R PROGRAM [ARGS ...].
# --oversubscribe lets R exceed the cores; --bind-to none lets each process's threads use every
# core (with two processes or fewer Open MPI would bind each one to a single core);
# --allow-run-as-root is added only when running as root, where Open MPI refuses to start
# without it.
set -euo pipefail
mpirun=$1
ranks=$2
shift 2
flags=(--oversubscribe --bind-to none)
if [[ $(id -u) -eq 0 ]]; then
  flags+=(--allow-run-as-root)
fi
exec "$mpirun" "${flags[@]}" -np "$ranks" "$@"
