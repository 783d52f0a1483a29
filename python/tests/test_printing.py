"""How zelo arrays print: values, error sets where there are any, records on demand."""
import numpy as np
import pytest

import zelo

BIG = 2**40  # saturates: OVERFLOW


@pytest.mark.parametrize("values, text", [
    ([1.5, -0.25], "zelo.array([1.5, -0.25])"),
    ([1, 2**30, 0.1], "zelo.array([1, 1073741824, 0.1])"),
    ([1.5, BIG], "zelo.array([1.5, 2147483647 (OVERFLOW)])"),
    ([], "zelo.array([])"),
    (1.5, "zelo.array(1.5)"),
])
def test_repr_shows_values(values, text):
    assert repr(zelo.array(values)) == text


def test_repr_evaluates_back_without_errors():
    a = zelo.array([1.5, -0.25, 3, 0.1])
    back = eval(repr(a), {"zelo": zelo})
    assert back.tobytes() == a.tobytes()


def test_str_and_shapes():
    a = zelo.array([[1.5, -0.25], [BIG, 3]])
    assert str(a) == "[[1.5 -0.25]\n [2147483647 (OVERFLOW) 3]]"
    assert repr(a) == "zelo.array([[1.5, -0.25],\n            [2147483647 (OVERFLOW), 3]])"
    assert repr(zelo.array(np.zeros((0, 3)))) == "zelo.array([], shape=(0, 3))"


def test_records_on_demand():
    a = zelo.array([1.5, BIG])
    with zelo.printoptions(records=True):
        assert repr(a) == "zelo.array([1.5 {0x30000000, 2}, 2147483647 {0x7fffffff, 31, OVERFLOW}])"
        assert str(a[:1]) == "[1.5 {0x30000000, 2}]"
    assert repr(a) == "zelo.array([1.5, 2147483647 (OVERFLOW)])"  # the option ends with the block
    rec = a.records()
    assert rec.dtype == zelo.record_dtype and rec.tolist() == [(0x30000000, 2, 0), (0x7fffffff, 31, 1)]
    rec["err"] = 0  # a view: writing the fields writes the records
    assert zelo.errors(a).tolist() == [0, 0]


def test_results_print_as_their_dtype():
    a = zelo.array([1.5, -0.25])
    assert repr(np.sin(a)) == "zelo.array([0.997494966, -0.247403944])"
    assert repr(a > 0) == "array([ True, False])"
    assert repr(zelo.to_float(a)) == "array([ 1.5 , -0.25])"
    assert repr(np.sum(a)) == "Number(1.25 {0x50000000, 1})"


def test_plain_arrays_show_numbers():
    # an ndarray of zelo.dtype made by numpy itself prints each element's repr
    text = repr(np.zeros(2, zelo.dtype))
    assert text.startswith("array([Number(0 {0x00000000, 0}), Number(0 {0x00000000, 0})]")
    assert zelo.array(np.zeros(2, zelo.dtype)).__repr__() == "zelo.array([0, 0])"


def test_asarray_views_what_numpy_made():
    plain = np.arange(5).astype(zelo.dtype)
    assert type(plain) is np.ndarray           # numpy's astype gives its own array type
    view = zelo.asarray(plain)
    assert repr(view) == "zelo.array([0, 1, 2, 3, 4])"
    assert isinstance(view, zelo.ndarray) and np.shares_memory(view, plain)
    view[0] = 7                                 # a view: the plain array sees it
    assert plain[0] == 7
    rec = plain.view(np.ndarray).view(zelo.record_dtype)
    assert np.shares_memory(zelo.asarray(rec), plain) and zelo.asarray(rec).tobytes() == plain.tobytes()
    assert repr(zelo.asarray([1.5, 2])) == "zelo.array([1.5, 2])"
    assert zelo.asarray(view) is not view and np.shares_memory(zelo.asarray(view), view)
