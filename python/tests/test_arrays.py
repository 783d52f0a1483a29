"""Record arrays: layout, broadcasting, out=, and what is refused."""
import struct

import numpy as np
import pytest

import zelo


def records(mant, iwl, err=0):
    r = np.zeros(np.broadcast(np.asarray(mant), np.asarray(iwl)).shape, zelo.dtype)
    r["mant"], r["iwl"], r["err"] = mant, iwl, err
    return r


def random_records(n, seed=1):
    rng = np.random.default_rng(seed)
    return records(rng.integers(-2**31, 2**31, n), rng.integers(0, 32, n), rng.integers(0, 8, n))


def same(a, b):
    return np.asarray(a).tobytes() == np.asarray(b).tobytes() and np.shape(a) == np.shape(b)


def test_dtype_is_the_layout_of_zelo_t():
    # zelo.h: {int32_t mant; uint16_t iwl; uint16_t err}, 8 bytes, native order.
    assert zelo.dtype.itemsize == 8
    assert [zelo.dtype.fields[f][1] for f in ("mant", "iwl", "err")] == [0, 4, 6]
    r = records(-5, 3, 2)
    assert r.tobytes() == struct.pack("=iHH", -5, 3, 2)


@pytest.mark.parametrize("value, mant, iwl, err", [
    (1, 0x40000000, 1, 0),                 # zelo_1
    (-1, -0x40000000, 1, 0),
    (2**30, 0x40000000, 31, 0),
    (2**40, 0x7fffffff, 31, zelo.OVERFLOW),  # |x| > 2^30 saturates
    (-2**40, -2**31, 31, zelo.OVERFLOW),
])
def test_from_int(value, mant, iwl, err):
    assert same(zelo.from_int(np.array([value])), records([mant], [iwl], [err]))


def test_conversions_round_trip():
    # mant * 2^(iwl - 31)
    r = zelo.from_raw(np.array([0x60000000, 0x80000000, 1]), np.array([1, 31, 0]))
    assert same(r, records([0x60000000, -2**31, 1], [1, 31, 0]))
    assert zelo.to_float(r).tolist() == [1.5, -2.0**31, 2.0**-31]
    assert zelo.to_float(zelo.from_float(np.array([0.75, -3.5, 1e6]))).tolist() == [0.75, -3.5, 1e6]
    assert same(zelo.normalize(records([0x10000000], [4])), records([0x40000000], [2]))


def test_error_bits():
    r = np.concatenate([zelo.sqrt(zelo.from_int(np.array([-1]))),      # DOMAIN
                        zelo.from_int(np.array([2**40])),             # OVERFLOW
                        zelo.from_int(np.array([3]))])
    assert zelo.errors(r).dtype == np.uint16
    assert zelo.errors(r).tolist() == [zelo.DOMAIN, zelo.OVERFLOW, 0]
    assert zelo.domain(r).tolist() == [True, False, False]
    assert zelo.overflow(r).tolist() == [False, True, False]
    assert zelo.underflow(r).dtype == np.bool_
    assert zelo.errtstset(r).tolist() == [1, 1, 0]
    assert zelo.errors(r).base is None  # a copy, not a view of the records


def test_broadcasting_matches_elementwise_calls():
    a = random_records(6, seed=2).reshape(3, 2, 1)
    b = random_records(4, seed=3)
    got = zelo.mul(a, b)
    assert got.shape == (3, 2, 4) and got.dtype == zelo.dtype
    for i in np.ndindex(got.shape):
        assert got[i].tobytes() == zelo.mul(a[i[0], i[1], 0], b[i[2]]).record.tobytes()
    # a Number and a 0-d array broadcast the same way
    x = zelo.Number(3)
    for scalar in (x, np.array(x)):
        assert same(zelo.sub(b, scalar), zelo.sub(b, np.full(4, x)))


def test_strided_and_empty_inputs():
    a = random_records(40, seed=4).reshape(5, 8)
    view = a[::2, ::-3].T
    assert same(zelo.exp(view), zelo.exp(np.ascontiguousarray(view)))
    assert zelo.sin(a[:0]).shape == (0, 8)
    assert zelo.eq(a[:0], a[:0]).dtype == np.bool_


def test_result_types():
    a = random_records(3)
    assert zelo.add(a, a).dtype == zelo.dtype
    assert zelo.toi(a).dtype == np.int32
    assert zelo.tol(a).dtype == np.int64
    assert zelo.tod(a).dtype == np.float64
    assert zelo.lss(a, a).dtype == np.bool_
    frac, ipart = zelo.modf(a)
    assert frac.dtype == ipart.dtype == zelo.dtype


def test_out_is_filled_and_returned():
    a, b = random_records(1000, seed=5), random_records(1000, seed=6)
    out = np.empty_like(a)
    assert zelo.div(a, b, out=out) is out
    assert same(out, zelo.div(a, b))
    flags = np.empty(1000, np.bool_)
    assert zelo.geq(a, b, out=flags) is flags and same(flags, zelo.geq(a, b))
    frac, ipart = np.empty_like(a), np.empty_like(a)
    got = zelo.modf(a, out=(frac, ipart))
    assert got[0] is frac and got[1] is ipart
    assert same(frac, zelo.modf(a)[0]) and same(ipart, zelo.modf(a)[1])
    # out may be an input; a shifted overlap is computed as if from a copy
    expected = zelo.add(a, b)
    assert same(zelo.add(a, b, out=a), expected)
    c = random_records(11, seed=7)
    expected = zelo.neg(c[:-1])
    zelo.neg(c[:-1], out=c[1:])
    assert same(c[1:], expected)


@pytest.mark.parametrize("out, error", [
    (np.empty(4, np.int64).view(np.dtype("i4,u2,u2")), TypeError),  # other field names
    (np.empty(4, np.int64), TypeError),                 # records do not cast to int64 implicitly
    (np.empty(3, zelo.dtype), ValueError),              # wrong shape
    (np.empty((4, 1), zelo.dtype), ValueError),         # would broadcast the result
    ([None] * 4, TypeError),                            # not an array
])
def test_out_refused(out, error):
    with pytest.raises(error):
        zelo.sin(random_records(4), out=out)


def test_float64_out_holds_the_exact_values():
    # records cast to float64 safely, as numpy casts a ufunc's result into out
    a = random_records(8)
    out = np.empty(8)
    assert zelo.sin(a, out=out) is out
    assert out.tolist() == zelo.to_float(zelo.sin(a)).tolist()


def test_read_only_out_refused():
    out = np.empty(4, zelo.dtype)
    out.flags.writeable = False
    with pytest.raises(ValueError):
        zelo.sin(random_records(4), out=out)


@pytest.mark.parametrize("bad, says", [
    (np.zeros(3), "zelo.from_float"),                    # float64: conversion is explicit
    ([0.5, 1.5], "zelo.from_float"),
    (0.5, "zelo.from_float"),
    (np.zeros(3, np.float32), "zelo.from_float"),
    (np.zeros(3, np.int64), "zelo.from_int"),            # not exact beyond 2^30
    (np.zeros(3, zelo.dtype).view(np.uint64), "zelo.from_int"),
    (2**40, "zelo.from_int"),
    (np.zeros(3, [("m", "i4"), ("i", "u2"), ("e", "u2")]), "do not mix"),
    (np.zeros(3, zelo.record_dtype), "do not mix"),      # the layout, not records: zelo.from_records
    (None, "do not mix"),
])
def test_mixing_is_a_type_error_that_says_how_to_convert(bad, says):
    a = random_records(3)
    for call in (lambda: a + bad, lambda: bad * a, lambda: np.maximum(a, bad), lambda: np.power(a, bad)):
        with pytest.raises(TypeError, match=says):
            call()


@pytest.mark.parametrize("bad", [np.zeros(3), np.zeros(3, np.int64), np.zeros(3, zelo.record_dtype), None])
def test_functions_of_records_refuse_other_dtypes(bad):
    for fn in (zelo.tod, zelo.frac, zelo.errtstset):
        with pytest.raises(TypeError, match=r"zelo\.\w+ takes zelo records \(zelo.dtype\)"):
            fn(bad)


def test_number_operands_are_checked():
    a = random_records(3)
    with pytest.raises(TypeError, match="zelo.shl takes"):
        zelo.shl(a, 1.5)            # a shift count is an integer
    with pytest.raises(TypeError):
        zelo.from_float(a)          # records are not real numbers
    with pytest.raises(TypeError):
        zelo.add(a)                 # wrong number of arguments
    # shift counts of any integer dtype, wrapped to the C int (zelo_shl takes them mod 32)
    assert same(zelo.shl(a, 3), zelo.shl(a, np.array([3, 3, 3], np.int64)))
    assert same(zelo.shl(a, 3), zelo.shl(a, np.array([3 + 2**32] * 3, np.int64)))
    assert same(zelo.shl(a, 3), zelo.shl(a, np.array([3, 3, 3], np.uint8)))
    assert same(zelo.from_float(np.arange(3)), zelo.from_int(np.arange(3)))


@pytest.mark.parametrize("call, says", [
    # (function, arguments), what the message names: no argument wraps into its C type
    ((zelo.from_raw, 0, -1), "zelo.from_raw: iwl must lie in 0 ... 65535"),
    ((zelo.from_raw, 0, 65536), "zelo.from_raw: iwl must lie in 0 ... 65535 .*not 65536"),
    ((zelo.from_raw, 0, 70000, 0), "zelo.from_raw: iwl"),
    ((zelo.from_raw, 0, 3, 65536), "zelo.from_raw: err must lie in 0 ... 65535"),
    ((zelo.from_raw, 0, 3, -1), "zelo.from_raw: err"),
    ((zelo.from_raw, 2**32, 0), "zelo.from_raw: mant must lie in -2147483648 ... 4294967295"),
    ((zelo.from_raw, -2**31 - 1, 0), "zelo.from_raw: mant"),
    ((zelo.from_raw, np.array([0, 1]), np.array([3, -1])), "zelo.from_raw: iwl .*not -1"),
    ((zelo.from_raw, [0, 2**40], 3), "zelo.from_raw: mant .*not 1099511627776"),
    ((zelo.from_raw, 0, np.array([2**64 - 1], np.uint64)), "zelo.from_raw: iwl .*not 18446744073709551615"),
    ((zelo.init_mask, 0, -1), "zelo.init_mask: iwl"),
    ((zelo.init_i, 2**31), "zelo.init_i: x must lie in -2147483648 ... 2147483647"),
    ((zelo.init_i, np.array([-2**40])), "zelo.init_i: x"),
    ((zelo.init_l, 2**70), "zelo.init_l: x must lie in -9223372036854775808 ... 9223372036854775807"),
    ((zelo.init_l, np.array([2**63], np.uint64)), "zelo.init_l: x"),
    ((zelo.from_float, 10**400), "zelo.from_float: x: an integer too large"),
    ((zelo.Number.from_raw, 0, -1), "zelo.Number.from_raw: iwl must lie in 0 ... 65535 .*not -1"),
    ((zelo.Number.from_raw, 0, 3, 2**16), "zelo.Number.from_raw: err"),
])
def test_constructors_refuse_integers_outside_the_c_type(call, says):
    fn, *args = call
    with pytest.raises(ValueError, match=says):
        fn(*args)


@pytest.mark.parametrize("call, says", [
    ((zelo.from_raw, 0, 1.0), "zelo.from_raw: iwl must be an integer .*not float"),
    ((zelo.from_raw, 0, 3, zelo.OVERFLOW, 1), "from_raw.* takes from 2 to 3 positional arguments"),
    ((zelo.from_raw, zelo.Number(1), 0), "zelo.from_raw: mant .*not zelo._zelo.Number"),
    ((zelo.from_int, [True, False]), "zelo.from_int: x .*not bool"),
    ((zelo.from_int, np.zeros(2)), "zelo.from_int: x .*not float64"),
    ((zelo.from_float, "1.5"), "zelo.from_float: x must be a real number .*not str"),
    ((zelo.from_float, zelo.array([1])), "zelo.from_float: x .*not zelo records"),
    ((zelo.Number.from_raw, 0, 1.0), "zelo.Number.from_raw: iwl must be an integer"),
])
def test_constructor_type_errors_name_the_argument(call, says):
    fn, *args = call
    with pytest.raises(TypeError, match=says):
        fn(*args)


def test_from_raw_takes_an_error_set():
    # from_raw(mant, iwl, err), as Number.from_raw: the third argument is the error set
    r = zelo.from_raw([1, 0x80000000], 3, [0, zelo.OVERFLOW | zelo.DOMAIN])
    assert same(r, records([1, -2**31], [3, 3], [0, zelo.OVERFLOW | zelo.DOMAIN]))
    assert isinstance(r, zelo.ndarray)
    x = zelo.from_raw(5, 65535, 0xffff)
    assert isinstance(x, zelo.Number) and x.tobytes() == zelo.Number.from_raw(5, 65535, 0xffff).tobytes()
    out = np.zeros(2, zelo.dtype)
    assert zelo.from_raw(7, 2, out=out) is out and same(out, records([7, 7], [2, 2]))


def test_from_int_saturates_beyond_every_integer_type():
    # value semantics, as zelo.Number(x) and astype: the sign is kept however large
    got = zelo.from_int([2**70, -2**70, 2**63, 1])
    assert same(got, zelo.array([zelo.Number(2**70), zelo.Number(-2**70), zelo.Number(2**63), 1]))
    assert zelo.overflow(got).tolist() == [True, True, True, False]
    assert same(zelo.from_int(np.array([2**63, 2**64 - 1], np.uint64)),
                np.array([2**63, 2**64 - 1], np.uint64).astype(zelo.dtype))


def test_lists_give_arrays():
    # nested lists broadcast as arrays do; only plain numbers give a Number
    assert same(zelo.from_int([1, 2]), zelo.array([1, 2]))
    assert same(zelo.from_float([[0.5], [2.0]]), zelo.array([[0.5], [2]]))
    assert isinstance(zelo.from_int(3), zelo.Number)


def test_refused_code_is_a_value_error():
    a = random_records(3)
    for code in (0, 3, 8):  # not exactly one of the three bits
        with pytest.raises(ValueError):
            zelo.erraddset(a, code)
    assert zelo.overflow(zelo.erraddset(a, zelo.OVERFLOW)).all()
    # a code outside uint16 is refused, not wrapped onto one of the bits
    for fn in (zelo.erraddset, zelo.errdelset, zelo.errisset):
        for code in (zelo.OVERFLOW + 2**16, -1, np.array([1, 2**40])):
            with pytest.raises(ValueError, match=fn.__name__ + ": the error code must lie in 0 ... 65535"):
                fn(a[:2], code)
    assert not zelo.errtstset(zelo.erremptyset(a)).any()
