"""zelo.dtype as numpy sees it: numpy's ufuncs and operators run the library,
reductions fold in index order, casts follow zelo_init_l / zelo_init_d /
zelo_tod, and what would convert implicitly is refused with a message."""
import concurrent.futures
import math
import functools
import operator
import pickle
import subprocess
import sys
from fractions import Fraction

import numpy as np
import pytest

import zelo


def random_records(n, seed=1, iwl=32):
    rng = np.random.default_rng(seed)
    r = np.zeros(n, zelo.dtype)
    r["mant"] = rng.integers(-2**31, 2**31, n)
    r["iwl"] = rng.integers(0, iwl, n)
    r["err"] = rng.integers(0, 8, n)
    return r


def same(a, b):
    a, b = np.asarray(a), np.asarray(b)
    return a.dtype == b.dtype and a.shape == b.shape and a.tobytes() == b.tobytes()


A, B = random_records(500, seed=2), random_records(500, seed=3)


def test_a_numpy_users_first_lines():
    a = zelo.array([1.5, -0.25, 3, 0.125])
    y = np.sin(a) * 2 + a
    assert isinstance(y, zelo.ndarray) and y.dtype == zelo.dtype
    assert same(y, zelo.add(zelo.mul(zelo.sin(a), zelo.from_int(np.full(4, 2))), a))
    total = np.sum(a)
    assert isinstance(total, zelo.Number) and total == 4.375
    assert same(a[a > 0], zelo.array([1.5, 3, 0.125]))
    assert isinstance(zelo.sin, np.ufunc) and zelo.sin is np.sin


def test_every_function_of_records_is_a_ufunc():
    for name in zelo.functions:
        fn = getattr(zelo, name)
        if name.startswith("init"):
            assert not isinstance(fn, np.ufunc), name  # inputs are plain numbers: a function
        else:
            assert isinstance(fn, np.ufunc), name
    for name, numpy_name in zelo.numpy_ufuncs.items():
        assert getattr(zelo, name) is getattr(np, numpy_name)


# numpy's operators and functions against the ufunc they dispatch to
OPERATORS = [
    (operator.add, np.add), (operator.sub, np.subtract), (operator.mul, np.multiply),
    (operator.truediv, np.divide), (operator.pow, np.power),
    (operator.eq, np.equal), (operator.ne, np.not_equal), (operator.lt, np.less),
    (operator.le, np.less_equal), (operator.gt, np.greater), (operator.ge, np.greater_equal),
]


@pytest.mark.parametrize("op, ufunc", OPERATORS)
def test_operators_are_the_ufuncs(op, ufunc):
    assert same(op(A, B), ufunc(A, B))
    # a Number on either side is a 0-d record operand
    x = zelo.Number(0.75)
    assert same(op(A, x), ufunc(A, np.full(A.shape, x)))
    assert same(op(x, A), ufunc(np.full(A.shape, x), A))


def test_unary_operators():
    assert same(-A, zelo.neg(A))
    assert same(abs(A), zelo.abs(A))
    assert same(+A, A) and (+A) is not A


@pytest.mark.parametrize("name", sorted(zelo.numpy_ufuncs))
def test_views_where_and_out_come_from_numpy(name):
    fn = getattr(zelo, name)
    args = (A,) if fn.nin == 1 else (A, B)
    full = fn(*args)
    full = full if isinstance(full, tuple) else (full,)
    # a non-contiguous view computes what its copy does
    views = [x.reshape(20, 25)[::-3, 1::2] for x in args]
    got = fn(*views)
    got = got if isinstance(got, tuple) else (got,)
    for g, f in zip(got, full):
        assert same(g, f.reshape(20, 25)[::-3, 1::2])
    # where= leaves the masked-out elements of out as they were
    mask = np.arange(A.size) % 3 == 0
    outs = tuple(np.zeros_like(f) for f in full)
    fn(*args, out=outs, where=mask)
    for o, f in zip(outs, full):
        assert same(o[mask], f[mask]) and not o[~mask].view(np.uint8).any()


def test_broadcasting():
    col, row = A[:6].reshape(6, 1), B[:4]
    got = np.multiply(col, row)
    assert got.shape == (6, 4)
    for i, j in np.ndindex(6, 4):
        assert got[i, j].tobytes() == (col[i, 0] * row[j]).tobytes()


def test_python_ints_mix_where_exact():
    # ints up to 16 bits convert implicitly, as zelo_init_l does
    for k in (1, -7, 32767, np.int16(-32768), np.uint8(200)):
        assert same(A + k, np.add(A, zelo.from_int(np.full(A.shape, int(k)))))
    assert same(A * np.arange(500, dtype=np.int16), A * zelo.from_int(np.arange(500)))


@pytest.mark.parametrize("other", [1.5, -0.1, np.float64(2**-40), 0.0, np.inf, -np.inf, np.nan, 2**40])
def test_comparisons_with_reals_are_exact(other):
    # as Number's comparisons: the record's exact value against the float's
    numbers = [zelo.Number(r) for r in A[:60]] + [zelo.Number(1.5), zelo.Number(0)]
    a = zelo.array(numbers)
    for op in (operator.eq, operator.ne, operator.lt, operator.le, operator.gt, operator.ge):
        assert op(a, other).tolist() == [op(n, other) for n in numbers], op
        assert op(other, a).tolist() == [op(other, n) for n in numbers], op
        assert op(a, np.full(a.shape, other)).tolist() == [op(n, other) for n in numbers], op


def test_maximum_and_minimum_use_the_librarys_comparison():
    lss = zelo.lss(A, B)
    assert same(np.maximum(A, B), np.where(lss, B, A))
    assert same(np.minimum(A, B), np.where(zelo.lss(B, A), B, A))
    # of two records the library calls equal, the first
    x, y = zelo.Number.from_raw(1, 0), zelo.Number.from_raw(0, 1)
    assert np.maximum(x, y).tobytes() == x.tobytes() and np.minimum(y, x).tobytes() == y.tobytes()


def fold(fn, start, items):
    return functools.reduce(lambda acc, x: fn(acc, x), items, start)


def test_reductions_fold_in_index_order():
    a = random_records(300, seed=5, iwl=8)
    # np.add.reduce starts from the identity, 0 as zelo_init_l makes it
    assert np.sum(a).tobytes() == fold(np.add, zelo.Number(0), a).tobytes()
    assert np.add.reduce(a[::-1]).tobytes() == fold(np.add, zelo.Number(0), a[::-1]).tobytes()
    assert np.prod(a[:20]).tobytes() == fold(np.multiply, zelo.Number(1), a[:20]).tobytes()
    # an explicit initial is the first operand instead; without an identity the first element is
    assert np.add.reduce(a, initial=zelo.zero).tobytes() == fold(np.add, zelo.zero, a).tobytes()
    assert np.maximum.reduce(a).tobytes() == fold(np.maximum, a[0], a[1:]).tobytes()
    # accumulate starts from the first element
    acc = np.add.accumulate(a)
    assert acc[0].tobytes() == a[0].tobytes()
    assert all(acc[k].tobytes() == (acc[k - 1] + a[k]).tobytes() for k in range(1, a.size))
    # where= skips elements; each lane of an axis folds in its own index order
    mask = np.arange(a.size) % 2 == 1
    assert np.add.reduce(a, where=mask).tobytes() == fold(np.add, zelo.Number(0), a[mask]).tobytes()
    m = a.reshape(20, 15)
    for axis in (0, 1):
        lanes = np.moveaxis(m, axis, -1)
        expected = zelo.array([fold(np.add, zelo.Number(0), lane) for lane in lanes])
        assert same(np.sum(m, axis=axis), expected)


def test_reductions_depend_on_order():
    # 1.5 + 2^29 is formed at word length 30, a step of 1/2: the half is lost
    a = zelo.array([1.5, 2**29, -2**29])
    assert np.sum(a) == 1 and np.sum(a[::-1]) == 1.5


@pytest.mark.parametrize("source, safe", [
    (np.int8, True), (np.int16, True), (np.uint8, True), (np.uint16, True),
    (np.int32, False), (np.int64, False), (np.uint32, False), (np.uint64, False), (np.longlong, False),
])
def test_integer_casts_are_zelo_init_l(source, safe):
    info = np.iinfo(source)
    values = [0, 1, int(info.min), int(info.max), min(12345, int(info.max))]
    x = np.array(values, dtype=source)
    assert np.can_cast(source, zelo.dtype) is safe
    assert np.can_cast(source, zelo.dtype, "same_kind") is safe
    expected = zelo.from_int(np.array([min(v, 2**63 - 1) for v in values], dtype=np.int64))
    assert same(x.astype(zelo.dtype), expected)
    if not safe:
        with pytest.raises(TypeError, match="same_kind"):
            x.astype(zelo.dtype, casting="same_kind")


def test_real_casts_are_explicit():
    x = np.array([0.75, -3.5, 1e6, 1e30, -0.1])
    for source in (np.float64, np.float32):
        assert not np.can_cast(source, zelo.dtype, "same_kind")
        with pytest.raises(TypeError):
            x.astype(source).astype(zelo.dtype, casting="same_kind")
        assert same(x.astype(source).astype(zelo.dtype, casting="unsafe"),
                    zelo.from_float(x.astype(source).astype(np.float64)))
    assert same(zelo.array(x), zelo.from_float(x))  # zelo.array is the explicit form too


def test_casts_from_records():
    assert np.can_cast(zelo.dtype, np.float64)            # exact
    assert A.astype(np.float64).tolist() == zelo.to_float(A).tolist()
    assert not np.can_cast(zelo.dtype, np.int64, "same_kind")
    assert same(A.astype(np.int64), zelo.tol(A)) and same(A.astype(np.int32), zelo.toi(A))
    assert A.astype(bool).tolist() == (A["mant"] != 0).tolist()


def test_sorting_orders_exact_values():
    s = np.sort(A)
    values = [zelo.Number(x) for x in s]
    assert all(x <= y for x, y in zip(values, values[1:]))
    assert sorted(s.tobytes()[k:k + 8] for k in range(0, s.nbytes, 8)) == \
        sorted(A.tobytes()[k:k + 8] for k in range(0, A.nbytes, 8))


def test_modf_into_its_own_operand():
    frac, ipart = np.modf(A)
    y = A.copy()
    got = zelo.modf(y, out=(y, y))
    assert got[0] is y and got[1] is y
    assert same(y, ipart)              # the second result is written last
    y = A.copy()
    np.modf(y, out=(y, None))
    assert same(y, frac)


@pytest.mark.parametrize("args, error", [
    ((0, -1), ValueError), ((0, 65536), ValueError), ((2**32, 0), ValueError),
    ((-2**31 - 1, 0), ValueError), ((0, 0, -1), ValueError), ((0, 0, 2**16), ValueError),
    ((2**70, 0), ValueError), ((0, 1.5), TypeError), (("1", 0), TypeError), ((0, True), TypeError),
])
def test_from_raw_refuses_out_of_range(args, error):
    with pytest.raises(error, match="zelo.Number.from_raw"):
        zelo.Number.from_raw(*args)


def test_from_raw_takes_the_bit_pattern():
    x = zelo.Number.from_raw(0x80000000, 31, 0xffff)
    assert (x.mant, x.iwl, x.err) == (-2**31, 31, 0xffff)
    assert zelo.Number.from_raw(np.int64(-5), np.uint16(3)).mant == -5


def test_refused_codes_raise_after_the_loop():
    out = np.zeros(3, zelo.dtype)
    with pytest.raises(ValueError, match="zelo.erraddset: the library refused"):
        zelo.erraddset(A[:3], 3, out=out)
    assert same(out, A[:3])


def test_threads_give_one_threads_results():
    a = random_records(400_000, seed=7)
    chunks = np.array_split(a, 16)

    def work(x):
        return np.sin(x) * np.cos(x) + np.sqrt(abs(x)), np.sum(x)

    one = [work(c) for c in chunks]
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        many = list(pool.map(work, chunks))
    for (y1, s1), (y2, s2) in zip(one, many):
        assert same(y1, y2) and s1.tobytes() == s2.tobytes()


def test_pickling_restores_the_records():
    a = zelo.array([1.5, -0.25, 2**40])
    for value in (a, a.view(np.ndarray), np.sum(a), zelo.dtype, A.reshape(25, 20)[::2]):
        back = pickle.loads(pickle.dumps(value))
        assert type(back) is type(value)
        if isinstance(value, np.ndarray):
            assert same(back, value) and back.dtype == zelo.dtype
    assert pickle.loads(pickle.dumps(zelo.dtype)) == zelo.dtype


def test_a_new_process_unpickles_the_records():
    # what a worker process does: import nothing but pickle
    data = pickle.dumps(A)
    code = "import pickle, sys; a = pickle.loads(sys.stdin.buffer.read()); sys.stdout.buffer.write(a.tobytes())"
    done = subprocess.run([sys.executable, "-c", code], input=data, capture_output=True, timeout=60, check=True)
    assert done.stdout == A.tobytes()


# ** and the ufuncs numpy has beyond the library's list

@pytest.mark.parametrize("exponent", [2, 3, 1, 0, -1, np.int16(2), zelo.Number(0.5), zelo.array([2] * 500)])
def test_power_operator_is_zelo_pow(exponent):
    # numpy would take a ** 2 for np.square; on zelo arrays ** is np.power, zelo_pow
    a = zelo.array(A)
    got = a ** exponent
    assert isinstance(got, zelo.ndarray) and same(got, np.power(a, exponent))
    assert same(got, zelo.pow(A, np.broadcast_to(zelo.array(exponent), A.shape)))
    b = a.copy()
    b **= exponent
    assert same(b, got)


def test_power_of_numbers_and_plain_arrays():
    x = zelo.Number(1.5)
    assert (x ** 2).tobytes() == zelo.pow(x, zelo.Number(2)).tobytes()
    assert (2 ** x).tobytes() == zelo.pow(zelo.Number(2), x).tobytes()
    assert same(x ** zelo.array(A), zelo.pow(x, A))
    with pytest.raises(TypeError):
        x ** 0.5                      # floats convert explicitly, as for + - * /
    with pytest.raises(TypeError, match="zelo.from_float"):
        zelo.array(A) ** 0.5
    # a plain ndarray of zelo.dtype keeps numpy's own **: x ** 2 is np.square
    assert same(A ** 2, np.square(A)) and same(A ** 3, np.power(A, 3))


def exact(r):
    """The exact values of records as Fractions."""
    return [Fraction(int(m)) * Fraction(2) ** (int(i) - 31) for m, i in zip(r["mant"], r["iwl"])]


def test_square_and_reciprocal_are_library_calls():
    assert same(np.square(A), zelo.mul(A, A))
    assert same(np.reciprocal(A), zelo.div(np.full(A.shape, zelo.one), A))


def test_rounding_and_magnitude_functions_are_exact():
    a = np.concatenate([A, zelo.array([zelo.min, zelo.Number.from_raw(-2**31, 3), 0])])
    xs = exact(a)
    assert exact(np.trunc(a)) == [Fraction(math.trunc(x)) for x in xs]
    fab = np.fabs(a)
    for x, f, m, i in zip(xs, exact(fab), a["mant"], a["iwl"]):
        if m == -2**31 and i >= 31:
            assert f == 2**31 - 1          # 2^31 does not fit: zelo_max, OVERFLOW
        else:
            assert f == abs(x)
    assert zelo.overflow(fab).tolist() == (zelo.overflow(a) | ((a["mant"] == -2**31) & (a["iwl"] >= 31))).tolist()
    assert exact(np.copysign(a, B[0])) == [f if B["mant"][0] >= 0 else -f for f in exact(fab)]
    # np.sign: -1, 0, 1 as zelo_init_l makes them, with the operand's error set
    sign = np.sign(a)
    assert exact(sign) == [Fraction((x > 0) - (x < 0)) for x in xs]
    assert same(zelo.errors(sign), zelo.errors(a))
    assert np.signbit(a).tolist() == (a["mant"] < 0).tolist()


def test_fmod_and_remainder():
    b = np.where(B["mant"] == 0, zelo.one, B)
    xs, ys = exact(A), exact(b)
    # fmod: x - trunc(x / y) y, exactly
    assert exact(np.fmod(A, b)) == [x - math.trunc(x / y) * y for x, y in zip(xs, ys)]
    # % (np.remainder) as numpy's: fmod, plus y where the signs differ (zelo_add)
    fm = np.fmod(A, b)
    assert same(A % b, np.where((fm["mant"] != 0) & ((fm["mant"] < 0) != (b["mant"] < 0)), fm + b, fm))
    ints = zelo.from_int(np.arange(-20, 20))
    for d in (3, -3, 7):
        assert zelo.to_float(ints % d).tolist() == [float(k % d) for k in range(-20, 20)]
    zero = np.fmod(A[:3], zelo.zero)
    assert zelo.domain(zero).all() and not zero["mant"].any()


def test_composed_functions_follow_float64():
    # the C++ layer's compositions (its accuracy is in docs/cpp-accuracy.md)
    a = random_records(500, seed=9, iwl=6)
    b = random_records(500, seed=10, iwl=6)
    x, y = zelo.to_float(a), zelo.to_float(b)
    assert np.allclose(zelo.to_float(np.arctan2(a, b)), np.arctan2(x, y), rtol=0, atol=1e-7)
    assert np.allclose(zelo.to_float(np.hypot(a, b)), np.hypot(x, y), rtol=1e-7, atol=0)
    assert np.allclose(zelo.to_float(np.cbrt(a)), np.cbrt(x), rtol=1e-7, atol=2**-31)
    small = zelo.to_float(np.exp2(zelo.shr(a, 3)))
    assert np.allclose(small, np.exp2(zelo.to_float(zelo.shr(a, 3))), rtol=5e-7, atol=2**-30)
    k = np.arange(-31, 31)
    assert zelo.to_float(np.exp2(zelo.from_int(k))).tolist() == [2.0 ** int(n) for n in k]
    assert zelo.to_float(np.cbrt(zelo.from_int([27, -8, 1000]))).tolist() == [3, -2, 10]


def test_min_max_clip_and_neighbours():
    # fmax / fmin: the record np.maximum / np.minimum pick, with both error sets
    for fn, pick in ((np.fmax, np.maximum), (np.fmin, np.minimum)):
        r = fn(A, B)
        assert same(r["mant"], pick(A, B)["mant"]) and same(r["iwl"], pick(A, B)["iwl"])
        assert same(zelo.errors(r), zelo.errors(A) | zelo.errors(B))
    lo, hi = zelo.Number(-1), zelo.Number(2)
    assert same(np.clip(A, lo, hi), np.minimum(np.maximum(A, lo), hi))
    assert same(np.clip(A, -1, 2), np.clip(A, lo, hi))
    # nextafter: one unit of x's last place toward y
    c = random_records(500, seed=12, iwl=8)
    c["mant"] = np.clip(c["mant"], -2**31 + 1, 2**31 - 2)
    step = np.nextafter(c, np.where(np.arange(500) % 2 == 0, zelo.max, zelo.min))
    assert (step["mant"].astype(np.int64) - c["mant"]).tolist() == [1 if k % 2 == 0 else -1 for k in range(500)]


def test_frexp_and_ldexp():
    m, e = np.frexp(A)
    assert e.dtype == np.int32 and m.dtype == zelo.dtype
    nonzero = A["mant"] != 0
    assert all(Fraction(1, 2) <= abs(v) < 1 for v in np.array(exact(m))[nonzero])
    assert exact(np.ldexp(m, e)) == exact(A)
    assert same(np.ldexp(A, 3), np.ldexp(A, np.full(A.shape, 3, np.int64)))


def test_classification_by_error_set():
    # a record has no NaN or infinity: DOMAIN is NaN-like, OVERFLOW without DOMAIN infinite
    err = A["err"]
    nan, inf, fin = np.isnan(A), np.isinf(A), np.isfinite(A)
    assert nan.tolist() == ((err & zelo.DOMAIN) != 0).tolist()
    assert inf.tolist() == (((err & zelo.OVERFLOW) != 0) & ~nan).tolist()
    assert (nan.astype(int) + inf + fin == 1).all()


def test_logical_functions_read_the_mantissa():
    nz_a, nz_b = A["mant"] != 0, B["mant"] != 0
    A0 = A.copy()
    A0["mant"][::3] = 0
    nz0 = A0["mant"] != 0
    assert np.logical_and(A0, B).tolist() == (nz0 & nz_b).tolist()
    assert np.logical_or(A0, B).tolist() == (nz0 | nz_b).tolist()
    assert np.logical_xor(A0, A).tolist() == (nz0 ^ nz_a).tolist()
    assert np.logical_not(A0).tolist() == (~nz0).tolist()
    assert np.all(A) == nz_a.all() and np.any(A0)


@pytest.mark.parametrize("call, says", [
    (lambda: np.floor_divide(A, B), "np.floor"),
    (lambda: A // B, "numpy.floor_divide has no loop"),
    (lambda: divmod(A, B), "numpy.divmod has no loop"),
    (lambda: np.float_power(A, B), "by definition"),
    (lambda: np.expm1(A), "numpy.expm1 has no loop"),
    (lambda: np.heaviside(A, 0.5), "numpy.heaviside has no loop"),
    (lambda: A @ B, "numpy.matmul has no loop"),
    (lambda: np.left_shift(A, 1), "numpy.left_shift has no loop"),
])
def test_ufuncs_without_zelo_loops_refuse(call, says):
    with pytest.raises(TypeError, match=says) as info:
        call()
    assert "zelo.to_float(a)" in str(info.value)


def test_an_explicit_dtype_still_computes_in_float64():
    a = random_records(50, iwl=4)
    assert np.expm1(a, dtype=np.float64).tolist() == np.expm1(zelo.to_float(a)).tolist()
    with pytest.raises(TypeError):     # and the next call without one is refused again
        np.expm1(a)


def test_no_ufunc_gives_float64_silently():
    # every ufunc of numpy: zelo operands give records, bools or ints, or a TypeError
    checked = 0
    for name in dir(np):
        ufunc = getattr(np, name)
        if not isinstance(ufunc, np.ufunc) or ufunc.nin > 3:
            continue
        try:
            results = ufunc(*[A[:8], B[:8], B[8:16]][:ufunc.nin])
        except TypeError:
            continue
        checked += 1
        for r in results if isinstance(results, tuple) else (results,):
            assert r.dtype in (zelo.dtype, np.bool_, np.int32), (name, r.dtype)
    assert checked >= 40
