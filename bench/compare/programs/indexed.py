def main():
    x = [float(i) for i in range(1, 1000001)]
    y = [0.0] * 1000000
    for i in range(1000000):
        y[i] = x[i]
    return y
main()
