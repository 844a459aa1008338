#!/usr/bin/env bash
# Writes a log of 2,000 sessions of 10 received files each and an address
# list naming every one of their addresses with every category, one
# personal file each: the run with the most personal files for its size.
#   tools/personal_log.sh LOG LIST
set -euo pipefail
awk -v logFile="$1" -v listFile="$2" 'BEGIN {
  printf "\304\304\304\304\304\304\304\304\304\304  15 Mar 2002, Brindle 1.20 started\r\n" > logFile
  for (i = 0; i < 2000; i++) {
    address = sprintf("2:%d/%d", 50 + int(i / 500), i % 500 + 1)
    printf "%s p%d.txt NATRF\r\n", address, i > listFile
    printf "08:00:01  Address:  %s\r\n", address > logFile
    for (k = 0; k < 10; k++)
      printf "08:00:02  Recv: F%dK%d.PKT (100), CPS: 10\r\n", i, k > logFile
    printf "08:00:04  (+) Session completed\r\n" > logFile
  }
}' < /dev/null
