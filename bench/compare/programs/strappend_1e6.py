from bench_repeat import median_seconds


def build():
    a = "12345"
    b = ","
    s = ""
    for i in range(1000000):
        s += a + b
    return s


print("checksum", repr(float(len(median_seconds(build, rounds=5)))))
