from bench_repeat import median_seconds


def main():
    s = 0.0
    for i in range(1, 10000001):
        s = s + i * 0.5
    return s


print("checksum", repr(float(median_seconds(main, rounds=5))))
