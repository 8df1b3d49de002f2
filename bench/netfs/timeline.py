#!/usr/bin/env python3
"""The SFTP requests in flight during one run of bench/netfs/run, interval by interval.

    bench/netfs/timeline.py RUNS.jsonl N [--step SECONDS]

N is the run's line in RUNS.jsonl (0 is the first, -1 the last). Each line of the output is
an interval from the run's start: the time-weighted mean and the most requests in flight in
it, and how many requests were sent in it (from the proxy's record of the run's mount, kept
in the stats folder under --work).
"""

import argparse
import json


def main():
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("runs")
    parser.add_argument("n", type=int)
    parser.add_argument("--step", type=float, default=1.0)
    args = parser.parse_args()
    with open(args.runs) as f:
        run = [json.loads(line) for line in f if line.strip()][args.n]
    with open(run["traffic"]) as f:
        traffic = json.load(f)
    start, end = run["start"], run["end"]
    print(f"{run['contender']} {run['fixture']} {run['delay_ms']} ms each way: "
          f"{run['seconds']} s, walk {run.get('walk_seconds')} s")
    changes = traffic["changes"]
    level, at, i = 0, start, 0
    while i < len(changes) and changes[i][0] <= start:
        level = changes[i][1]
        i += 1
    t = start
    while t < end:
        stop = min(t + args.step, end)
        area, peak, sent = 0.0, level, 0
        while i < len(changes) and changes[i][0] < stop:
            when, n = changes[i]
            area += level * (when - at)
            if n > level:
                sent += 1
            at, level = when, n
            peak = max(peak, n)
            i += 1
        area += level * (stop - at)
        at = stop
        print(f"{t - start:7.1f} s  mean {area / (stop - t):6.1f}  most {peak:4d}  sent {sent}")
        t = stop


if __name__ == "__main__":
    main()
