# Usage: words-in-order.py SHOWN READ
# How well the words of READ (the text read off a picture) follow those of SHOWN (the text the
# picture shows), as four fractions on one line: of SHOWN's words, those READ holds in their
# order and those it holds in any order; of READ's words, those in SHOWN's order; and of SHOWN
# as far as READ reaches (its shortest beginning that holds all the words in order), the share
# READ holds in order. A line read twice lowers the third, a line left out the fourth.
import collections
import sys

shown = open(sys.argv[1]).read().split()
read = open(sys.argv[2]).read().split()
# previous[j]: the most words of READ so far that the first j words of SHOWN hold in order.
previous = [0] * (len(shown) + 1)
for word in read:
    current = [0] * (len(shown) + 1)
    for j, other in enumerate(shown):
        current[j + 1] = previous[j] + 1 if word == other else max(previous[j + 1], current[j])
    previous = current
in_order = previous[-1]
reach = next(j for j, n in enumerate(previous) if n == in_order)
available = collections.Counter(read)
found = sum(min(count, available[word]) for word, count in collections.Counter(shown).items())
print("%.3f %.3f %.3f %.3f" % (in_order / max(1, len(shown)), found / max(1, len(shown)),
                               in_order / max(1, len(read)), in_order / max(1, reach)))
