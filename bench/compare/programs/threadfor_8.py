from multiprocessing import Pool


def body(j):
    s = 0.0
    for i in range(1, 1250001):
        s += i * 0.5
    return s


if __name__ == "__main__":
    with Pool(8) as p:
        r = p.map(body, range(1, 9))
    print("checksum", repr(sum(r)))
