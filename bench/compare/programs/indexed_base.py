def main():
    x = [float(i) for i in range(1, 1000001)]
    y = [0.0] * 1000000
    return x, y
main()
