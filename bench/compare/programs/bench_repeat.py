# The in-process timing of the short rows' Python programs: a call repeated, doubling the count,
# until the repeats take at least MIN_SECONDS; prints "seconds" with the time of one call.
# Not a row of its own.
import time

MIN_SECONDS = 0.2  # below this the timer and the machine's noise weigh too much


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
    reps calls after one warm-up call; returns the last call's result. before, where given, runs
    ahead of every call outside the time."""
    if before:
        before()
    result = call()
    times = []
    for _ in range(rounds):
        if before:
            el = 0.0
            for _ in range(reps):
                before()
                t0 = time.perf_counter()
                result = call()
                el += time.perf_counter() - t0
        else:
            t0 = time.perf_counter()
            for _ in range(reps):
                result = call()
            el = time.perf_counter() - t0
        times.append(el / reps)
    print("seconds", sorted(times)[rounds // 2])
    return result
