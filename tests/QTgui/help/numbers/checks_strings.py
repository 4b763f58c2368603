"""The numbers of strings.md: dates and times by Python's datetime (UTC, proleptic Gregorian),
number formatting by Python's %-formatting (C's printf rules), conversions by hand."""
from datetime import datetime, timedelta, timezone
from helpnum import check, MISS

UTC = timezone.utc


def dt(d):
    """A DT scalar (YYYYMMDDHHMMSS) of a datetime."""
    return int(d.strftime('%Y%m%d%H%M%S'))


def posix(*fields):
    return int(datetime(*fields, tzinfo=UTC).timestamp())


def add_months(d, n):
    """n months later with the day kept and carried over the month's end (31 Jan + 1 = 2 Mar 2024)."""
    y, m = divmod(d.month - 1 + n, 12)
    first = d.replace(year=d.year + y, month=m + 1, day=1)
    return first + timedelta(days=d.day - 1)


@check('vals', 0, 'ord() of each character')
def _():
    return ord('A'), ord('Z'), ord('a')


@check('cvtos', 0, 'len("abcdefghij")')
def _():
    return 10


@check('sprintf', 1, 'Python %-formatting of 1, 2, 3 in one text')
def _():
    return '%d%d%d' % (1, 2, 3)


@check('ftostrc', 0, 'Python %-formatting with the same formats (C printf rules)')
def _():
    x = [[1.5, 2], [-0.25, 100]]
    return [['%6.2f' % v for v in r] for r in x], [['%4.1f' % r[0], '%e' % r[1]] for r in x]


@check('ftos', 0, 'Python %-formatting: %-8.3f of 3.14159; infinity as the page states')
def _():
    return '%.3f' % 3.14159, '+INF'


@check('ftocv', 0, 'zero-padded whole numbers, %03d')
def _():
    return '%03d' % 1, '%03d' % 23, '%03d' % 456


@check('ntos', 0, 'Python %g and %.2g (C printf rules)')
def _():
    return '%g' % 1.5, '%g' % 1e10, '%g' % (1 / 3), '%.2g' % 3.141592653589793


@check('stof', 0, 'the numbers of the texts; 0x1F = 31')
def _():
    return 1, 2.5, 3, 0x1F, 1, 2


@check('strtof', 0, 'the numbers of the texts; "." is missing, "abc" no number (0)')
def _():
    return 1.5, 2000, MISS, 0, 1, 2


@check('utctodtv', 0, '8 fields; the round trip gives 0')
def _():
    return 8, 0


@check('dtvtoutc', 0, 'the round trip gives 0')
def _():
    return 0, 0


@check('dtvnormal', 0, 'datetime: 30 Feb 2024 25:00 is 2 Mar 01:00; weekday from Sunday 0, day of year from 0')
def _():
    d = datetime(2024, 2, 1) + timedelta(days=29, hours=25)
    return d.year, d.month, d.day, d.hour, d.minute, d.second, (d.weekday() + 1) % 7, d.timetuple().tm_yday - 1


@check('dttoposix', 0, 'datetime(..., tzinfo=UTC).timestamp()')
def _():
    return posix(1970, 1, 1), posix(2024, 3, 5)


@check('timedeltadt', 0, 'datetime: a month with the day carried over, and one second')
def _():
    return dt(add_months(datetime(2024, 1, 31), 1)), dt(datetime(2024, 12, 31, 23, 59, 59) + timedelta(seconds=1))


@check('timedeltaposix', 0, '1500 ms = 1.5 s')
def _():
    return 1.5


@check('seqadt', 0, 'datetime: each month added to the element before, the day carried over')
def _():
    d = [datetime(2024, 1, 31)]
    for _ in range(2):
        d.append(add_months(d[-1], 1))
    return [dt(x) for x in d]


@check('seqaposix', 0, '30 minutes = 1800 s')
def _():
    return 0, 1800, 3600


@check('timediffdt', 0, 'datetime differences in hours and days')
def _():
    return ((datetime(2024, 3, 2, 12) - datetime(2024, 3, 1)).total_seconds() / 3600,
            (datetime(2024, 3, 1) - datetime(2024, 2, 1)).days)


@check('timediffposix', 0, '90000/86400 days; datetime difference')
def _():
    return 90000 / 86400, (datetime(2024, 3, 1) - datetime(2024, 2, 1)).days


@check('dttostr', 0, 'the year\'s last two digits')
def _():
    return 24


@check('strtodt', 0, 'the dates read by hand; Q3 starts on 1 July')
def _():
    return dt(datetime(2024, 3, 5)), dt(datetime(2024, 7, 1))


@check('strtodtd', 0, 'the dates read by hand')
def _():
    return dt(datetime(2024, 3, 5, 7, 5)), dt(datetime(2023, 12, 28, 17, 30))


@check('dttostrc', 0, 'the day of the month, %d')
def _():
    return '05'


@check('posixtostrc', 0, 'datetime.fromtimestamp(1709647629, UTC).isocalendar()')
def _():
    return datetime.fromtimestamp(1709647629, UTC).isocalendar()[1]


@check('strctoposix', 0, 'datetime(2024, 3, 5, tzinfo=UTC).timestamp()')
def _():
    return posix(2024, 3, 5)


@check('strctodt', 0, 'the dates read by hand (12:30 pm is 12:30)')
def _():
    return dt(datetime(2024, 3, 5, 12, 30)), dt(datetime(2024, 7, 1))


# Numbers the pages' text states.
from helpnum import stated  # noqa: E402

stated('timedeltaposix', '34722', 3e9 // 86400, '3e9 seconds in whole days')
stated('timedeltaposix', '19200', 3e9 % 86400, '3e9 seconds less the whole days')
stated('hsec', '8640000', 86400 * 100, 'hundredths of a second in a day')
stated('sprintf', '9223372036854775807', '9223372036854775807', '2^63 - 1, the largest 64-bit integer')


# Searches and parses, against Python's str, re and json.
import json  # noqa: E402
import re  # noqa: E402


def find(s, t, start=1):
    return s.find(t, start - 1) + 1


@check('strindx', 0, 'str.find + 1 from the start position')
def _():
    return find('abcabc', 'bc'), find('abcabc', 'bc', 3), find('abcabc', 'bc', 6)


@check('strindx', 1, 'str.find + 1')
def _():
    return [find(s, 'e') for s in ('one', 'three', 'two')]


@check('strrindx', 0, 'str.rfind + 1, up to the start position')
def _():
    return 'abcabc'.rfind('bc') + 1, 'abcabc'.rfind('bc', 0, 4 - 1 + len('bc')) + 1


@check('strlen', 0, 'len')
def _():
    return len('hello'), [len(s) for s in ('a', 'bc', '')]


@check('strtofcplx', 0, 'complex(3, -4) and 2')
def _():
    return complex(3, -4), 2


@check('__formatstr', 0, 'the values placed by hand (the texts around them are not numbers)')
def _():
    return '3', '5'


@check('__regex_match', 0, 're.search with re.IGNORECASE, as the page states')
def _():
    return [int(bool(re.search('^[a-z]+[0-9]$', s, re.I))) for s in ('abc1', 'ABC2', 'x12')]


@check('__regex_match', 1, 're.search with re.IGNORECASE, each pattern against each text')
def _():
    return [[int(bool(re.search(p, s, re.I))) for s in ('xaBy', 'cdcd', 'zz')] for p in ('ab', 'cd')]


@check('__jsonparse', 0, 'json.loads')
def _():
    d = json.loads('[{"p": 1.5, "q": "u"}, {"p": 2, "q": "v"}]')
    return json.loads('3.5'), [r['p'] for r in d], json.loads('{"a": {"b": 7}}')['a']['b']


@check('__jsonparse', 1, 'float of the text "12.5"')
def _():
    return float(json.loads('{"price": "12.5"}')['price'])
