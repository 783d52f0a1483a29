"""zelo.Number: the scalar type gives what the array functions give."""
import operator
import pickle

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
    return np.concatenate([r, np.array([c.record for c in special])])


RECORDS = sample()
NUMBERS = [zelo.Number(r) for r in RECORDS]
PAIRS = list(zip(NUMBERS, NUMBERS[1:] + NUMBERS[:1]))


def rec(x):
    return x.record.tobytes()


@pytest.mark.parametrize("op, fn", [
    (operator.add, zelo.add), (operator.sub, zelo.sub),
    (operator.mul, zelo.mul), (operator.truediv, zelo.div),
])
def test_arithmetic_equals_arrays(op, fn):
    a, b = RECORDS, np.roll(RECORDS, -1)
    expected = fn(a, b)
    for k, (x, y) in enumerate(PAIRS):
        assert rec(op(x, y)) == expected[k].tobytes()


@pytest.mark.parametrize("op, fn", [
    (operator.eq, zelo.eq), (operator.ne, zelo.neq), (operator.lt, zelo.lss),
    (operator.le, zelo.leq), (operator.gt, zelo.gtr), (operator.ge, zelo.geq),
])
def test_comparisons_equal_arrays(op, fn):
    expected = fn(RECORDS, np.roll(RECORDS, -1))
    assert [op(x, y) for x, y in PAIRS] == expected.tolist()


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
            assert type(got) in (int, float) and got == expected[k]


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
    assert rec(zelo.Number()) == rec(zelo.Number(0))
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
])
def test_text(number, text, shown):
    # the short text of zelo.hpp and the record as its operator<< shows it (0.1 as zelo.hpp documents)
    assert str(number) == text
    assert repr(number) == shown


def test_hash_pickle_and_arrays():
    assert hash(zelo.Number(2)) == hash(2) == hash(zelo.Number.from_raw(0x20000000, 3))
    assert len({zelo.Number(1), zelo.one, zelo.Number(1.0)}) == 1
    for x in NUMBERS[:20]:
        assert rec(pickle.loads(pickle.dumps(x))) == rec(x)
    # with a record array on either side, the operators are the array functions
    x = zelo.Number(3)
    assert (x + RECORDS).tobytes() == zelo.add(x, RECORDS).tobytes()
    assert (RECORDS * x).tobytes() == zelo.mul(RECORDS, x).tobytes()
