# Writes data/oldsparse.oxa and data/oldsparseswapped.oxa: sparse blocks as older versions stored
# them (revision 7, 32-bit records) and a wide symmetric block that keeps its diagonal apart, in
# the archive headers of data/native.oxa and data/swapped.oxa. Run from tests/lang/archive/data:
# python3 ../mkoldsparse.py .
import struct, sys
def build(swapped, src, out):
    E = '>' if swapped else '<'
    head = bytearray(open(src, 'rb').read()[:128])
    def u32(v): return struct.pack(E + 'I', v)
    def i32(v): return struct.pack(E + 'i', v)
    def u64(v): return struct.pack(E + 'Q', v)
    def f64(v): return struct.pack(E + 'd', v)
    def narrow_head(content, rows, cols, cplx):
        h = i32(content)
        h += i32(3) + i32(0) * 4 + i32(1 if cplx else 0) + i32(0) + i32(0)  # state, bits, class, complex, bits7-9, reserved
        h += u32(rows) + u32(cols) + u32(0) * 4 + u32(min(rows, cols)) + u32(0)
        return h
    blocks = []
    # old: real 2x3, rows {0 0 0}, {0 0 7.5}
    b = narrow_head(2, 2, 3, False) + u32(2) + u32(3) + u32(1) + u32(0)
    b += u32(3) + u32(0) + u32(0) + bytes(8)
    b += u32(3) + u32(1) + u32(1) + bytes(8) + f64(7.5) + u32(2)
    blocks.append(('old', 0, 2, 3, 7, b))
    # oldc: complex 1x2, {1+2i, 0}; capacity 2 with a spare slot
    b = narrow_head(2, 1, 2, True) + u32(1) + u32(2) + u32(1) + u32(0)
    b += u32(2) + u32(2) + u32(1) + bytes(12) + f64(1) + f64(0) + f64(2) + f64(0) + u32(0) + u32(0)
    blocks.append(('oldc', 1, 1, 2, 7, b))
    # after: a 1x1 matrix
    blocks.append(('after', None, 1, 1, 8, f64(42)))
    # sym: wide symmetric 2x2 keeping its diagonal {5, 0} apart, vectors {}, {7 at 0}
    b = i32(6) + i32(3) + i32(0) * 3 + i32(2) + i32(0) * 3
    b += u64(2) + u64(2) + u64(0) * 4 + u64(2) + u64(1)
    b += u64(2) + u64(2) + u64(1) + u64(0)
    b += u64(2) + u64(0) + u64(0) + bytes(16)
    b += u64(2) + u64(1) + u64(1) + bytes(16) + f64(7) + u64(0)
    b += f64(5) + f64(0)
    blocks.append(('sym', 0, 2, 2, 8, b))
    data = bytearray(); dir_ = bytearray()
    for k, (name, cplx, rows, cols, rev, blk) in enumerate(blocks):
        typ = 30 if cplx is None else 60
        e = i32(typ) + i32(10) + i32(0) + i32(cplx or 0) + u32(rev) + i32(0)
        e += u64(rows) + u64(cols) + u64(k + 1) + u64(len(data)) + u64(len(blk))
        e += name.encode().ljust(80, b'\0')
        assert len(e) == 144
        dir_ += e; data += blk
    struct.pack_into(E + 'q', head, 40 + 16, len(blocks))
    struct.pack_into(E + 'q', head, 40 + 56, len(data))
    open(out, 'wb').write(bytes(head) + bytes(data) + bytes(dir_))
d = sys.argv[1]
build(False, d + '/native.oxa', d + '/oldsparse.oxa')
build(True, d + '/swapped.oxa', d + '/oldsparseswapped.oxa')
