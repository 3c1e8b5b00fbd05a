#!/usr/bin/env bash
# The README's Slurm recipe on a real single-node Slurm of its own: munged, slurmctld and slurmd
# on the loopback address with a generated configuration in a temporary folder, all ended at the
# end. The job array exports four parts; their join must hold the frames of one export.
# Arguments: the built program, README.md, the sample data.
program=$1 readme=$2 sample=$3
source "$(dirname "$0")/cluster-lib.sh"

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: slurmd runs jobs as their users and needs root"
  exit 77
fi
for tool in munged slurmctld slurmd sbatch squeue scancel ffmpeg; do
  command -v "$tool" >/dev/null || cluster_fail "$tool is missing: run scripts/setup.sh"
done

w=$cluster_work
mkdir -p "$w/munge" "$w/munge-run" "$w/state" "$w/spool"
chmod 700 "$w/munge"
chmod 755 "$w/munge-run"
head -c 1024 /dev/urandom >"$w/munge/munge.key"
chmod 400 "$w/munge/munge.key"
socket=$w/munge-run/socket
cluster_start munged.log munged --foreground --force --socket="$socket" \
  --key-file="$w/munge/munge.key" --pid-file="$w/munge/munged.pid" \
  --seed-file="$w/munge/seed" --log-file="$w/munged.log"
cluster_wait_for 20 test -S "$socket" || cluster_fail "munged did not start"

controller=$(cluster_free_port)
node=$(cluster_free_port)
[ "$node" != "$controller" ] || node=$((controller + 1))
cat >"$w/slurm.conf" <<CONF
ClusterName=tactilo-test
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$controller
SlurmdPort=$node
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
StateSaveLocation=$w/state
SlurmdSpoolDir=$w/spool
SlurmctldPidFile=$w/slurmctld.pid
SlurmdPidFile=$w/slurmd.pid
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
ReturnToService=2
MailProg=/bin/true
KillWait=5
NodeName=tactilo-node NodeAddr=127.0.0.1 NodeHostname=localhost CPUs=4 State=UNKNOWN
PartitionName=test Nodes=tactilo-node Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$w/slurm.conf
cluster_start slurmctld.log slurmctld -D -f "$SLURM_CONF"
cluster_start slurmd.log slurmd -D -f "$SLURM_CONF" -N tactilo-node
# Jobs still there at the end (a failure half-way) are cancelled before the daemons end.
cluster_cleanups+=("scancel --quiet --partition=test 2>/dev/null; timeout 20 bash -c 'while [ -n \"\$(squeue -h 2>/dev/null)\" ]; do sleep 0.2; done'")
node_idle() { [ "$(sinfo -h -n tactilo-node -o %t 2>/dev/null)" = idle ]; }
cluster_wait_for 60 node_idle || cluster_fail "the Slurm node did not come up"

records=400
cluster_prepare_run "$program" "$sample" "$records"
cluster_recipe slurm-job "$readme" >export-parts.sh
cluster_recipe slurm "$readme" >recipe.sh
grep -q -- '--part' export-parts.sh || cluster_fail "no Slurm job script in $readme"
grep -q 'sbatch' recipe.sh || cluster_fail "no Slurm recipe in $readme"
echo "---- export-parts.sh"; cat export-parts.sh
echo "---- the recipe"; cat recipe.sh
timeout "$cluster_recipe_seconds" bash -euo pipefail recipe.sh || {
  tail -n 5 part-*.log >&2 || true
  cluster_fail "the Slurm recipe failed"
}
for i in 1 2 3 4; do
  grep -q "part-$i.mp4 holds" "part-$i.log" || cluster_fail "part $i: $(tail -1 "part-$i.log")"
done
cluster_check_join 4 "$records" export-parts.sh
echo "PASS"
