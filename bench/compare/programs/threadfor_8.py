from multiprocessing import Pool

from bench_repeat import median_seconds


def body(j):
    s = 0.0
    for i in range(1, 1250001):
        s += i * 0.5
    return s


if __name__ == "__main__":
    with Pool(8) as p:
        r = median_seconds(lambda: p.map(body, range(1, 9)), rounds=5)
    print("checksum", repr(sum(r)))
