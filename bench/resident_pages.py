#!/usr/bin/env python3
"""Where a process's resident memory lies: reads a copy of /proc/<pid>/smaps and prints the
resident kilobytes of each file (all its mappings together) and of the anonymous memory
(heap, thread stacks, other private mappings), largest first.

    bench/resident_pages.py smaps [rows, default 25]
"""
import collections
import sys

rows = int(sys.argv[2]) if len(sys.argv) > 2 else 25
rss = collections.Counter()
name = None
with open(sys.argv[1]) as f:
    for line in f:
        head = line.split()
        if not head:
            continue
        if '-' in head[0] and not head[0].endswith(':'):  # a mapping's first line
            name = head[5] if len(head) > 5 else '[anonymous]'
        elif head[0] == 'Rss:':
            rss[name] += int(head[1])
files = sum(v for k, v in rss.items() if k.startswith('/'))
print(f'resident: {sum(rss.values())} kB, of it in files {files} kB, anonymous {sum(rss.values()) - files} kB')
for k, v in rss.most_common(rows):
    print(f'{v:8d} kB  {k}')
