def main():
    s = ""
    for i in range(100000):
        s = s + "x"
    return s
print("checksum", repr(float(len(main()))))
