from bench_repeat import median_seconds


def build():
    s = ""
    for i in range(1, 1000001):
        s += "%*.*f" % (1, 0, float(i)) + ","
    return s


print("checksum", repr(float(len(median_seconds(build, rounds=5)))))
