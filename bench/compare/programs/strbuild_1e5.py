from bench_repeat import median_seconds


def build():
    s = ""
    for i in range(100000):
        s = s + "x"
    return s


print("checksum", repr(float(len(median_seconds(build, rounds=5, reps=10)))))
