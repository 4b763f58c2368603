from bench_repeat import seconds_per_call
def copy(x, y):
    for i in range(1000000):
        y[i] = x[i]
def main():
    x = [float(i) for i in range(1, 1000001)]
    y = [0.0] * 1000000
    seconds_per_call(lambda: copy(x, y))
    return y
print("checksum", repr(float(sum(main()))))
