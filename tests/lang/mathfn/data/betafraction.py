# The regularised incomplete beta ratio by its continued fraction, for the reference scripts
# beside it (mpmath's own betainc does not converge for parameters in the thousands).
import mpmath as mp


def fraction(a, b, x):
    """I_x(a, b) for x < (a + 1) / (a + b + 2) by the modified Lentz method, to the working
    precision less 5 digits."""
    tiny = mp.mpf(10) ** -300
    done = mp.mpf(10) ** (5 - mp.mp.dps)
    front = mp.exp(a * mp.log(x) + b * mp.log1p(-x) - mp.log(a) - mp.log(mp.beta(a, b)))
    c, d = mp.mpf(1), 1 - (a + b) * x / (a + 1)
    d = 1 / (d if abs(d) > tiny else tiny)
    f = d
    for m in range(1, 10**7):
        for num in (m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m)),
                    -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1))):
            d = 1 + num * d
            d = 1 / (d if abs(d) > tiny else tiny)
            c = 1 + num / c
            if abs(c) < tiny:
                c = tiny
            f *= c * d
        if abs(c * d - 1) < done:
            return front * f
    raise RuntimeError("no convergence")
