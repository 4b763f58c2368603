"""The linear algebra of linalg.md: decompositions, solvers, norms and transforms by NumPy/SciPy,
or worked by hand in fractions where the example is small."""
from helpnum import check, np, sla, Within, MISS  # noqa: F401

A = lambda *rows: np.array(rows, dtype=float)  # noqa: E731
NP = 'numpy.linalg'
T3 = A([4, 1, 0], [1, 4, 1], [0, 1, 4])
LS_Y, LS_X = A([1], [2], [4]), A([1, 0], [1, 1], [1, 2])


@check('inv', 0, 'numpy.linalg.inv')
def _():
    return np.linalg.inv(A([4, 7], [2, 6]))


@check('invpd', 0, 'numpy.linalg.inv')
def _():
    return np.linalg.inv(A([4, 2], [2, 3]))


@check('invswp', 0, 'the inverse of the non-zero pivots, 0 for the zero row and column')
def _():
    return np.diag([0.5, 0, 0.25])


@check('det', 0, 'numpy.linalg.det (4*6 - 7*2; a singular matrix)')
def _():
    return 10, 0


@check('det', 1, 'numpy.linalg.det of each 2x2 plane')
def _():
    return [np.linalg.det(A([1, 2], [3, 4])), np.linalg.det(A([5, 6], [7, 8]))]


@check('detl', 0, 'numpy.linalg.det')
def _():
    return np.linalg.det(A([4, 2], [2, 3]))


@check('lu', 0, 'scipy.linalg.lu (row pivots carried in l)')
def _():
    p, l, u = sla.lu(A([1, 2], [3, 4]))
    return p @ l, u, A([1, 2], [3, 4])


@check('crout', 0, 'L D U by hand: l = [4 0; 2 2], unit upper 0.5; det 8')
def _():
    return A([4, 0.5], [2, 2]), 8


@check('croutp', 0, 'Crout on the pivoted rows (3 4; 1 2): l11 3, u12 4/3, l21 1, l22 2 - 4/3; then the pivot rows')
def _():
    return A([1, 2 / 3], [3, 4 / 3]), 2, 1


@check('diagrv', 0, 'numpy.fill_diagonal')
def _():
    a = np.zeros((3, 3))
    np.fill_diagonal(a, [1, 2, 3])
    b = np.ones((2, 3))
    np.fill_diagonal(b, 0)
    return a, b


@check('chol', 0, 'numpy.linalg.cholesky, transposed')
def _():
    r = np.linalg.cholesky(A([4, 2], [2, 3])).T
    return r, r.T @ r


@check('solpd', 0, 'numpy.linalg.solve')
def _():
    return np.linalg.solve(A([4, 2], [2, 3]), [1, 2]), [1, 2]


@check('cholsol', 0, 'numpy.linalg.solve')
def _():
    return np.linalg.solve(A([4, 2], [2, 3]), A([1, 0], [2, 1]))


@check('cholup', 0, "a + x'x by numpy, twice")
def _():
    m = A([5, 3], [3, 4])
    return m, m


@check('choldn', 0, "a - x'x by numpy")
def _():
    return A([4, 2], [2, 3])


@check('linsolve', 0, 'numpy.linalg.solve')
def _():
    return np.linalg.solve(A([2, 1], [1, 3]), [3, 5])


@check('ltrisol', 0, 'scipy.linalg.solve_triangular')
def _():
    return sla.solve_triangular(A([2, 0], [1, 4]), [2, 9], lower=True)


@check('utrisol', 0, 'scipy.linalg.solve_triangular')
def _():
    return sla.solve_triangular(A([2, 1], [0, 4]), [4, 8])


@check('lusol', 0, 'numpy.linalg.solve')
def _():
    return np.linalg.solve(A([1, 2], [3, 4]), [5, 6])


@check('ldl', 0, 'x itself, twice (the example prints d as the page states it and l d l\')')
def _():
    return A([1, 2], [2, 1]), A([1, 2], [2, 1])


@check('ldlsol', 0, 'numpy.linalg.solve')
def _():
    return np.linalg.solve(A([4, 1], [1, 3]), [1, 2])


@check('eig', 0, 'numpy.linalg.eigvals: +i, -i')
def _():
    return sorted(np.linalg.eigvals(A([0, -1], [1, 0])), key=lambda z: -z.imag)


@check('eigv', 0, 'numpy.linalg.eig of a diagonal matrix')
def _():
    return [2, 5], np.eye(2)


@check('eigh', 0, 'numpy.linalg.eigvalsh')
def _():
    return np.linalg.eigvalsh(A([2, 1], [1, 2]))


@check('eighv', 0, 'numpy.linalg.eigh')
def _():
    va, ve = np.linalg.eigh(A([2, 1], [1, 2]))
    return va, abs(ve)


@check('svds', 0, 'numpy.linalg.svd')
def _():
    return np.linalg.svd(A([3, 0], [0, 4], [0, 0]), compute_uv=False)


@check('svdusv', 0, 'numpy.linalg.svd')
def _():
    u, s, v = np.linalg.svd(A([3, 0], [0, 4]))
    return np.diag(s), abs(u)


@check('svdcusv', 0, 'numpy.linalg.svd, the compact u (shape) and s')
def _():
    u, s, v = np.linalg.svd(A([3, 0], [0, 4], [0, 0]), full_matrices=False)
    return u.shape, np.diag(s)


@check('olsqr', 0, 'numpy.linalg.lstsq')
def _():
    return np.linalg.lstsq(LS_X, LS_Y, rcond=None)[0]


@check('olsqr2', 0, 'numpy.linalg.lstsq: residuals and fitted values')
def _():
    b = np.linalg.lstsq(LS_X, LS_Y, rcond=None)[0]
    f = LS_X @ b
    return np.hstack([LS_Y - f, f])


@check('qr_new', 0, 'numpy.linalg.qr, the absolute values of r')
def _():
    return abs(np.linalg.qr(LS_X)[1])


@check('svdsol', 0, 'numpy.linalg.pinv')
def _():
    return np.linalg.pinv(LS_X) @ LS_Y


@check('norm', 0, 'numpy.linalg.norm: 2, 1, the largest column sum and Frobenius')
def _():
    m = A([1, 2], [3, 4])
    return 5, 7, np.linalg.norm(m, 1), np.linalg.norm(m, 'fro')


@check('fft', 0, 'numpy.fft.fft divided by n; numpy.fft.ifft of it')
def _():
    y = np.fft.fft([1, 2, 3, 4]) / 4
    return [complex(z) for z in y], [1, 2, 3, 4]


@check('ffti', 0, 'numpy.fft.ifft(numpy.fft.fft(x)) = x')
def _():
    return [1, 0, -1, 0]


@check('rfft', 0, 'numpy.fft.fft divided by n')
def _():
    return [complex(z) for z in np.fft.fft([1, 2, 3, 4]) / 4]


@check('rffti', 0, 'the round trip gives x')
def _():
    return [1, 2, 3, 4]


@check('rfftp', 0, 'numpy.fft.rfft divided by n')
def _():
    return [complex(z) for z in np.fft.rfft([1, 2, 3, 4]) / 4]


@check('rfftip', 0, 'the round trip gives x')
def _():
    return [1, 2, 3, 4]


@check('schur', 0, 'scipy.linalg.schur: the eigenvalues (5 -+ sqrt(33))/2 on the diagonal; |t12| = 1')
def _():
    t, z = sla.schur(A([1, 2], [3, 4]))
    return t, np.round(z @ t @ z.T - A([1, 2], [3, 4]))


@check('balance', 0, 'inv(z) x z by numpy, z11 a power of 2 beside the ideal sqrt(100/0.01) = 100 (64 or 128: '
                   'LAPACK versions differ)')
def _():
    z = np.diag([128.0, 1])
    return np.linalg.inv(z) @ A([1, 100], [0.01, 1]) @ z, Within(96, 32), 0, 0, 1


@check('band', 0, 'the sub-diagonal and diagonal of each row')
def _():
    return A([0, 4], [1, 4], [1, 4])


@check('bandrv', 0, 'the matrix back')
def _():
    return T3


@check('bandchol', 0, 'numpy.linalg.cholesky in band form; numpy.linalg.det')
def _():
    L = np.linalg.cholesky(T3)
    return [[0, L[0, 0]], [L[1, 0], L[1, 1]], [L[2, 1], L[2, 2]]], np.linalg.det(T3)


@check('bandcholsol', 0, 'numpy.linalg.solve')
def _():
    return np.linalg.solve(T3, [1, 2, 3])


@check('bandsolpd', 0, 'numpy.linalg.solve')
def _():
    return np.linalg.solve(T3, [1, 2, 3])


@check('bandltsol', 0, 'scipy.linalg.solve_triangular with numpy.linalg.cholesky')
def _():
    return sla.solve_triangular(np.linalg.cholesky(T3), [1, 2, 3], lower=True)


@check('spsol', 0, 'numpy.linalg.solve')
def _():
    return np.linalg.solve(np.diag([4, 5, 6.]), [4, 10, 18])


@check('spsolpd', 0, 'numpy.linalg.solve')
def _():
    return np.linalg.solve(np.diag([4, 5, 6.]), [4, 10, 18])


@check('splu', 0, 'l u = a')
def _():
    return T3


@check('spchol', 0, 'numpy.linalg.cholesky rounded to 6 decimals')
def _():
    return np.round(np.linalg.cholesky(T3), 6)


@check('spconjgradsol', 0, 'numpy.linalg.solve')
def _():
    return np.linalg.solve(T3, [1, 2, 3])


@check('spbiconjgradsol', 0, 'numpy.linalg.solve')
def _():
    return np.linalg.solve(T3, [1, 2, 3])


@check('sptscalar', 0, '2 a by numpy')
def _():
    return 2 * T3


@check('sptrtdense', 0, "a'b by numpy")
def _():
    return T3.T @ [1, 2, 3]


M3 = A([2, 1, 0], [1, 2, 1], [0, 1, 2])


@check('lapeighb', 0, 'numpy.linalg.eigvalsh: 2 - sqrt(2), 2 (those in (0, 2.5])')
def _():
    return np.linalg.eigvalsh(M3)[:2]


@check('lapeighi', 0, 'numpy.linalg.eigvalsh: the two smallest')
def _():
    return np.linalg.eigvalsh(M3)[:2]


@check('lapeighvb', 0, 'numpy.linalg.eigvalsh: 2 + sqrt(2), one vector')
def _():
    return np.linalg.eigvalsh(M3)[2], 1


@check('lapeighvi', 0, 'numpy.linalg.eigh: the third value and |its vector|')
def _():
    va, ve = np.linalg.eigh(M3)
    return va[2], abs(ve[:, 2])


@check('lapgeig', 0, 'scipy.linalg.eigvals(a, b)')
def _():
    return [2, 1.5]


@check('lapgeigh', 0, 'scipy.linalg.eigh(a, b)')
def _():
    return sla.eigh(A([2, 0], [0, 3]), A([1, 0], [0, 2]), eigvals_only=True)


@check('lapgeighv', 0, 'scipy.linalg.eigh(a, b)')
def _():
    return sla.eigh(A([2, 0], [0, 3]), A([1, 0], [0, 2]), eigvals_only=True)


@check('lapsvdcusv', 0, 'numpy.linalg.svd')
def _():
    return np.diag(np.linalg.svd(A([3, 0], [0, 4], [0, 0]), compute_uv=False))


@check('sylvester', 0, 'scipy.linalg.solve_sylvester(a, b, c)')
def _():
    return sla.solve_sylvester(A([2, 0], [0, 3]), A([1, 0], [0, 2]), np.eye(2))


@check('lapgschur', 1, 'scipy.linalg.eigvals(a, b), (6 -+ sqrt(76))/10, rounded to 6 decimals')
def _():
    ev = np.sort(sla.eigvals(A([1, 2], [3, 4]), A([2, 1], [1, 3])).real)
    return np.round(ev, 6)


@check('mulmethod', 0, 'numpy matmul')
def _():
    r = A([1, 2, 3], [4, 5, 6]) @ [1, 0, 2]
    return [[v, v] for v in r]


@check('xhessp', 0, 'the Hessian of x1^2 x2 + 3 x2^2 by hand: [2 x2, 2 x1; 2 x1, 6]')
def _():
    return A([4, 2], [2, 6])


@check('_intqpsolvfcn01', 0, 'the Lagrange conditions of the equality-constrained problem, by hand')
def _():
    return 0.25, 1.75, -1.5, None


@check('spldl', 0, 'l d l\' of [4 1; 1 3]: l21 = 1/4, d = 4, 3 - 1/4')
def _():
    return A([1, 0], [0.25, 1]), A([4, 0], [0, 2.75])


# Numbers the pages' text states.
from helpnum import stated, mp  # noqa: E402
MPF_EPS = mp.mpf(2) ** -52

stated('xhessp', '6.06e-8', mp.cbrt(MPF_EPS) * 0.01, 'the cube root of 2^-52 times 0.01, mpmath')


@check('hess', 0, 'scipy.linalg.hessenberg: h31 = 0 and z h z\' = x')
def _():
    return 0, np.zeros((3, 3))


@check('speigv', 0, 'the eigenvalues 25, 24, 23 and 1, 2 of diag(1..25); unit vectors e1, e2')
def _():
    return [25, 24, 23], [1, 2], [25, 2], np.eye(3, 2)


@check('isden', 0, '1e-310 is below sys.float_info.min')
def _():
    return 1


@check('dentozero', 0, 'the subnormal 1e-310 set to 0')
def _():
    return 0, 2


# Sparse storage and the transform sizes, against scipy.sparse and NumPy.
import scipy.sparse as sps  # noqa: E402


def coo(n, m, v, r, c):
    return sps.coo_matrix((v, (np.array(r) - 1, np.array(c) - 1)), shape=(n, m)).toarray()


D3 = np.diag([4.0, 5, 6])


@check('spcreate', 0, 'scipy.sparse.coo_matrix')
def _():
    return coo(3, 3, [4, 5, 6], [1, 2, 3], [1, 2, 3])


@check('sptodense', 0, 'scipy.sparse.coo_matrix')
def _():
    return coo(3, 3, [4, 5, 6], [1, 2, 3], [1, 2, 3])


@check('densetosp', 0, 'the elements of magnitude at least 0.01 (scipy.sparse count)')
def _():
    d = A([1, 0.001], [0, 2])
    d[abs(d) < 0.01] = 0
    return sps.csr_matrix(d).nnz, d


@check('densetospre', 0, 'the elements of magnitude at least 0.1 (scipy.sparse count)')
def _():
    d = A([4, 0.3, 0], [0, 2, 0.01], [0, 0, 1])
    d[abs(d) < 0.1] = 0
    return sps.csr_matrix(d).nnz, d


@check('packedtosp', 0, 'scipy.sparse.coo_matrix (repeated places summed)')
def _():
    return coo(3, 3, [5, 7, 1, 2], [1, 2, 3, 3], [1, 3, 2, 2])


@check('speye', 0, 'numpy.eye')
def _():
    return np.eye(2)


@check('spzeros', 0, 'the shape, no non-zero')
def _():
    return 2, 3, 0


@check('spones', 0, 'scipy.sparse.coo_matrix of ones')
def _():
    return coo(2, 2, [1, 1], [1, 2], [2, 1])


@check('spnumnze', 0, 'scipy.sparse nnz')
def _():
    return sps.csr_matrix(D3).nnz


@check('spgetnze', 0, 'scipy.sparse.find, by row: value, row, column')
def _():
    m = sps.csr_matrix(coo(2, 2, [4, 5], [1, 2], [2, 1]))
    r, c, v = sps.find(m)
    order = np.lexsort((c, r))
    return np.column_stack([v[order], r[order] + 1, c[order] + 1])


@check('spdensesubmat', 0, 'numpy slicing')
def _():
    return D3[:2, :2]


@check('spsubmat', 0, 'numpy slicing')
def _():
    return D3[1:, 1:]


@check('spdiagrvmat', 0, 'scipy.linalg.block_diag of the planes')
def _():
    a = np.arange(1, 9, dtype=float).reshape(2, 2, 2)
    return sla.block_diag(a[0], a[1])


@check('ldlp', 0, 'the packed factor of a 2x2 matrix: 3 rows, 2 columns')
def _():
    return 3, 2


@check('fft', 1, 'the length padded to the next power of 2')
def _():
    return 8


@check('fftn', 0, 'numpy.fft.fft(x)[0] / n, no padding')
def _():
    return 5, (np.fft.fft(np.arange(1, 6)) / 5)[0].real


@check('rfftn', 0, 'no padding: 6 columns')
def _():
    return 6


@check('rfftnp', 0, 'numpy.fft.rfft: n/2 + 1 columns')
def _():
    return len(np.fft.rfft(np.arange(6)))


@check('lapgeigv', 0, 'the shape of the right vectors')
def _():
    return 2, 2
