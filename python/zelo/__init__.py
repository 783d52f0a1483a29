"""zelo: the library's fixed-point arithmetic on numpy arrays, bit for bit.

Arrays of records have the dtype ``zelo.dtype`` ({mant: int32, iwl: uint16,
err: uint16}, the layout of zelo_t). Every exported function of zelo.h is here
under its name without the ``zelo_`` prefix, elementwise and broadcasting, with
an optional preallocated ``out=``; ``zelo.Number`` is one record for scalar code.
"""
import builtins

import numpy as np

from . import _zelo
from ._zelo import DOMAIN, OVERFLOW, UNDERFLOW, Number, dtype

__all__ = ["dtype", "Number", "OVERFLOW", "UNDERFLOW", "DOMAIN", "functions", "constants",
           "from_float", "from_int", "from_raw", "to_float", "normalize",
           "errors", "overflow", "underflow", "domain"]

#: Shape of every exported function (see zelo_functions.h), by name.
functions = dict(_zelo.shapes)

# Every function of the interface list, as the extension module defines it.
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

#: zelo_init_d elementwise: truncated toward zero, saturating with OVERFLOW.
from_float = _zelo.init_d
#: zelo_init_l elementwise: exact up to 2^30 in magnitude, saturating beyond.
from_int = _zelo.init_l
#: zelo_init_mask elementwise: the record {mant, iwl, 0}, unchecked.
from_raw = _zelo.init_mask
#: zelo_tod elementwise: the exact value as float64.
to_float = _zelo.tod
#: zelo_min_iwl elementwise: the normalized record.
normalize = _zelo.min_iwl


def errors(r):
    """The error set of every record, as uint16 (OR of OVERFLOW, UNDERFLOW, DOMAIN)."""
    if not isinstance(r, Number):
        _zelo.errtstset(r)  # refuses anything but records, as every function does
        return np.asarray(r)["err"].copy()
    return r.err


def overflow(r):
    """True where the error set holds OVERFLOW."""
    return _zelo.errisset(r, OVERFLOW)


def underflow(r):
    """True where the error set holds UNDERFLOW."""
    return _zelo.errisset(r, UNDERFLOW)


def domain(r):
    """True where the error set holds DOMAIN."""
    return _zelo.errisset(r, DOMAIN)
