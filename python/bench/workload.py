"""What the Python benchmarks share: the arguments of each function, as float64,
and numpy's float64 ufunc that does the same work. Needs numpy alone."""
import numpy as np

# zelo function -> the numpy float64 ufunc that does the same work
NUMPY = {
    "add": np.add, "sub": np.subtract, "mul": np.multiply, "div": np.divide, "pow": np.power,
    "eq": np.equal, "neq": np.not_equal, "geq": np.greater_equal, "leq": np.less_equal,
    "gtr": np.greater, "lss": np.less,
    "neg": np.negative, "abs": np.absolute, "frac": np.trunc, "floor": np.floor, "ceil": np.ceil,
    "round": np.rint, "sqrt": np.sqrt, "sin": np.sin, "cos": np.cos, "tan": np.tan,
    "atan": np.arctan, "asin": np.arcsin, "acos": np.arccos, "exp": np.exp, "log2": np.log2,
    "log": np.log, "log10": np.log10, "sinh": np.sinh, "cosh": np.cosh, "tanh": np.tanh,
}


def float_inputs(name, n, rng):
    """Arguments in the range a user would pass (the library's fast paths included), as float64."""
    u = rng.random(n)
    if name in ("sin", "cos", "tan"):
        x = u * 2 * np.pi
    elif name in ("exp", "sinh", "cosh", "tanh"):
        x = u * 20 - 10
    elif name in ("asin", "acos"):
        x = u * 2 - 1
    elif name in ("log", "log2", "log10", "sqrt", "pow"):
        x = u * 1000
    else:
        x = (u - 0.5) * 2000
    y = rng.random(n) * 3 if name == "pow" else rng.random(n) * 4 - 2
    return x, y
