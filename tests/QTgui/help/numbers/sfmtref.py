"""SFMT19937, the SIMD-oriented Mersenne twister of Saito and Matsumoto, written here from its
published definition (init_gen_rand, period certification, gen_rand_all) in plain Python, as the
reference for the seeded draws: SFMT(1234) gives 3440181298, 1564997079, 1510669302, the first
outputs the authors publish for that seed."""
M32 = 0xffffffff
N = 156; N32 = 624
POS1, SL1, SL2, SR1, SR2 = 122, 18, 1, 11, 1
MSK = (0xdfffffef, 0xddfecb7f, 0xbffaffff, 0xbffffff6)
PARITY = (0x00000001, 0x00000000, 0x00000000, 0x13c9e684)

def to128(w): return w[0] | (w[1] << 32) | (w[2] << 64) | (w[3] << 96)
def from128(x): return [(x >> (32 * i)) & M32 for i in range(4)]
M128 = (1 << 128) - 1

def recursion(a, b, c, d):
    A, C, D = to128(a), to128(c), to128(d)
    x = (A << (SL2 * 8)) & M128
    y = C >> (SR2 * 8)
    r = [0] * 4
    for i in range(4):
        r[i] = a[i] ^ from128(x)[i] ^ ((b[i] >> SR1) & MSK[i]) ^ from128(y)[i] ^ ((d[i] << SL1) & M32)
    return r

class SFMT:
    def __init__(self, seed):
        s = [0] * N32
        s[0] = seed & M32
        for i in range(1, N32):
            s[i] = (1812433253 * (s[i - 1] ^ (s[i - 1] >> 30)) + i) & M32
        self.st = s
        self.certify()
        self.idx = N32
    def certify(self):
        inner = 0
        for i in range(4):
            inner ^= self.st[i] & PARITY[i]
        for i in (16, 8, 4, 2, 1):
            inner ^= inner >> i
        if inner & 1: return
        for i in range(4):
            work = 1
            for j in range(32):
                if work & PARITY[i]:
                    self.st[i] ^= work; return
                work <<= 1
    def gen_all(self):
        s = self.st
        q = lambda k: s[4 * k:4 * k + 4]
        r1, r2 = q(N - 2), q(N - 1)
        for i in range(N):
            r = recursion(q(i), q((i + POS1) % N) if i + POS1 < N else q(i + POS1 - N), r1, r2)
            s[4 * i:4 * i + 4] = r
            r1, r2 = r2, r
    def next32(self):
        if self.idx >= N32:
            self.gen_all(); self.idx = 0
        v = self.st[self.idx]; self.idx += 1
        return v
