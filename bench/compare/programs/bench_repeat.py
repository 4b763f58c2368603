# The in-process timing of the short rows' Python programs: a call repeated, doubling the count,
# until the repeats take at least MIN_SECONDS; prints "seconds" with the time of one call.
# Not a row of its own.
import time

MIN_SECONDS = 0.3  # below this the timer and the machine's noise weigh too much (torvex's rows time
# with hsec, 10 ms steps, and repeat their blocks to the same length)


def seconds_per_call(call):
    reps = 1
    while True:
        t0 = time.perf_counter()
        for _ in range(reps):
            call()
        el = time.perf_counter() - t0
        if el >= MIN_SECONDS:
            break
        reps *= 2
    print("seconds", el / reps)


def median_seconds(call, rounds=7, reps=1, before=None):
    """Prints "seconds" with the median over rounds of the time of one call, each round timing
    reps calls (at least, and doubled until a round takes MIN_SECONDS) after one warm-up call;
    returns the last call's result. before, where given, runs ahead of every call outside the
    time."""
    if before:
        before()
    result = call()

    def one_round():
        nonlocal result
        if before:
            el = 0.0
            for _ in range(reps):
                before()
                t0 = time.perf_counter()
                result = call()
                el += time.perf_counter() - t0
            return el
        t0 = time.perf_counter()
        for _ in range(reps):
            result = call()
        return time.perf_counter() - t0

    while one_round() < MIN_SECONDS:
        reps *= 2
    times = []
    for _ in range(rounds):
        times.append(one_round() / reps)
    print("seconds", sorted(times)[rounds // 2])
    return result
