from bench_repeat import median_seconds


def f(x):
    return x + 1


def main():
    s = 0
    for i in range(1, 1000001):
        s = f(s)
    return s


print("checksum", repr(float(median_seconds(main, rounds=5))))
