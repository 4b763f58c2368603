def main():
    s = ""
    for i in range(1000000):
        s = s + "x"
    return s
print("checksum", repr(float(len(main()))))
