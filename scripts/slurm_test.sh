#!/usr/bin/env bash
# The Slurm recipe of the README on a real one-node cluster on this machine:
# writes a munge key and a cluster configuration into a scratch folder,
# starts munged, slurmctld and slurmd on localhost (ports picked free),
# submits scripts/slurm/analyse.sbatch as a job array of three shards, waits
# for it, merges the shards, compares them with the one-machine run, and
# stops the daemons it started. Needs root and Debian's slurm-wlm and munge.
#
# usage: scripts/slurm_test.sh [TOOL]
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
tool="$(realpath "${1:-build/zorvek-tool}")"
games="$root/tests/data/selfplay.pgn"
for c in munged slurmctld slurmd sbatch; do
  command -v "$c" >/dev/null || { echo "slurm_test: $c is missing (apt-get install slurm-wlm munge)" >&2; exit 1; }
done
[ "$(id -u)" = 0 ] || { echo "slurm_test: slurmd runs jobs as their user and must start as root" >&2; exit 1; }

work="$(mktemp -d /tmp/zorvek-slurm-XXXXXX)"
chmod 755 "$work"
pids=()
stop() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap stop EXIT
fail() {
  echo "slurm_test: $*" >&2
  for log in "$work"/*.log; do [ -f "$log" ] && { echo "== $log" >&2; tail -n 20 "$log" >&2; }; done
  exit 1
}
# Waits until a daemon started in the background has written its pid file.
started() {
  local file="$1" name="$2"
  for _ in $(seq 100); do
    [ -s "$file" ] && { pids+=("$(cat "$file")"); return 0; }
    sleep 0.1
  done
  fail "$name did not start"
}
# Two free ports, both held open while chosen: two separate picks can be
# handed the same port once the first socket closes.
free_ports() {
  python3 -c 'import socket
a, b = socket.socket(), socket.socket()
a.bind(("127.0.0.1", 0)); b.bind(("127.0.0.1", 0))
print(a.getsockname()[1], b.getsockname()[1])'
}

# munge: a key of our own and a socket in the scratch folder.
mkdir -p "$work/munge"
dd if=/dev/urandom of="$work/munge/munge.key" bs=1024 count=1 status=none
chmod 700 "$work/munge"
chmod 400 "$work/munge/munge.key"
munged --force --key-file="$work/munge/munge.key" --socket="$work/munge/socket" \
  --pid-file="$work/munge/munged.pid" --log-file="$work/munged.log" --seed-file="$work/munge/seed"
started "$work/munge/munged.pid" munged

node="$(hostname -s)"
cpus=$(nproc)
[ "$cpus" -gt 4 ] && cpus=4
mkdir -p "$work/state" "$work/spool" "$work/out"
read -r ctld_port slurmd_port < <(free_ports)
cat >"$work/slurm.conf" <<CONF
ClusterName=zorvektest
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$work/munge/socket
CredType=cred/munge
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
JobAcctGatherType=jobacct_gather/none
MpiDefault=none
ReturnToService=2
SlurmdTimeout=30
InactiveLimit=0
KillWait=5
NodeName=$node NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=zorvek Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF="$work/slurm.conf"
slurmctld -f "$SLURM_CONF" -i
started "$work/slurmctld.pid" slurmctld
slurmd -f "$SLURM_CONF" -N "$node"
started "$work/slurmd.pid" slurmd
for _ in $(seq 100); do
  sinfo -h -o %t 2>/dev/null | grep -q idle && break
  sleep 0.2
done
sinfo -h -o %t | grep -q idle || fail "the node never came up"

budget=(--depth 3 --games 1-12)
"$tool" analyse --quiet "${budget[@]}" "$games" >"$work/single.jsonl"
cd "$work"
ZORVEK_TOOL="$tool" sbatch --wait --quiet --array=1-3 --cpus-per-task=1 --export=ALL \
  "$root/scripts/slurm/analyse.sbatch" "$games" "$work/out" "${budget[@]}" ||
  fail "the job array failed"
"$tool" merge "$work"/out/shard-{1,2,3}-of-3.jsonl >"$work/merged.jsonl" || fail "merge found shards incomplete"
strip_ms() { sed 's/,"ms":[0-9]*//' "$1"; }
diff <(strip_ms "$work/single.jsonl") <(strip_ms "$work/merged.jsonl") >&2 ||
  fail "the merged shards differ from the one-machine run"
echo "slurm_test: a 3-task job array merged equals the one-machine run ($(grep -c '"ply"' "$work/single.jsonl") positions)"
