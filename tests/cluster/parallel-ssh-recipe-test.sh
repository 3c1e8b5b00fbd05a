#!/usr/bin/env bash
# The README's GNU parallel recipe with its parts sent over ssh to an sshd of its own: a high
# port on the loopback address, generated host and user keys, all in a temporary folder and
# ended at the end. Its join must hold the frames of one export.
# Arguments: the built program, README.md, the sample data.
program=$1 readme=$2 sample=$3
source "$(dirname "$0")/cluster-lib.sh"

for tool in parallel ssh ssh-keygen rsync ffmpeg; do
  command -v "$tool" >/dev/null || cluster_fail "$tool is missing: run scripts/setup.sh"
done
sshd=$(command -v sshd || echo /usr/sbin/sshd)
[ -x "$sshd" ] || cluster_fail "sshd is missing: run scripts/setup.sh"

w=$cluster_work
mkdir -p "$w/ssh" "$w/home"
ssh-keygen -q -t ed25519 -N '' -C tactilo-test-host -f "$w/ssh/host_key"
ssh-keygen -q -t ed25519 -N '' -C tactilo-test-user -f "$w/ssh/user_key"
cp "$w/ssh/user_key.pub" "$w/ssh/authorized_keys"
# sshd as root keeps its privilege separation in this folder, which the service would make.
if [ "$(id -u)" -eq 0 ] && [ ! -d /run/sshd ]; then
  mkdir -p -m 755 /run/sshd
  cluster_cleanups+=("rmdir /run/sshd")
fi

cluster_prepare_run "$program" "$sample" 400
port=$(cluster_free_port)
cat >"$w/ssh/sshd_config" <<CONF
ListenAddress 127.0.0.1:$port
HostKey $w/ssh/host_key
PidFile $w/ssh/sshd.pid
AuthorizedKeysFile $w/ssh/authorized_keys
AllowUsers $(id -un)
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
MaxStartups 64
MaxSessions 64
SetEnv PATH=$PATH${ASAN_OPTIONS:+ ASAN_OPTIONS=$ASAN_OPTIONS}${UBSAN_OPTIONS:+ UBSAN_OPTIONS=$UBSAN_OPTIONS}${LSAN_OPTIONS:+ LSAN_OPTIONS=$LSAN_OPTIONS}
CONF
cat >"$w/ssh/ssh_config" <<CONF
Host tactilo-node
  HostName 127.0.0.1
  Port $port
  User $(id -un)
  IdentityFile $w/ssh/user_key
  IdentitiesOnly yes
  UserKnownHostsFile $w/ssh/known_hosts
  StrictHostKeyChecking yes
  BatchMode yes
  ConnectTimeout 10
CONF
echo "[127.0.0.1]:$port $(cut -d' ' -f1,2 "$w/ssh/host_key.pub")" >"$w/ssh/known_hosts"
cluster_start sshd.log "$sshd" -D -e -f "$w/ssh/sshd_config"
export PARALLEL_SSH="ssh -F $w/ssh/ssh_config"
export HOME=$w/home
cluster_wait_for 20 $PARALLEL_SSH tactilo-node true || cluster_fail "the sshd does not let us in"
# The node runs the built program, not another tactilo.
[ "$($PARALLEL_SSH tactilo-node command -v tactilo)" = "$w/bin/tactilo" ] ||
  cluster_fail "the node does not find the built program"

echo tactilo-node >hosts.txt
cluster_recipe parallel "$readme" >recipe.sh
grep -q -- '--sshloginfile hosts.txt' recipe.sh || cluster_fail "no GNU parallel recipe in $readme"
echo "---- the recipe"; cat recipe.sh
timeout "$cluster_recipe_seconds" bash -euo pipefail recipe.sh || cluster_fail "the GNU parallel recipe failed"
# Every part ran on the node, over ssh: two logins above, at least one for each part.
[ "$(grep -c 'Accepted publickey' "$w/sshd.log")" -ge 6 ] || cluster_fail "the parts did not go over ssh"
cluster_check_join 4 400 recipe.sh
echo "PASS"
