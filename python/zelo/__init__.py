"""zelo: the library's fixed-point arithmetic in numpy, bit for bit.

``zelo.dtype`` is a numpy dtype of its own: its elements are ``zelo.Number``
records, 8 bytes each in the layout of zelo_t (``zelo.record_dtype`` is that
layout as a structured dtype, ``zelo.records(a)`` a view of it). numpy's own
ufuncs run the library on it: ``np.sin(a)``, ``a * a + 1``, ``np.sum(a)``,
``a < b``. Every exported function of zelo.h is here under its name without
the ``zelo_`` prefix: numpy's ufunc where numpy has one (``zelo.sin is
np.sin``, ``zelo.mul is np.multiply``), a ufunc of this package otherwise
(``zelo.tod``, ``zelo.shl``, ...), and for the constructors (``init_l``, ...)
a broadcasting function. ``zelo.array([1.5, -0.25])`` makes records from
values and prints them.
"""
import builtins
import contextlib

import numpy as np

from . import _zelo
from ._zelo import DOMAIN, OVERFLOW, UNDERFLOW, Number, dtype, record_dtype

__all__ = ["dtype", "record_dtype", "Number", "OVERFLOW", "UNDERFLOW", "DOMAIN", "functions",
           "numpy_ufuncs", "constants", "array", "asarray", "ndarray", "records", "from_records",
           "printoptions", "set_printoptions", "from_float", "from_int", "from_raw", "to_float",
           "normalize", "isa", "errors", "overflow", "underflow", "domain"]

#: Shape of every exported function (see zelo_functions.h), by name.
functions = dict(_zelo.shapes)
#: The functions that are numpy's own ufuncs on zelo records: numpy's name, by the library's.
numpy_ufuncs = dict(_zelo.numpy_ufuncs)

# Names that would shadow builtins on a star import (abs, round, pow, ...) stay
# out of __all__ but are reachable as zelo.<name>.
_builtins = set(dir(builtins))
for _name in functions:
    globals()[_name] = getattr(_zelo, _name)
    if _name not in _builtins:
        __all__.append(_name)

#: The exported constants as Numbers, by their name in zelo.h (zelo_<name>).
constants = dict(_zelo.constants)
_spelled = {"0": "zero", "1": "one"}
for _name, _value in constants.items():
    _attr = _name if _name.isidentifier() else _spelled.get(_name, "c" + _name)
    globals()[_attr] = _value
    if _attr not in _builtins:
        __all__.append(_attr)
del _name, _value, _attr

_options = {"records": False}


def set_printoptions(records=None):
    """How zelo arrays print: ``records=True`` shows each element's record
    {mant, iwl[, errors]} after its value."""
    if records is not None:
        _options["records"] = bool(records)


@contextlib.contextmanager
def printoptions(records=None):
    """set_printoptions for the duration of a with block."""
    saved = dict(_options)
    set_printoptions(records)
    try:
        yield
    finally:
        _options.update(saved)


class ndarray(np.ndarray):
    """A numpy array of zelo records that prints its values.

    ``zelo.array`` makes one; ufuncs on it return one where the result is
    records and a plain array otherwise (``a > 0``, ``zelo.to_float(a)``).
    """

    def __array_wrap__(self, obj, context=None):
        if obj.ndim == 0:
            return obj[()]
        if obj.dtype != dtype:
            return obj.view(np.ndarray)
        return super().__array_wrap__(obj, context)

    # numpy's ** takes x ** 2 for np.square (zelo_mul(x, x)); here ** is
    # zelo_pow whatever the exponent, as np.power(a, b) is.
    def __pow__(self, other):
        if self.dtype != dtype:
            return super().__pow__(other)
        return np.power(self, other)

    def __ipow__(self, other):
        if self.dtype != dtype:
            return super().__ipow__(other)
        return np.power(self, other, out=(self,))

    def records(self):
        """The records {mant, iwl, err} as a view of zelo.record_dtype."""
        return records(self)

    def __repr__(self):
        return _text(self, "zelo.array(")

    def __str__(self):
        return _text(self, None)


def _text(a, prefix):
    plain = a.view(np.ndarray)
    if plain.dtype != dtype:
        return repr(plain) if prefix else str(plain)
    record = _options["records"]
    formatter = {"all": lambda x: _zelo.element_text(x, record)}
    if prefix is None:
        return np.array2string(plain, formatter=formatter)
    if plain.size == 0 and plain.shape != (0,):
        return f"{prefix}[], shape={plain.shape})"
    return prefix + np.array2string(plain, separator=", ", prefix=prefix, formatter=formatter) + ")"


def _records_view(r):
    """A zelo.ndarray view of what the constructors return (arrays; a Number stays one)."""
    return r.view(ndarray) if type(r) is np.ndarray else r


def array(obj, copy=True):
    """Records from values, as a zelo.ndarray: Numbers, ints (zelo_init_l),
    floats (zelo_init_d, truncated toward zero), decimal text, zelo arrays,
    or int and float arrays (converted as above; this is the explicit form)."""
    if isinstance(obj, np.ndarray) and obj.dtype == record_dtype:
        obj = obj.view(dtype)
    return np.array(obj, dtype=dtype, copy=copy).view(ndarray)


def asarray(obj):
    """obj as a zelo.ndarray, without a copy where it holds records already.

    An ndarray of zelo.dtype that numpy made (``np.zeros(n, zelo.dtype)``,
    ``x.astype(zelo.dtype)``) is a plain ndarray, which prints each element's
    repr; its view here prints values. Records of zelo.record_dtype are viewed
    as zelo records; anything else is converted as zelo.array converts it."""
    if isinstance(obj, np.ndarray):
        if obj.dtype == dtype:
            return obj.view(ndarray)
        if obj.dtype == record_dtype:
            return from_records(obj)
    return array(obj, copy=False)


def records(a):
    """The records {mant, iwl, err} of zelo records, as a view of zelo.record_dtype
    (writing its fields writes the records)."""
    if isinstance(a, Number):
        return a.record
    a = np.asarray(a)
    if a.dtype != dtype:
        raise TypeError(f"zelo.records takes zelo records (zelo.dtype), not {a.dtype}")
    return a.view(np.ndarray).view(record_dtype)


def from_records(r):
    """Records of zelo.record_dtype as zelo records, bit for bit (a view)."""
    r = np.asarray(r)
    if r.dtype != record_dtype:
        raise TypeError(f"zelo.from_records takes records of zelo.record_dtype, not {r.dtype}")
    return r.view(np.ndarray).view(dtype).view(ndarray)


def from_float(x, out=None):
    """zelo_init_d elementwise: truncated toward zero, saturating with OVERFLOW."""
    return _records_view(_zelo.from_float(x, out=out)) if out is None else _zelo.from_float(x, out=out)


def from_int(x, out=None):
    """zelo_init_l elementwise: exact up to 2^30 in magnitude, saturating beyond
    (integers beyond int64 too)."""
    return _records_view(_zelo.from_int(x, out=out)) if out is None else _zelo.from_int(x, out=out)


def from_raw(mant, iwl, err=0, *, out=None):
    """The records {mant, iwl, err} bit for bit, elementwise (zelo_init_mask,
    then the error set). mant is an int32 or its 32-bit pattern (0x80000000
    is -2^31), iwl and err are uint16; other integers are a ValueError."""
    r = _zelo.from_raw(mant, iwl, err, out=out)
    return _records_view(r) if out is None else r


#: The instruction set of the ufuncs' vector loops on this machine: "avx2", or "" (scalar loops).
isa = _zelo.isa

#: zelo_tod elementwise: the exact value as float64.
to_float = _zelo.tod
#: zelo_min_iwl elementwise: the normalized record.
normalize = _zelo.min_iwl


def errors(r):
    """The error set of every record, as uint16 (OR of OVERFLOW, UNDERFLOW, DOMAIN)."""
    if isinstance(r, Number):
        return r.err
    return records(r)["err"].copy()


def overflow(r):
    """True where the error set holds OVERFLOW."""
    return _zelo.errisset(r, OVERFLOW)


def underflow(r):
    """True where the error set holds UNDERFLOW."""
    return _zelo.errisset(r, UNDERFLOW)


def domain(r):
    """True where the error set holds DOMAIN."""
    return _zelo.errisset(r, DOMAIN)
