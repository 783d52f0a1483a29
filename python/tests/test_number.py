"""zelo.Number: the scalar type gives what the array functions give; its
comparisons, hash and truth follow the exact value of the record."""
import math
import operator
import pickle
from fractions import Fraction

import numpy as np
import pytest

import zelo


def sample(n=300, seed=11):
    """Random records of every word length and error set, and a few special ones."""
    rng = np.random.default_rng(seed)
    r = np.zeros(n, zelo.dtype)
    r["mant"] = rng.integers(-2**31, 2**31, n)
    r["iwl"] = rng.integers(0, 32, n)
    r["err"] = rng.integers(0, 8, n)
    special = [zelo.zero, zelo.one, zelo.pi, zelo.min, zelo.max, zelo.Number.from_raw(0, 0)]
    return np.concatenate([r, zelo.array(special)])


RECORDS = sample()
NUMBERS = [zelo.Number(r) for r in RECORDS]
PAIRS = list(zip(NUMBERS, NUMBERS[1:] + NUMBERS[:1]))


def rec(x):
    return x.record.tobytes()


def value(x):
    """The exact value of a Number: mant * 2^(iwl - 31)."""
    return Fraction(x.mant) * Fraction(2) ** (x.iwl - 31)


raw = zelo.Number.from_raw


@pytest.mark.parametrize("op, fn", [
    (operator.add, zelo.add), (operator.sub, zelo.sub),
    (operator.mul, zelo.mul), (operator.truediv, zelo.div),
])
def test_arithmetic_equals_arrays(op, fn):
    a, b = RECORDS, np.roll(RECORDS, -1)
    expected = fn(a, b)
    for k, (x, y) in enumerate(PAIRS):
        assert rec(op(x, y)) == expected[k].tobytes()


# Pairs that the library's comparisons, made at the coarser record's step, call
# equal although their values differ (or differ only in their error sets).
CLOSE = [
    (raw(1, 0), raw(0, 1)),                          # 2^-31 and 0
    (raw(3, 0), raw(1, 1)),                          # 3 * 2^-31 and 2^-30
    (raw(0x40000001, 1), raw(0x20000000, 2)),        # 1 + 2^-30 and 1
    (raw(-1, 0), raw(-1, 1)),                        # -2^-31 and -2^-30
    (raw(0x12345, 0), raw(0, 40)),                   # word lengths far apart
    (raw(0x6487ed51, 2, zelo.OVERFLOW), raw(0x6487ed51, 2, zelo.UNDERFLOW | zelo.DOMAIN)),
    (raw(0x40000000, 1), raw(0x20000000, 2, zelo.DOMAIN)),
]


@pytest.mark.parametrize("op, fn", [
    (operator.eq, zelo.eq), (operator.ne, zelo.neq), (operator.lt, zelo.lss),
    (operator.le, zelo.leq), (operator.gt, zelo.gtr), (operator.ge, zelo.geq),
])
def test_comparisons_are_exact_and_refine_the_arrays(op, fn):
    # The operators compare exact values, error sets aside; the array functions
    # compare at the coarser step, so wherever those tell the values apart
    # both give the same answer, and where they do not, the exact value decides.
    pairs = PAIRS + CLOSE
    a, b = zelo.array([x for x, _ in pairs]), zelo.array([y for _, y in pairs])
    library, apart = fn(a, b).tolist(), (~zelo.eq(a, b)).tolist()
    for (x, y), lib, ap in zip(pairs, library, apart):
        assert op(x, y) == op(value(x), value(y)), (x, y)
        if ap:
            assert op(x, y) == lib, (x, y)
    assert sum(not ap and value(x) != value(y) for (x, y), ap in zip(pairs, apart)) >= 5


SIX = [(operator.eq, [0]), (operator.ne, [-1, 1, None]), (operator.lt, [-1]),
       (operator.le, [-1, 0]), (operator.gt, [1]), (operator.ge, [0, 1])]


@pytest.mark.parametrize("number, other, sign", [
    # sign of number - other, exactly; None where other is NaN
    (zelo.Number(1.5), 1.5, 0),
    (zelo.Number(1.5), 2.0, -1),
    (zelo.Number(-3), -3.0, 0),
    (zelo.Number(0.1), 0.1, -1),                      # truncated toward zero from the double 0.1
    (zelo.Number(-0.1), -0.1, 1),
    (zelo.Number(5), 5, 0),
    (zelo.Number(5), 4, 1),
    (zelo.max, 2**31 - 1, 0),
    (zelo.max, 2**40, -1),                            # no saturating conversion on the way
    (zelo.min, -2**31, 0),
    (zelo.min, -10**100, 1),
    (raw(1, 0), 0, 1),                                # 2^-31
    (raw(1, 0), 2.0**-31, 0),
    (raw(1, 0), 5e-324, 1),
    (raw(1, 2000), 2**1969, 0),                       # a raw word length beyond the model
    (raw(1, 2000), 2**1969 + 1, -1),
    (raw(1, 2000), 1e300, 1),
    (raw(0, 17, zelo.OVERFLOW), 0, 0),                # error sets take no part
    (zelo.zero, -0.0, 0),
    (zelo.Number(1.5), math.inf, -1),
    (zelo.max, -math.inf, 1),
    (zelo.Number(1.5), math.nan, None),
    (zelo.Number(7), np.int64(7), 0),
    (zelo.Number(0.5), np.float32(0.5), 0),
    (zelo.Number(0.1), np.float32(0.1), -1),
    (zelo.pi, np.float64(math.pi), -1),
    (zelo.Number(1.5), Fraction(3, 2), 0),
    (zelo.Number("0.1"), Fraction(1, 10), -1),
    (raw(0x06666667, 1), Fraction(1, 10), 1),
])
def test_comparisons_with_python_numbers(number, other, sign):
    for op, holds in SIX:
        assert op(number, other) is (sign in holds), op
    # reflected: other op number (a numpy scalar on the left compares through
    # numpy's ufunc, which gives numpy's bool)
    mirrored = None if sign is None else -sign
    for op, holds in SIX:
        got = op(other, number)
        assert got == (mirrored in holds) and isinstance(got, (bool, np.bool_)), op


def test_comparisons_with_other_types():
    x = zelo.Number(1)
    for other in ("1", True, None, [1], 1j):
        assert (x == other) is False and (x != other) is True
        with pytest.raises(TypeError):
            x < other


def test_unary_and_float_equal_arrays():
    assert [rec(-x) for x in NUMBERS] == [r.tobytes() for r in zelo.neg(RECORDS)]
    assert [rec(abs(x)) for x in NUMBERS] == [r.tobytes() for r in zelo.abs(RECORDS)]
    assert [float(x) for x in NUMBERS] == zelo.tod(RECORDS).tolist()


@pytest.mark.parametrize("name", sorted(n for n, s in zelo.functions.items() if s in ("R_R", "I_R", "D_R", "L_R")))
def test_functions_of_numbers_equal_arrays(name):
    fn = getattr(zelo, name)
    expected = fn(RECORDS)
    for k, x in enumerate(NUMBERS):
        got = fn(x)
        if isinstance(got, zelo.Number):
            assert rec(got) == expected[k].tobytes()
        else:
            # numpy's scalar of the result's dtype, as for any ufunc of scalars
            assert type(got) is expected.dtype.type and got == expected[k]


def test_ints_convert_floats_do_not():
    x = zelo.Number(5)
    assert rec(x + 1) == rec(x + zelo.Number(1)) == rec(1 + x)
    assert rec(2 ** 40 * x) == rec(zelo.Number(2 ** 40) * x)  # saturates, as zelo_init_l does
    assert x == 5 and 4 < x and x != 4
    with pytest.raises(TypeError):
        x + 0.5  # truncation toward zero must be asked for: Number(0.5)
    with pytest.raises(TypeError):
        x + True
    assert rec(x * zelo.Number(0.5)) == rec(zelo.mul(x, zelo.from_float(0.5)))


def test_construction():
    n = zelo.Number()
    assert (n.mant, n.iwl, n.err) == (0, 0, 0) and rec(n) == rec(zelo.zero)
    assert n == zelo.Number(0)
    assert rec(zelo.Number(zelo.one)) == rec(zelo.one)
    assert rec(zelo.Number(RECORDS[3])) == RECORDS[3].tobytes()
    assert rec(zelo.Number(np.int16(7))) == rec(zelo.Number(7))
    assert rec(zelo.Number("0.1")) == rec(zelo.Number(0.1))
    n = zelo.Number.from_raw(0x80000000, 31, zelo.OVERFLOW)
    assert (n.mant, n.iwl, n.err) == (-2**31, 31, 1)
    for bad in (True, None, [1], np.zeros(2, zelo.dtype), np.zeros((), np.float64)):
        with pytest.raises(TypeError):
            zelo.Number(bad)
    for args in ((2**32, 0), (-2**31 - 1, 0), (0, 65536), (0, 0, 65536)):
        with pytest.raises(ValueError):
            zelo.Number.from_raw(*args)
    with pytest.raises(ValueError):
        zelo.Number("one")


@pytest.mark.parametrize("number, text, shown", [
    (zelo.Number(1.5), "1.5", "Number(1.5 {0x30000000, 2})"),
    (zelo.Number("0.1"), "0.1", "Number(0.1 {0x06666666, 1})"),
    (zelo.Number(2 ** 40), "2147483647", "Number(2147483647 {0x7fffffff, 31, OVERFLOW})"),
    (zelo.Number.from_raw(-1, 31, 6), "-1", "Number(-1 {0xffffffff, 31, UNDERFLOW|DOMAIN})"),
    # beyond word length 31: the integer as its mantissa times a power of two
    (zelo.Number.from_raw(-3, 40), "-3*2^9", "Number(-3*2^9 {0xfffffffd, 40})"),
])
def test_text(number, text, shown):
    # the short text of zelo.hpp and the record as its operator<< shows it (0.1 as zelo.hpp documents)
    assert str(number) == text
    assert repr(number) == shown


@pytest.mark.parametrize("other", [
    100000, 2**30, -2**30, zelo.max, zelo.min, zelo.pi, zelo.Number(0.001), raw(1, 0), raw(0x12345678, 31),
])
def test_default_is_zero_in_products(other):
    # zelo.zero at word length 0: no integer bits added to a product; the
    # zero of zelo_init, {0, 17}, overflows times 100000.
    for r in (zelo.Number() * other, other * zelo.Number(), zelo.Number() / other):
        assert r == 0 and r.mant == 0 and r.err == 0, r
    assert zelo.overflow(zelo.init() * 100000)


@pytest.mark.parametrize("equal", [
    # each row: one value, as records of several word lengths and error sets,
    # and as Python numbers
    [raw(0x40000000, 1), raw(0x20000000, 2), raw(0x10000000, 3, zelo.OVERFLOW), zelo.Number(1), 1, 1.0, Fraction(1)],
    [zelo.Number(), raw(0, 17), raw(0, 31, zelo.OVERFLOW | zelo.DOMAIN), zelo.Number(0), 0, 0.0, -0.0],
    [zelo.Number(1.5), raw(0x60000000, 1), raw(0x18000000, 3), 1.5, Fraction(3, 2)],
    [raw(-1, 0), raw(-1, 0, zelo.DOMAIN), -2.0**-31, Fraction(-1, 2**31)],
    [raw(3, 1), raw(6, 0, zelo.UNDERFLOW), Fraction(3, 2**30), 3 * 2.0**-30],
    [zelo.max, raw(0x7fffffff, 31, zelo.OVERFLOW), 2**31 - 1, 2147483647.0],
    [zelo.min, raw(-2**30, 32), -2**31, -2147483648.0],
    [raw(1, 2000), raw(2, 1999), 2**1969],
])
def test_hash_agrees_with_equality(equal):
    numbers = [x for x in equal if isinstance(x, zelo.Number)]
    for x in numbers:
        for y in equal:
            assert x == y and not x != y, (x, y)
            assert hash(x) == hash(y), (x, y)
    assert len(set(numbers)) == 1


def test_hash_is_the_exact_values_hash():
    # Python's numeric hash of the value, as Fraction computes it for any rational
    assert [hash(x) for x in NUMBERS] == [hash(value(x)) for x in NUMBERS]
    assert hash(raw(0x40000000, 65535)) == hash(2**65534)


@pytest.mark.parametrize("number, truth", [
    (zelo.Number(), False), (zelo.Number(0), False), (raw(0, 31, zelo.OVERFLOW), False),
    (raw(1, 0), True), (zelo.Number(-1), True), (zelo.min, True), (zelo.Number(0.25), True),
])
def test_bool_is_nonzero(number, truth):
    assert bool(number) is truth


def test_hash_pickle_and_arrays():
    assert hash(zelo.Number(2)) == hash(2) == hash(zelo.Number.from_raw(0x20000000, 3))
    assert len({zelo.Number(1), zelo.one, zelo.Number(1.0)}) == 1
    for x in NUMBERS[:20]:
        assert rec(pickle.loads(pickle.dumps(x))) == rec(x)
    # with a record array on either side, the operators are the array functions
    x = zelo.Number(3)
    assert (x + RECORDS).tobytes() == zelo.add(x, RECORDS).tobytes()
    assert (RECORDS * x).tobytes() == zelo.mul(RECORDS, x).tobytes()
