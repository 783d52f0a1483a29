// zelo._zelo: zelo's record as a numpy dtype of its own (numpy's user-dtype
// API), every function of zelo_functions.h as a ufunc loop on it, and the
// scalar type Number that the dtype's elements are.
//
// Functions with a counterpart in numpy (add, sin, equal, modf, ...) are loops
// of numpy's own ufuncs, so np.sin(a), a * a and np.add.reduce run zelo; the
// others (tod, shl, errisset, ...) are ufuncs of this module. The
// constructors (init_*), whose inputs are all plain numbers, are functions that
// broadcast through numpy's iterator: numpy finds a user dtype's loops only
// through an operand of that dtype. Loops release the GIL: the dtype needs no
// Python API.
#include <pybind11/pybind11.h>

#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>
#include <numpy/ufuncobject.h>

#include <zelo.h>
#include <zelo.hpp>
#include <zelo_text.hpp>
#include <zelo_functions.h>

#include "vector_loops.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace py = pybind11;

namespace {

static_assert(sizeof(zelo_t) == 8 && offsetof(zelo_t, mant) == 0 && offsetof(zelo_t, iwl) == 4 &&
              offsetof(zelo_t, err) == 6, "zelo.dtype assumes this layout");
static_assert(sizeof(long) == 8, "results of zelo_tol are stored as int64");

// The element types an operand can have.
enum class Kind { rec, i32, i64, u16, f64, boolean };

// A record passed by value in scalar code.
struct Number {
    zelo_t r;
};

// zelo.dtype (its type number and descriptor) and the structured layout of
// the record, zelo.record_dtype; set once when the module is imported.
int zelo_type = -1;
PyArray_Descr *rec_descr = nullptr;
PyArray_Descr *record_layout = nullptr;

template <class T> T get(const char *p) noexcept {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class T> void put(char *p, T v) noexcept { std::memcpy(p, &v, sizeof v); }

// A loop over n elements: operands p[k] with byte strides s[k], inputs first.
// Returns the index of the first element whose call reported a failure, or -1.
using Loop = npy_intp (*)(char **p, const npy_intp *s, npy_intp n);

// Pure functions: the return value is the last operand; int predicates of two
// operands (comparisons, error tests) are stored as bool.
template <class R, class... A> struct Pure {
    template <R (*F)(A...) noexcept, class Out, std::size_t... K>
    static npy_intp run(char **p, const npy_intp *s, npy_intp n, std::index_sequence<K...>) {
        constexpr std::size_t o = sizeof...(A);
        // Contiguous operands (the usual case) with constant strides, so the loop
        // is the one a C programmer writes; anything else with the given strides.
        if (((s[K] == npy_intp(sizeof(A))) && ...) && s[o] == npy_intp(sizeof(Out))) {
            for (npy_intp i = 0; i < n; ++i)
                put<Out>(p[o] + i * npy_intp(sizeof(Out)), static_cast<Out>(F(get<A>(p[K] + i * npy_intp(sizeof(A)))...)));
        } else {
            for (npy_intp i = 0; i < n; ++i)
                put<Out>(p[o] + i * s[o], static_cast<Out>(F(get<A>(p[K] + i * s[K])...)));
        }
        return -1;
    }
    template <R (*F)(A...) noexcept, class Out = R>
    static npy_intp loop(char **p, const npy_intp *s, npy_intp n) {
        return run<F, Out>(p, s, n, std::index_sequence_for<A...>{});
    }
};

// zelo_t f(zelo_t, zelo_t *): both results are outputs, in that order.
template <zelo_t (*F)(zelo_t, zelo_t *) noexcept> npy_intp loop_second(char **p, const npy_intp *s, npy_intp n) {
    for (npy_intp i = 0; i < n; ++i) {
        zelo_t second{};
        put(p[1] + i * s[1], F(get<zelo_t>(p[0] + i * s[0]), &second));
        put(p[2] + i * s[2], second);
    }
    return -1;
}

// zelo_t *f(zelo_t *): the record is updated in place; the result is a copy.
template <zelo_t *(*F)(zelo_t *) noexcept> npy_intp loop_inplace(char **p, const npy_intp *s, npy_intp n) {
    for (npy_intp i = 0; i < n; ++i) {
        zelo_t z = get<zelo_t>(p[0] + i * s[0]);
        F(&z);
        put(p[1] + i * s[1], z);
    }
    return -1;
}

// int f(zelo_t *, A...): a status and a record. Constructors (init*) start from
// a zero record and take only A...; the others update a copy of their first
// operand. A nonzero status marks the element as failed.
template <class... A> struct Status {
    template <int (*F)(zelo_t *, A...) noexcept, bool Ctor, std::size_t... K>
    static npy_intp run(char **p, const npy_intp *s, npy_intp n, std::index_sequence<K...>) {
        constexpr std::size_t first = Ctor ? 0 : 1, o = first + sizeof...(A);
        npy_intp bad = -1;
        for (npy_intp i = 0; i < n; ++i) {
            zelo_t z{};
            if constexpr (!Ctor) z = get<zelo_t>(p[0] + i * s[0]);
            if (F(&z, get<A>(p[first + K] + i * s[first + K])...) != 0 && bad < 0) bad = i;
            put(p[o] + i * s[o], z);
        }
        return bad;
    }
    template <int (*F)(zelo_t *, A...) noexcept, bool Ctor>
    static npy_intp loop(char **p, const npy_intp *s, npy_intp n) {
        return run<F, Ctor>(p, s, n, std::index_sequence_for<A...>{});
    }
};

template <class T> constexpr Kind kind_of() {
    if constexpr (std::is_same_v<T, zelo_t>) return Kind::rec;
    else if constexpr (std::is_same_v<T, bool>) return Kind::boolean;
    else if constexpr (std::is_same_v<T, double>) return Kind::f64;
    else if constexpr (std::is_same_v<T, uint16_t>) return Kind::u16;
    else if constexpr (std::is_same_v<T, long>) return Kind::i64;
    else {
        static_assert(std::is_same_v<T, int> || std::is_same_v<T, int32_t>);
        return Kind::i32;
    }
}

struct Function {
    std::string name, shape;
    std::vector<Kind> in, out;
    Loop loop;
    bool ctor;
    // A variant that takes int64 for the input `widened`, narrowed to the
    // loop's C type `narrow`: a shift count wraps as a C conversion does
    // (zelo_shl takes it mod 32 anyway); an error code outside uint16 is
    // refused.
    int widened = -1;
    Kind narrow = Kind::i64;
    // Constructors: the names of the arguments as messages give them, the
    // argument that is a mantissa (an int32 or its 32-bit pattern), and
    // whether integers beyond the C type saturate (from_int) instead of
    // being refused.
    std::vector<std::string> args{};
    int pattern = -1;
    bool clamp = false;
    // A loop of numpy's ufunc composed here (no vector form of that name).
    bool composed = false;
};

constexpr bool is_ctor(std::string_view name) { return name.substr(0, 4) == "init"; }

// One Function per shape of zelo_functions.h.
template <class R, class... A> Function pure(R (*)(A...) noexcept, Loop loop, Kind out) {
    return {"", "", {kind_of<A>()...}, {out}, loop, false};
}
template <class... A> Function status(int (*)(zelo_t *, A...) noexcept, Loop loop, bool ctor) {
    std::vector<Kind> in{kind_of<A>()...};
    if (!ctor) in.insert(in.begin(), Kind::rec);
    return {"", "", in, {Kind::rec}, loop, ctor};
}

#define ZPY_PURE(name, R, out, ...) pure(&zelo_##name, &Pure<R, __VA_ARGS__>::loop<&zelo_##name>, out)
#define ZPY_BOOL(name, ...) \
    pure(&zelo_##name, &Pure<int, __VA_ARGS__>::loop<&zelo_##name, bool>, Kind::boolean)
#define ZPY_STATUS(name, ...) \
    status(&zelo_##name, &Status<__VA_ARGS__>::loop<&zelo_##name, is_ctor(#name)>, is_ctor(#name))

#define ZPY_R_R(name) ZPY_PURE(name, zelo_t, Kind::rec, zelo_t)
#define ZPY_R_RR(name) ZPY_PURE(name, zelo_t, Kind::rec, zelo_t, zelo_t)
#define ZPY_R_RI(name) ZPY_PURE(name, zelo_t, Kind::rec, zelo_t, int)
#define ZPY_I_R(name) ZPY_PURE(name, int, Kind::i32, zelo_t)
#define ZPY_L_R(name) ZPY_PURE(name, long, Kind::i64, zelo_t)
#define ZPY_D_R(name) ZPY_PURE(name, double, Kind::f64, zelo_t)
#define ZPY_I_RR(name) ZPY_BOOL(name, zelo_t, zelo_t)
#define ZPY_I_RE(name) ZPY_BOOL(name, zelo_t, uint16_t)
#define ZPY_R_RP(name) Function{"", "", {Kind::rec}, {Kind::rec, Kind::rec}, &loop_second<&zelo_##name>, false}
#define ZPY_P_P(name) Function{"", "", {Kind::rec}, {Kind::rec}, &loop_inplace<&zelo_##name>, false}
#define ZPY_S_P(name) status(&zelo_##name, &Status<>::loop<&zelo_##name, is_ctor(#name)>, is_ctor(#name))
#define ZPY_S_PI(name) ZPY_STATUS(name, int)
#define ZPY_S_PL(name) ZPY_STATUS(name, long)
#define ZPY_S_PD(name) ZPY_STATUS(name, double)
#define ZPY_S_PM(name) ZPY_STATUS(name, int32_t, uint16_t)
#define ZPY_S_PE(name) ZPY_STATUS(name, uint16_t)
#define ZPY_S_PR(name) ZPY_STATUS(name, zelo_t)

std::vector<Function> all_functions() {
    std::vector<Function> fns;
#define ZPY_ENTRY(S, N)          \
    fns.push_back(ZPY_##S(N));   \
    fns.back().name = #N;        \
    fns.back().shape = #S;
    ZELO_FUNCTIONS(ZPY_ENTRY)
#undef ZPY_ENTRY
    // the C parameters' names, as messages give them
    for (Function &f : fns) {
        if (f.name == "init_mask") {
            f.args = {"mant", "iwl"};
            f.pattern = 0;
        } else if (f.ctor && !f.in.empty()) {
            f.args = {"x"};
        }
    }
    return fns;
}

// from_raw: zelo_init_mask's record {mant, iwl, 0}, then the error set err.
npy_intp loop_from_raw(char **p, const npy_intp *s, npy_intp n) {
    for (npy_intp i = 0; i < n; ++i) {
        zelo_t z{};
        zelo_init_mask(&z, get<int32_t>(p[0] + i * s[0]), get<uint16_t>(p[1] + i * s[1]));
        z.err = get<uint16_t>(p[2] + i * s[2]);
        put(p[3] + i * s[3], z);
    }
    return -1;
}

// The package's constructors beyond the list: from_raw(mant, iwl, err), and
// from_int, which is init_l with integers beyond int64 saturating as well.
std::vector<Function> package_constructors(const std::vector<Function> &fns) {
    Function raw{"from_raw", "", {Kind::i32, Kind::u16, Kind::u16}, {Kind::rec}, &loop_from_raw, true};
    raw.args = {"mant", "iwl", "err"};
    raw.pattern = 0;
    auto named = [&fns](const char *name) {
        return *std::find_if(fns.begin(), fns.end(), [name](const Function &f) { return f.name == name; });
    };
    Function from_int = named("init_l"), from_float = named("init_d");
    from_int.name = "from_int";
    from_int.clamp = true;
    from_float.name = "from_float";
    return {raw, from_int, from_float};
}

int type_num(Kind k) {
    switch (k) {
    case Kind::i32: return NPY_INT32;
    case Kind::i64: return NPY_INT64;
    case Kind::u16: return NPY_UINT16;
    case Kind::f64: return NPY_FLOAT64;
    case Kind::boolean: return NPY_BOOL;
    case Kind::rec: break;
    }
    return zelo_type;
}

// A new reference to the descriptor of a kind.
PyArray_Descr *descr_of(Kind k) {
    if (k == Kind::rec) {
        Py_INCREF(rec_descr);
        return rec_descr;
    }
    return PyArray_DescrFromType(type_num(k));
}

bool is_zelo(const PyArray_Descr *d) { return d && d->type_num == zelo_type; }

// The structured layout zelo.record_dtype: the fields mant, iwl, err in native
// order at the offsets of zelo_t; a view of records in it is a zelo array.
bool is_layout(PyArray_Descr *d) {
    if (d->type_num != NPY_VOID || d->elsize != 8 || !d->names) return false;
    if (!PyArray_EquivTypes(d, record_layout)) return false;
    return PyObject_RichCompareBool(d->names, record_layout->names, Py_EQ) == 1;
}

std::string dtype_text(PyObject *obj) {
    py::handle h(obj);
    if (PyArray_Check(obj) && is_zelo(PyArray_DESCR(reinterpret_cast<PyArrayObject *>(obj))))
        return "zelo records";
    if (PyArray_Check(obj) || PyArray_IsScalar(obj, Generic)) return py::str(h.attr("dtype")).cast<std::string>();
    return py::str(reinterpret_cast<PyObject *>(Py_TYPE(obj))).cast<std::string>();
}

std::string descr_text(PyArray_Descr *d) {
    if (is_zelo(d)) return "zelo";
    return py::str(reinterpret_cast<PyObject *>(d)).cast<std::string>();
}

const char *kind_text(Kind k) {
    switch (k) {
    case Kind::rec: return "zelo records (zelo.dtype)";
    case Kind::i32: return "integers (int32)";
    case Kind::i64: return "integers (int64)";
    case Kind::u16: return "integers (uint16)";
    case Kind::f64: return "real numbers (float64)";
    case Kind::boolean: return "booleans";
    }
    return "";
}

py::object number_class;

bool is_number(PyObject *obj) { return PyObject_IsInstance(obj, number_class.ptr()) == 1; }

// A 0-d zelo array holding r.
py::object record_array(const zelo_t &r, PyArray_Descr *descr = rec_descr) {
    Py_INCREF(descr);
    PyObject *a = PyArray_NewFromDescr(&PyArray_Type, descr, 0, nullptr, nullptr, nullptr, 0, nullptr);
    if (!a) throw py::error_already_set();
    std::memcpy(PyArray_DATA(reinterpret_cast<PyArrayObject *>(a)), &r, sizeof r);
    return py::reinterpret_steal<py::object>(a);
}

std::string arg_name(const Function &f, std::size_t k) {
    return k < f.args.size() ? f.args[k] : "argument " + std::to_string(k + 1);
}

// The integers a constructor's operand takes: its C type's, and for a
// mantissa also the 32-bit patterns (0x80000000 is -2^31).
struct Range {
    long long lo;
    unsigned long long hi;
    const char *type;
};

Range range_of(const Function &f, std::size_t k) {
    if (int(k) == f.pattern) return {INT32_MIN, UINT32_MAX, "an int32 or its 32-bit pattern"};
    switch (f.in[k]) {
    case Kind::i32: return {INT32_MIN, INT32_MAX, "int32"};
    case Kind::u16: return {0, 0xffff, "uint16"};
    default: return {INT64_MIN, INT64_MAX, "int64"};
    }
}

// An element of an object array that a number operand takes: an int, or for
// real operands also a float (Python's or numpy's); never a bool.
bool plain_number(PyObject *o, bool real) {
    if (PyBool_Check(o) || PyArray_IsScalar(o, Bool)) return false;
    if (PyLong_Check(o) || PyArray_IsScalar(o, Integer)) return true;
    return real && (PyFloat_Check(o) || PyArray_IsScalar(o, Floating));
}

// A number operand of a constructor as an array of its kind: any integer (or,
// for float64, real) array or scalar, Python ints of any size included. An
// integer outside the range of the C parameter is a ValueError (nothing
// wraps), or with f.clamp the nearest end of the range, which saturates.
py::object as_operand(const Function &f, std::size_t k, PyObject *obj) {
    const Kind kind = f.in[k];
    const std::string what = "zelo." + f.name + ": " + arg_name(f, k);
    py::object arr;
    auto refuse = [&]() -> py::object {
        // a Python scalar by its type, anything else by its array's dtype
        const bool plain = !arr || !(PyArray_Check(obj) || PyList_Check(obj) || PyTuple_Check(obj));
        throw py::type_error(what + " must be " + (kind == Kind::f64 ? "a real number (float64)" : "an integer (" +
                             std::string(range_of(f, k).type) + ")") + " or an array of them, not " +
                             (plain ? std::string(py::str(Py_TYPE(obj)->tp_name)) : dtype_text(arr.ptr())));
    };
    if (PyBool_Check(obj) || is_number(obj)) return refuse();
    PyObject *a = PyArray_FROM_O(obj);
    if (!a) throw py::error_already_set();
    arr = py::reinterpret_steal<py::object>(a);
    PyArrayObject *pa = reinterpret_cast<PyArrayObject *>(a);
    const char c = PyArray_DESCR(pa)->kind;
    bool ok = (c == 'i' || c == 'u' || (kind == Kind::f64 && c == 'f')) && !is_zelo(PyArray_DESCR(pa));
    if (c == 'O') {  // Python ints beyond int64 (or mixed with floats)
        ok = true;
        for (py::handle x : arr.attr("flat")) ok = ok && plain_number(x.ptr(), kind == Kind::f64);
    }
    if (!ok) return refuse();
    if (kind != Kind::f64 && PyArray_SIZE(pa) > 0) {
        const Range r = range_of(f, k);
        const py::int_ lo(r.lo), hi(r.hi);
        const py::int_ low(arr.attr("min")()), high(arr.attr("max")());
        if (low < lo || high > hi) {
            if (!f.clamp)
                throw py::value_error(what + " must lie in " + std::to_string(r.lo) + " ... " + std::to_string(r.hi) +
                                      " (" + r.type + "), not " +
                                      std::string(py::str(low < lo ? py::handle(low) : py::handle(high))));
            py::object clipped = py::module_::import("numpy").attr("clip")(arr.attr("astype")("O"), lo, hi);
            arr = py::reinterpret_steal<py::object>(PyArray_FROM_O(clipped.ptr()));  // a 0-d clip is a scalar
            if (!arr) throw py::error_already_set();
            pa = reinterpret_cast<PyArrayObject *>(arr.ptr());
        }
    }
    if (PyArray_TYPE(pa) == type_num(kind) && PyArray_ISNBO(PyArray_DESCR(pa)->byteorder)) return arr;
    // in range, or a mantissa's pattern: the cast is exact, or reads the pattern
    PyObject *cast = PyArray_CastToType(pa, descr_of(kind), 0);
    if (!cast) {
        if (!PyErr_ExceptionMatches(PyExc_OverflowError)) throw py::error_already_set();
        PyErr_Clear();  // an int beyond every double
        throw py::value_error(what + ": an integer too large for a float64");
    }
    return py::reinterpret_steal<py::object>(cast);
}

py::object scalar_of(Kind k, const char *p) {
    switch (k) {
    case Kind::rec: return py::cast(Number{get<zelo_t>(p)});
    case Kind::boolean: return py::bool_(get<npy_bool>(p) != 0);
    case Kind::i32: return py::int_(get<int32_t>(p));
    case Kind::i64: return py::int_(get<int64_t>(p));
    case Kind::u16: return py::int_(get<uint16_t>(p));
    case Kind::f64: return py::float_(get<double>(p));
    }
    return py::none();
}

// zelo.<constructor>(*args, out=None): broadcasts the number operands against
// each other (and against out) and makes one record per element. Without an
// array among the inputs and without out, the result is a Number.
py::object call(const Function &f, py::args args, py::kwargs kwargs) {
    const std::size_t nin = f.in.size(), nout = f.out.size();
    if (args.size() != nin)
        throw py::type_error("zelo." + f.name + " takes " + std::to_string(nin) + " argument" +
                             (nin == 1 ? "" : "s") + ", got " + std::to_string(args.size()));
    py::object out_arg = py::none();
    for (auto item : kwargs) {
        if (item.first.cast<std::string>() != "out")
            throw py::type_error("zelo." + f.name + ": unexpected keyword argument " +
                                 item.first.cast<std::string>());
        out_arg = py::reinterpret_borrow<py::object>(item.second);
    }
    if (PyTuple_Check(out_arg.ptr()) && PyTuple_GET_SIZE(out_arg.ptr()) == 1)
        out_arg = py::reinterpret_borrow<py::object>(PyTuple_GET_ITEM(out_arg.ptr(), 0));

    std::vector<py::object> ops;
    bool any_array = false;
    for (std::size_t k = 0; k < nin; ++k) {
        PyObject *obj = args[k].ptr();
        any_array = any_array || PyArray_Check(obj);
        ops.push_back(as_operand(f, k, obj));
    }
    // numbers alone give a Number; a list gives an array as an array does
    bool scalar = !any_array && out_arg.is_none();
    for (const py::object &o : ops) scalar = scalar && PyArray_NDIM(reinterpret_cast<PyArrayObject *>(o.ptr())) == 0;
    if (!out_arg.is_none()) {
        PyObject *o = out_arg.ptr();
        if (!PyArray_Check(o) || !is_zelo(PyArray_DESCR(reinterpret_cast<PyArrayObject *>(o))))
            throw py::type_error("zelo." + f.name + ": out must be an array of " + kind_text(f.out[0]) +
                                 ", not " + dtype_text(o));
    }
    ops.push_back(out_arg);

    const std::size_t nop = nin + nout;
    std::vector<PyArrayObject *> op(nop, nullptr);
    std::vector<npy_uint32> op_flags(nop, NPY_ITER_READONLY);
    std::vector<PyArray_Descr *> op_dtypes(nop, nullptr);
    for (std::size_t k = 0; k < nin; ++k) op[k] = reinterpret_cast<PyArrayObject *>(ops[k].ptr());
    op[nin] = out_arg.is_none() ? nullptr : reinterpret_cast<PyArrayObject *>(out_arg.ptr());
    // plain arrays: a subclass such as a masked array would claim masks it ignores
    op_flags[nin] = NPY_ITER_WRITEONLY | NPY_ITER_ALLOCATE | NPY_ITER_NO_BROADCAST | NPY_ITER_NO_SUBTYPE;
    op_dtypes[nin] = descr_of(f.out[0]);
    NpyIter *it = NpyIter_MultiNew(int(nop), op.data(),
                                   NPY_ITER_EXTERNAL_LOOP | NPY_ITER_ZEROSIZE_OK | NPY_ITER_COPY_IF_OVERLAP,
                                   NPY_KEEPORDER, NPY_NO_CASTING, op_flags.data(), op_dtypes.data());
    Py_XDECREF(op_dtypes[nin]);
    if (!it) throw py::error_already_set();

    npy_intp bad = -1;
    if (NpyIter_GetIterSize(it) > 0) {
        NpyIter_IterNextFunc *next = NpyIter_GetIterNext(it, nullptr);
        if (!next) {
            NpyIter_Deallocate(it);
            throw py::error_already_set();
        }
        char **data = NpyIter_GetDataPtrArray(it);
        npy_intp *strides = NpyIter_GetInnerStrideArray(it);
        npy_intp *size = NpyIter_GetInnerLoopSizePtr(it);
        py::gil_scoped_release nogil;
        do {
            if (f.loop(data, strides, *size) >= 0) bad = 0;
        } while (next(it));
    }
    py::object result = py::reinterpret_borrow<py::object>(
        reinterpret_cast<PyObject *>(NpyIter_GetOperandArray(it)[nin]));
    if (NpyIter_Deallocate(it) != NPY_SUCCEED) throw py::error_already_set();
    if (bad >= 0) throw py::value_error("zelo." + f.name + ": the library refused an argument (status -1)");
    if (!out_arg.is_none()) return out_arg;
    if (scalar) return scalar_of(f.out[0], PyArray_BYTES(reinterpret_cast<PyArrayObject *>(result.ptr())));
    return result;
}

std::string signature(const Function &f) {
    static const char *names[] = {"a", "b", "c", "d"};
    std::string s = f.name + "(";
    for (std::size_t k = 0; k < f.in.size(); ++k) s += (k < f.args.size() ? f.args[k] : names[k]) + ", ";
    s += "out=None)\n\nzelo_" + f.name + " elementwise (shape " + f.shape + "): inputs ";
    for (std::size_t k = 0; k < f.in.size(); ++k) s += std::string(k ? ", " : "") + kind_text(f.in[k]);
    if (f.in.empty()) s += "none";
    s += "; results ";
    for (std::size_t k = 0; k < f.out.size(); ++k) s += std::string(k ? ", " : "") + kind_text(f.out[k]);
    return s + ".";
}

// Number from a Python value: Number, zelo scalar or 0-d array, record of
// zelo.record_dtype, int (zelo_init_l; beyond the long range saturates as the
// C++ layer does), float (zelo_init_d) or the decimal text zelo::parse reads.
Number to_number(py::handle x, bool allow_float) {
    PyObject *o = x.ptr();
    if (is_number(o)) return x.cast<Number &>();
    if (PyBool_Check(o) || PyArray_IsScalar(o, Bool)) throw py::type_error("zelo.Number: a bool is not a number");
    Number n{};
    if (PyLong_Check(o) || PyArray_IsScalar(o, Integer)) {
        int overflow = 0;
        long v = PyLong_AsLongAndOverflow(py::int_(py::reinterpret_borrow<py::object>(x)).ptr(), &overflow);
        if (overflow) v = overflow > 0 ? std::numeric_limits<long>::max() : std::numeric_limits<long>::min();
        zelo_init_l(&n.r, v);
        return n;
    }
    if (allow_float && (PyFloat_Check(o) || PyArray_IsScalar(o, Floating))) {
        zelo_init_d(&n.r, PyFloat_AsDouble(o));
        return n;
    }
    if (allow_float && PyUnicode_Check(o)) {
        auto v = zelo::parse(x.cast<std::string>());
        if (!v) throw py::value_error("zelo.Number: not a number: " + x.cast<std::string>());
        n.r = v->record();
        return n;
    }
    if (PyArray_IsScalar(o, Void) || (PyArray_Check(o) && PyArray_NDIM(reinterpret_cast<PyArrayObject *>(o)) == 0)) {
        py::object a = py::reinterpret_steal<py::object>(PyArray_FROM_O(o));
        if (!a) throw py::error_already_set();
        PyArrayObject *pa = reinterpret_cast<PyArrayObject *>(a.ptr());
        if (is_zelo(PyArray_DESCR(pa)) || is_layout(PyArray_DESCR(pa))) {
            n.r = get<zelo_t>(PyArray_BYTES(pa));
            return n;
        }
    }
    throw py::type_error("zelo.Number: cannot make a number of " + dtype_text(o));
}

// Runs f with Python's error indicator set from any exception: for numpy's
// callbacks, which report failure by a return value.
template <class F> int guarded(F &&f) {
    try {
        f();
        return 0;
    } catch (py::error_already_set &e) {
        e.restore();
    } catch (const py::builtin_exception &e) {
        e.set_error();
    } catch (const std::exception &e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
    }
    return -1;
}

// The dtype's element functions. An element is a Number; storing one takes
// whatever Number() takes.
PyObject *item_get(void *data, void *) {
    try {
        return py::cast(Number{get<zelo_t>(static_cast<const char *>(data))}).release().ptr();
    } catch (py::error_already_set &e) {
        e.restore();
        return nullptr;
    }
}

int item_set(PyObject *item, void *data, void *) {
    return guarded([&] { put(static_cast<char *>(data), to_number(item, true).r); });
}

void byteswap(char *p) {
    std::reverse(p, p + 4);
    std::reverse(p + 4, p + 6);
    std::reverse(p + 6, p + 8);
}

void item_copyswap(void *dst, void *src, int swap, void *) {
    if (src) std::memmove(dst, src, sizeof(zelo_t));
    if (swap) byteswap(static_cast<char *>(dst));
}

void item_copyswapn(void *dst, npy_intp dstride, void *src, npy_intp sstride, npy_intp n, int swap, void *) {
    for (npy_intp i = 0; i < n; ++i) {
        char *d = static_cast<char *>(dst) + i * dstride;
        if (src) std::memmove(d, static_cast<char *>(src) + i * sstride, sizeof(zelo_t));
        if (swap) byteswap(d);
    }
}

npy_bool item_nonzero(void *data, void *) { return get<zelo_t>(static_cast<const char *>(data)).mant != 0; }

int compare_records(const zelo_t &a, const zelo_t &b);

// Sorting orders exact values (a total order; error sets take no part).
int item_compare(const void *a, const void *b, void *) {
    return compare_records(get<zelo_t>(static_cast<const char *>(a)), get<zelo_t>(static_cast<const char *>(b)));
}

// Casts: integers as zelo_init_l (exact up to 2^30, saturating beyond), reals
// as zelo_init_d (truncated toward zero), records to float64 as zelo_tod
// (exact), to integers as zelo_tol and zelo_toi, to bool by the mantissa.
template <class T> void cast_int(void *from, void *to, npy_intp n, void *, void *) {
    for (npy_intp i = 0; i < n; ++i) {
        const T v = get<T>(static_cast<const char *>(from) + i * npy_intp(sizeof(T)));
        long l;
        if constexpr (std::is_unsigned_v<T>)
            l = v > static_cast<unsigned long>(std::numeric_limits<long>::max()) ? std::numeric_limits<long>::max()
                                                                                 : static_cast<long>(v);
        else
            l = static_cast<long>(v);
        zelo_t z{};
        zelo_init_l(&z, l);
        put(static_cast<char *>(to) + i * 8, z);
    }
}

template <class T> void cast_real(void *from, void *to, npy_intp n, void *, void *) {
    for (npy_intp i = 0; i < n; ++i) {
        zelo_t z{};
        zelo_init_d(&z, static_cast<double>(get<T>(static_cast<const char *>(from) + i * npy_intp(sizeof(T)))));
        put(static_cast<char *>(to) + i * 8, z);
    }
}

template <class T, T (*F)(zelo_t) noexcept> void cast_from(void *from, void *to, npy_intp n, void *, void *) {
    for (npy_intp i = 0; i < n; ++i)
        put<T>(static_cast<char *>(to) + i * npy_intp(sizeof(T)), F(get<zelo_t>(static_cast<const char *>(from) + i * 8)));
}

npy_bool nonzero_of(zelo_t z) noexcept { return z.mant != 0; }

// Comparisons of exact values. A record stands for mant * 2^(iwl - 31) at
// any word length; error sets take no part.
enum class Order { less, equal, greater, unordered, none };

Order order_of(int sign) { return sign < 0 ? Order::less : sign > 0 ? Order::greater : Order::equal; }

// Sign of value(a) - value(b) for two records.
int compare_records(const zelo_t &a, const zelo_t &b) {
    const int sa = (a.mant > 0) - (a.mant < 0), sb = (b.mant > 0) - (b.mant < 0);
    if (sa != sb || sa == 0) return (sa > sb) - (sa < sb);
    // Same sign, both non-zero. Word lengths more than 32 apart: the larger
    // one's magnitude is at least 2^(iwl - 31), beyond the other's 2^iwl.
    const int d = int(a.iwl) - int(b.iwl);
    if (d > 32) return sa;
    if (d < -32) return -sa;
    // Otherwise both mantissas at the finer step, within 2^63 in magnitude.
    const int64_t x = int64_t(a.mant) * (int64_t(1) << (d > 0 ? d : 0));
    const int64_t y = int64_t(b.mant) * (int64_t(1) << (d < 0 ? -d : 0));
    return (x > y) - (x < y);
}

// Sign of value(a) - p / q for Python ints p and q > 0, in Python's integers.
int compare_record_ratio(const zelo_t &a, const py::object &p, const py::object &q) {
    py::object x = py::int_(a.mant) * q, y = p;
    const long d = long(a.iwl) - 31;
    if (d > 0) x = x << py::int_(d);
    if (d < 0) y = y << py::int_(-d);
    return x < y ? -1 : y < x ? 1 : 0;
}

// numbers.Rational, set when the module is imported.
py::object rational_class;

// The record a against another Number or record, a Python or numpy integer
// (its exact value, however large), a Python or numpy float (its exact
// binary value; NaN is unordered, an infinity beyond every record) or another
// rational such as a Fraction. Order::none for anything else, bool included.
Order compare_exact(const zelo_t &a, py::handle b) {
    PyObject *o = b.ptr();
    if (is_number(o)) return order_of(compare_records(a, b.cast<Number &>().r));
    if (PyBool_Check(o)) return Order::none;
    if (PyLong_Check(o) || PyArray_IsScalar(o, Integer)) {
        py::object n = py::reinterpret_steal<py::object>(PyNumber_Index(o));
        if (!n) throw py::error_already_set();
        return order_of(compare_record_ratio(a, n, py::int_(1)));
    }
    if (PyFloat_Check(o) || PyArray_IsScalar(o, Floating)) {
        const double d = PyFloat_AsDouble(o);
        if (d == -1.0 && PyErr_Occurred()) throw py::error_already_set();
        if (std::isnan(d)) return Order::unordered;
        py::tuple ratio; // numerator and a power-of-two denominator, exactly
        try {
            ratio = b.attr("as_integer_ratio")();
        } catch (py::error_already_set &e) {
            if (!e.matches(PyExc_OverflowError)) throw;
            return d > 0 ? Order::less : Order::greater; // an infinity
        }
        return order_of(compare_record_ratio(a, ratio[0], ratio[1]));
    }
    const int rational = PyObject_IsInstance(o, rational_class.ptr());
    if (rational < 0) throw py::error_already_set();
    if (rational) return order_of(compare_record_ratio(a, b.attr("numerator"), b.attr("denominator")));
    try { // a record scalar or a 0-d record array
        return order_of(compare_records(a, to_number(b, false).r));
    } catch (const py::type_error &) {
        return Order::none;
    }
}

// The hash of the exact value, which Python's numeric types share (hash(2) ==
// hash(2.0) == hash(Fraction(2))): records of equal values hash equal, and
// like an equal int or float. Below word length 32 the value is a double
// exactly (32 mantissa bits, exponents -31 ... 0); above, an integer.
py::ssize_t value_hash(const zelo_t &r) {
    if (r.iwl <= 31) return py::hash(py::float_(zelo_tod(r)));
    return py::hash(py::int_(r.mant) << py::int_(r.iwl - 31));
}


// The record a against a double, exactly: below word length 1000 the record's
// value is a double itself; above, it lies beyond every finite double.
Order compare_record_double(const zelo_t &a, double d) {
    if (std::isnan(d)) return Order::unordered;
    if (a.iwl <= 1000 || a.mant == 0) {
        const double x = std::ldexp(static_cast<double>(a.mant), int(a.iwl) - 31);
        return order_of((x > d) - (x < d));
    }
    if (std::isinf(d)) return d > 0 ? Order::less : Order::greater;
    return a.mant > 0 ? Order::greater : Order::less;
}

// Which orders a comparison holds for, as bits.
constexpr unsigned kLess = 1, kEqual = 2, kGreater = 4, kUnordered = 8;

unsigned order_bit(Order o, bool mirrored) {
    switch (o) {
    case Order::less: return mirrored ? kGreater : kLess;
    case Order::equal: return kEqual;
    case Order::greater: return mirrored ? kLess : kGreater;
    case Order::unordered: return kUnordered;
    case Order::none: break;
    }
    return 0;
}

// (zelo, float64) -> bool and (float64, zelo) -> bool: exact comparisons.
template <unsigned Holds, bool Mirrored> npy_intp loop_compare_double(char **p, const npy_intp *s, npy_intp n) {
    const int r = Mirrored ? 1 : 0, d = Mirrored ? 0 : 1;
    for (npy_intp i = 0; i < n; ++i) {
        const Order o = compare_record_double(get<zelo_t>(p[r] + i * s[r]), get<double>(p[d] + i * s[d]));
        put<npy_bool>(p[2] + i * s[2], (order_bit(o, Mirrored) & Holds) != 0);
    }
    return -1;
}

// np.maximum and np.minimum by the library's comparison; of two records it
// calls equal, the first.
zelo_t record_max(zelo_t a, zelo_t b) noexcept { return zelo_lss(a, b) ? b : a; }
zelo_t record_min(zelo_t a, zelo_t b) noexcept { return zelo_lss(b, a) ? b : a; }
zelo_t record_same(zelo_t a) noexcept { return a; }

// numpy's ufuncs beyond the library's list, composed from its functions: the
// functions of zelo.hpp of the same meaning (its <cmath> layer), and a few of
// numpy's own meaning. Each result carries its operands' error sets.
template <zelo::number (*F)(zelo::number) noexcept> zelo_t of_unary(zelo_t x) noexcept { return F(x).record(); }
template <zelo::number (*F)(zelo::number, zelo::number) noexcept> zelo_t of_binary(zelo_t x, zelo_t y) noexcept {
    return F(x, y).record();
}
template <bool (*F)(zelo::number) noexcept> int predicate(zelo_t x) noexcept { return F(x); }

zelo_t square(zelo_t x) noexcept { return zelo_mul(x, x); }
zelo_t reciprocal(zelo_t x) noexcept { return zelo_div(zelo_1, x); }
// -1, 0 or 1 as zelo_init_l makes them (np.sign; zelo.sign is zelo_sign, the sign bit)
zelo_t sign_of(zelo_t x) noexcept {
    zelo_t s{};
    zelo_init_l(&s, (x.mant > 0) - (x.mant < 0));
    zelo_errmergeset(&s, x);
    return s;
}
// np.remainder, Python's %: the sign of y. zelo::fmod's exact x - trunc(x / y) y,
// plus y where the signs differ (zelo_add), as numpy computes it for floats.
zelo_t floor_mod(zelo_t x, zelo_t y) noexcept {
    zelo::number r = zelo::fmod(x, y);
    if (r.mant() != 0 && (r.mant() < 0) != (y.mant < 0)) r = r + zelo::number(y);
    return r.record();
}
zelo_t ldexp_int(zelo_t x, int n) noexcept { return zelo::ldexp(x, n).record(); }
zelo_t ldexp_long(zelo_t x, long n) noexcept {  // far beyond every record either way
    return zelo::ldexp(x, static_cast<int>(std::clamp(n, long(INT32_MIN), long(INT32_MAX)))).record();
}
// numpy's clip: minimum(maximum(x, lo), hi)
zelo_t clip3(zelo_t x, zelo_t lo, zelo_t hi) noexcept { return record_min(record_max(x, lo), hi); }
// logical functions of the mantissa, as the cast to bool reads it
int logical_not(zelo_t a) noexcept { return a.mant == 0; }
int logical_and(zelo_t a, zelo_t b) noexcept { return a.mant != 0 && b.mant != 0; }
int logical_or(zelo_t a, zelo_t b) noexcept { return a.mant != 0 || b.mant != 0; }
int logical_xor(zelo_t a, zelo_t b) noexcept { return (a.mant != 0) != (b.mant != 0); }

// np.frexp: the fraction and the exponent (int32).
npy_intp loop_frexp(char **p, const npy_intp *s, npy_intp n) {
    for (npy_intp i = 0; i < n; ++i) {
        int e = 0;
        put(p[1] + i * s[1], zelo::frexp(get<zelo_t>(p[0] + i * s[0]), &e).record());
        put<int32_t>(p[2] + i * s[2], e);
    }
    return -1;
}

// numpy's ufuncs without a zelo loop refuse zelo operands; where there is a
// better way than float64, the message names it.
const char *no_loop_hint(std::string_view ufunc) {
    if (ufunc == "floor_divide" || ufunc == "divmod")
        return "the quotient np.floor(a / b) divides with zelo_div (truncating), np.remainder(a, b) (a % b) is exact";
    if (ufunc == "float_power") return "it computes in float64 by definition: np.float_power(zelo.to_float(a), ...)";
    return nullptr;
}

// numpy's ufuncs that have a function of the library as their loop, by the
// library's name.
const std::map<std::string_view, const char *> &numpy_names() {
    static const std::map<std::string_view, const char *> names{
        {"add", "add"}, {"sub", "subtract"}, {"mul", "multiply"}, {"div", "divide"},
        {"neg", "negative"}, {"abs", "absolute"}, {"sqrt", "sqrt"}, {"sin", "sin"},
        {"cos", "cos"}, {"tan", "tan"}, {"atan", "arctan"}, {"asin", "arcsin"},
        {"acos", "arccos"}, {"exp", "exp"}, {"log2", "log2"}, {"log", "log"},
        {"log10", "log10"}, {"pow", "power"}, {"sinh", "sinh"}, {"cosh", "cosh"},
        {"tanh", "tanh"}, {"floor", "floor"}, {"ceil", "ceil"}, {"round", "rint"},
        {"modf", "modf"}, {"eq", "equal"}, {"neq", "not_equal"}, {"geq", "greater_equal"},
        {"leq", "less_equal"}, {"gtr", "greater"}, {"lss", "less"}};
    return names;
}

// numpy calls every loop with the Function it was registered with. A
// refused argument (a nonzero status) is a ValueError once the loop is done,
// and so is an error code outside uint16 (that element gets the code's low
// 16 bits). *outside is the first such code.
npy_intp run_narrowed(const Function &f, char **args, const npy_intp *steps, npy_intp n, int64_t *outside) {
    constexpr npy_intp block = 512;
    alignas(8) char buffer[block * 8];
    const int k = f.widened;
    const std::size_t nargs = f.in.size() + f.out.size();
    char *p[8];
    npy_intp s[8];
    std::copy(steps, steps + nargs, s);
    s[k] = f.narrow == Kind::i32 ? 4 : 2;
    npy_intp bad = -1;
    for (npy_intp start = 0; start < n; start += block) {
        const npy_intp m = std::min(block, n - start);
        for (std::size_t j = 0; j < nargs; ++j) p[j] = args[j] + start * steps[j];
        for (npy_intp i = 0; i < m; ++i) {
            const int64_t v = get<int64_t>(p[k] + i * steps[k]);
            if (f.narrow == Kind::i32) {
                put(buffer + 4 * i, static_cast<int32_t>(v));
            } else {
                put(buffer + 2 * i, static_cast<uint16_t>(v));
                if ((v < 0 || v > 0xffff) && bad < 0) {
                    bad = start + i;
                    *outside = v;
                }
            }
        }
        p[k] = buffer;
        const npy_intp b = f.loop(p, s, m);
        if (b >= 0 && bad < 0) bad = start + b;
    }
    return bad;
}

void run_loop(char **args, const npy_intp *dimensions, const npy_intp *steps, void *data) {
    const auto *f = static_cast<const Function *>(data);
    int64_t outside = 0;
    const npy_intp bad = f->widened < 0 ? f->loop(args, steps, dimensions[0])
                                        : run_narrowed(*f, args, steps, dimensions[0], &outside);
    if (bad >= 0) {
        PyGILState_STATE gil = PyGILState_Ensure();
        if (!PyErr_Occurred()) {
            const std::string text = outside != 0
                ? "zelo." + f->name + ": the error code must lie in 0 ... 65535 (uint16), not " + std::to_string(outside)
                : "zelo." + f->name + ": the library refused an argument (status -1)";
            PyErr_SetString(PyExc_ValueError, text.c_str());
        }
        PyGILState_Release(gil);
    }
}

// An operand's bytes over n elements of the given size and step overlap
// another's.
bool spans_overlap(const char *a, npy_intp sa, std::size_t za, const char *b, npy_intp sb, std::size_t zb,
                   npy_intp n) {
    const char *a0 = std::min(a, a + (n - 1) * sa), *a1 = std::max(a, a + (n - 1) * sa) + za;
    const char *b0 = std::min(b, b + (n - 1) * sb), *b1 = std::max(b, b + (n - 1) * sb) + zb;
    return a0 < b1 && b0 < a1;
}

std::size_t element_size(Kind k) {
    switch (k) {
    case Kind::rec: return sizeof(zelo_t);
    case Kind::i64: case Kind::f64: return 8;
    case Kind::i32: return 4;
    case Kind::u16: return 2;
    case Kind::boolean: break;
    }
    return 1;
}

// Every ufunc with zelo loops resolves its types through numpy's resolver
// first; where that drops a record operand to another dtype (zelo converts
// safely to float64, so numpy would compute np.add(records, floats) in
// float64) or finds no loop, the call is refused with a message that says how
// to convert. An explicit signature (dtype=, signature=) is the caller's.
struct Resolver {
    PyUFunc_TypeResolutionFunc *original;
    std::string name;                // as the message names the ufunc
    const Function *own;             // the Function of a ufunc of this module
    bool loops = false;              // has zelo loops
};
std::map<PyUFuncObject *, Resolver> resolvers;

// A function with a vector form: the form itself, and the Function for the
// element order.
struct Vectorized {
    const Function *f;
    zelo_vec::Loop loop;
};

// numpy hands accumulate's loop an output one element behind its input (each
// sum is the next one's operand): where an output overlaps an input other than
// element for element, the elements go one after the other.
void run_vectorized(char **args, const npy_intp *dimensions, const npy_intp *steps, void *data) {
    const auto *v = static_cast<const Vectorized *>(data);
    const std::size_t nin = v->f->in.size(), o = nin;
    const npy_intp n = dimensions[0];
    bool ordered = false;
    for (std::size_t k = 0; k < nin && !ordered; ++k)
        ordered = !(args[k] == args[o] && steps[k] == steps[o]) &&
                  spans_overlap(args[k], steps[k], element_size(v->f->in[k]), args[o], steps[o],
                                element_size(v->f->out[0]), n);
    if (ordered) run_loop(args, dimensions, steps, const_cast<Function *>(v->f));
    else v->loop(args, dimensions, steps, nullptr);
}

void add_loop(PyObject *ufunc, const Function &f) {
    std::vector<int> types;
    for (Kind k : f.in) types.push_back(type_num(k));
    for (Kind k : f.out) types.push_back(type_num(k));
    // the vector form of the library's function where this machine has one
    // (it returns the records the function does), else the scalar loop
    PyUFuncGenericFunction loop = &run_loop;
    void *data = const_cast<Function *>(&f);
    if (f.widened < 0 && f.out.size() == 1 && !f.composed)
        if (zelo_vec::Loop v = zelo_vec::find(("zelo_" + f.name).c_str())) {
            loop = &run_vectorized;
            data = new Vectorized{&f, v};  // lives as long as the process
        }
    if (PyUFunc_RegisterLoopForType(reinterpret_cast<PyUFuncObject *>(ufunc), zelo_type, loop, types.data(),
                                    data) < 0)
        throw py::error_already_set();
    if (auto r = resolvers.find(reinterpret_cast<PyUFuncObject *>(ufunc)); r != resolvers.end()) r->second.loops = true;
}


std::string conversion_hint(PyArray_Descr *d) {
    const std::string t = descr_text(d);
    if (d->kind == 'f' || d->kind == 'c')
        return "zelo records do not mix implicitly with " + t +
               ": convert explicitly with zelo.from_float(x) or x.astype(zelo.dtype, casting=\"unsafe\") "
               "(truncates toward zero, as zelo_init_d), or compute in float64 with zelo.to_float(a)";
    if (d->kind == 'i' || d->kind == 'u')
        return t + " does not convert to zelo records exactly (zelo_init_l is exact up to 2^30): convert "
                   "explicitly with zelo.from_int(x) or x.astype(zelo.dtype) (saturating with OVERFLOW beyond); "
                   "int8, int16, uint8, uint16 and Python ints up to 32767 mix implicitly";
    return "zelo records do not mix with " + t;
}

std::string refusal(const Resolver &r, PyUFuncObject *uf, PyArrayObject **ops) {
    const int nin = uf->nin;
    if (!r.loops) {
        const char *hint = no_loop_hint(std::string_view(r.name).substr(6));  // after "numpy."
        return r.name + " has no loop for zelo records: " + (hint ? std::string(hint) + "; or " : std::string()) +
               "compute in float64 with zelo.to_float(a) (the exact values)";
    }
    if (r.own) {
        std::string want, got;
        for (std::size_t k = 0; k < r.own->in.size(); ++k) want += std::string(k ? ", " : "") + kind_text(r.own->in[k]);
        for (int k = 0; k < nin; ++k) got += std::string(k ? ", " : "") + descr_text(PyArray_DESCR(ops[k]));
        return r.name + " takes " + want + "; got " + got;
    }
    for (int k = 0; k < nin; ++k)
        if (!is_zelo(PyArray_DESCR(ops[k]))) return r.name + ": " + conversion_hint(PyArray_DESCR(ops[k]));
    return r.name + ": no loop for these zelo operands";
}

int resolve_types(PyUFuncObject *uf, NPY_CASTING casting, PyArrayObject **ops, PyObject *type_tup,
                  PyArray_Descr **out) {
    const Resolver &r = resolvers.at(uf);
    const int res = r.original(uf, casting, ops, type_tup, out);
    bool records_in = false;
    for (int k = 0; k < uf->nin; ++k) records_in = records_in || (ops[k] && is_zelo(PyArray_DESCR(ops[k])));
    if (!records_in && !r.own) return res;
    if (res == 0) {
        if (type_tup && type_tup != Py_None) return 0;
        bool kept = true;
        for (int k = 0; k < uf->nin; ++k)
            if (ops[k] && is_zelo(PyArray_DESCR(ops[k])) && !is_zelo(out[k])) kept = false;
        if (kept) return 0;
        for (int k = 0; k < uf->nargs; ++k) Py_CLEAR(out[k]);
    } else {
        if (!PyErr_ExceptionMatches(PyExc_TypeError)) return res;
        PyErr_Clear();
    }
    PyErr_SetString(PyExc_TypeError, refusal(r, uf, ops).c_str());
    return -1;
}

void take_resolver(PyObject *ufunc, std::string name, const Function *own) {
    auto *uf = reinterpret_cast<PyUFuncObject *>(ufunc);
    if (resolvers.count(uf) || !uf->type_resolver) return;
    resolvers[uf] = Resolver{uf->type_resolver, std::move(name), own};
    uf->type_resolver = &resolve_types;
}

// The descriptor of zelo.dtype: records of 8 bytes, the elements Numbers.
PyArray_ArrFuncs record_funcs;
PyArray_Descr record_descr_storage;

void register_dtype(PyTypeObject *scalar) {
    PyArray_InitArrFuncs(&record_funcs);
    record_funcs.getitem = &item_get;
    record_funcs.setitem = &item_set;
    record_funcs.copyswap = &item_copyswap;
    record_funcs.copyswapn = &item_copyswapn;
    record_funcs.nonzero = &item_nonzero;
    record_funcs.compare = &item_compare;

    PyArray_Descr *d = &record_descr_storage;
    Py_SET_TYPE(d, &PyArrayDescr_Type);
    Py_SET_REFCNT(d, 1);
    Py_INCREF(scalar);
    d->typeobj = scalar;
    d->kind = 'V';
    d->type = 'z';
    d->byteorder = '=';
    // Scalars through getitem and setitem (a Number is no numpy scalar); no
    // Python API otherwise, so loops and casts run without the GIL.
    d->flags = NPY_USE_GETITEM | NPY_USE_SETITEM;
    d->elsize = sizeof(zelo_t);
    d->alignment = alignof(zelo_t);
    d->f = &record_funcs;
    d->hash = -1;
    zelo_type = PyArray_RegisterDataType(d);
    if (zelo_type < 0) throw py::error_already_set();
    rec_descr = d;

    std::vector<std::pair<int, int>> casts;
    auto cast = [&casts](int from, int to, PyArray_VectorUnaryFunc *fn, bool safe) {
        PyArray_Descr *src = from == zelo_type ? rec_descr : PyArray_DescrFromType(from);
        if (PyArray_RegisterCastFunc(src, to, fn) < 0 ||
            (safe && PyArray_RegisterCanCast(src, to, NPY_NOSCALAR) < 0))
            throw py::error_already_set();
        casts.emplace_back(from, to);
    };
    // exact: the integers of at most 16 bits
    cast(NPY_BYTE, zelo_type, &cast_int<signed char>, true);
    cast(NPY_SHORT, zelo_type, &cast_int<short>, true);
    cast(NPY_UBYTE, zelo_type, &cast_int<unsigned char>, true);
    cast(NPY_USHORT, zelo_type, &cast_int<unsigned short>, true);
    cast(NPY_INT, zelo_type, &cast_int<int>, false);
    cast(NPY_LONG, zelo_type, &cast_int<long>, false);
    cast(NPY_LONGLONG, zelo_type, &cast_int<long long>, false);
    cast(NPY_UINT, zelo_type, &cast_int<unsigned int>, false);
    cast(NPY_ULONG, zelo_type, &cast_int<unsigned long>, false);
    cast(NPY_ULONGLONG, zelo_type, &cast_int<unsigned long long>, false);
    cast(NPY_FLOAT, zelo_type, &cast_real<float>, false);
    cast(NPY_DOUBLE, zelo_type, &cast_real<double>, false);
    cast(zelo_type, NPY_DOUBLE, &cast_from<double, &zelo_tod>, true);
    cast(zelo_type, NPY_LONG, &cast_from<long, &zelo_tol>, false);
    cast(zelo_type, NPY_INT, &cast_from<int, &zelo_toi>, false);
    cast(zelo_type, NPY_BOOL, &cast_from<npy_bool, &nonzero_of>, false);

    // numpy fixes a cast's safety when it first looks the cast up, and ranks
    // the void kind above every number: a cast it was not told is safe would
    // be same_kind. Looked up under a kind outside its ranking, the casts not
    // registered as safe are unsafe; then the kind is void again (Dask and
    // numpy pickle a void dtype itself, which restores it).
    d->kind = 'z';
    for (auto [from, to] : casts) {
        PyArray_Descr *src = from == zelo_type ? rec_descr : PyArray_DescrFromType(from);
        PyArray_Descr *dst = to == zelo_type ? rec_descr : PyArray_DescrFromType(to);
        PyArray_CanCastTypeTo(src, dst, NPY_SAFE_CASTING);
    }
    d->kind = 'V';
    // The fields of the record, as in zelo.record_dtype: a["mant"] is a view.
    // (Set after the casts' lookup, which would take the dtype for a
    // structured one and no cast to a number for safe.)
    Py_INCREF(record_layout->names);
    Py_INCREF(record_layout->fields);
    d->names = record_layout->names;
    d->fields = record_layout->fields;
}

std::string repr(const Number &n) {
    std::string s = zelo::to_short_string(zelo::number(n.r));
    char rec[64];
    std::snprintf(rec, sizeof rec, " {0x%08x, %u", static_cast<unsigned>(static_cast<uint32_t>(n.r.mant)),
                  static_cast<unsigned>(n.r.iwl));
    s = "Number(" + s + rec;
    if (n.r.err) s += ", " + zelo::error_names(n.r.err);
    return s + "})";
}

// One element as an array prints it: the value, its error set in
// parentheses; with the record, as Number's repr shows it.
std::string element_text(const Number &n, bool record) {
    if (record) {
        std::string s = repr(n);
        return s.substr(7, s.size() - 8);
    }
    std::string s = zelo::to_short_string(zelo::number(n.r));
    if (n.r.err) s += " (" + zelo::error_names(n.r.err) + ")";
    return s;
}

long long int_arg(py::handle x, const char *what, long long lo, long long hi, const char *type) {
    if (PyBool_Check(x.ptr()) || !PyIndex_Check(x.ptr()))
        throw py::type_error(std::string("zelo.Number.from_raw: ") + what + " must be an integer, not " +
                             dtype_text(x.ptr()));
    py::object i = py::reinterpret_steal<py::object>(PyNumber_Index(x.ptr()));
    if (!i) throw py::error_already_set();
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(i.ptr(), &overflow);
    if (overflow || v < lo || v > hi)
        throw py::value_error(std::string("zelo.Number.from_raw: ") + what + " must lie in " + std::to_string(lo) +
                              " ... " + std::to_string(hi) + " (" + type + "), not " + std::string(py::str(i)));
    return v;
}

}  // namespace

PYBIND11_MODULE(_zelo, m) {
    if (_import_array() < 0 || _import_umath() < 0) throw py::error_already_set();
    m.doc() = "zelo fixed-point arithmetic: the dtype of zelo records and its ufuncs (see the package zelo).";

    py::object np = py::module_::import("numpy");
    rational_class = py::module_::import("numbers").attr("Rational");
    py::list fields;
    fields.append(py::make_tuple("mant", np.attr("int32")));
    fields.append(py::make_tuple("iwl", np.attr("uint16")));
    fields.append(py::make_tuple("err", np.attr("uint16")));
    py::object layout = np.attr("dtype")(fields);
    record_layout = reinterpret_cast<PyArray_Descr *>(layout.inc_ref().ptr());
    m.attr("record_dtype") = layout;

    m.attr("OVERFLOW") = ZELO_ERR_OVERFLOW;
    m.attr("UNDERFLOW") = ZELO_ERR_UNDERFLOW;
    m.attr("DOMAIN") = ZELO_ERR_DOMAIN;

    using Binary = zelo_t (*)(zelo_t, zelo_t) noexcept;
    // With an array on the other side, an operator is numpy's ufunc.
    auto binary = [&np](Binary fn, const char *ufunc, bool reflected) {
        py::object array_fn = np.attr(ufunc);
        return [fn, array_fn, reflected](const Number &a, py::object b) -> py::object {
            if (PyArray_Check(b.ptr()))
                return reflected ? array_fn(b, a) : array_fn(a, b);
            Number other{};
            try {
                other = to_number(b, false);
            } catch (const py::type_error &) {
                return py::reinterpret_borrow<py::object>(Py_NotImplemented);
            }
            return py::cast(Number{reflected ? fn(other.r, a.r) : fn(a.r, other.r)});
        };
    };
    // A comparison holds for the orders it names; NaN gives only !=.
    auto compare = [](std::initializer_list<Order> holds) {
        return [holds = std::vector<Order>(holds)](const Number &a, py::object b) -> py::object {
            const Order o = compare_exact(a.r, b);
            if (o == Order::none) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
            return py::bool_(std::find(holds.begin(), holds.end(), o) != holds.end());
        };
    };

    py::class_<Number> number(m, "Number",
        "One zelo record {mant, iwl, err}, the element of zelo.dtype. Number() is the zero {0, 0, 0}\n"
        "(zelo.zero); Number(x) reads an int (exact up to 2^30, saturating beyond), a float (truncated\n"
        "toward zero, as zelo_init_d), decimal text, a record or another Number. + - * / call the\n"
        "library (** zelo_pow); ints convert implicitly, floats do not. == != < <= > >= compare exact values with\n"
        "Numbers, ints, floats and Fractions (error sets aside; NaN only !=), and hash() agrees with ==.");
    number.def(py::init([]() { return Number{zelo_t{0, 0, 0}}; }))
        .def(py::init([](py::object x) { return to_number(x, true); }), py::arg("x"))
        .def_static("from_raw", [](py::object mant, py::object iwl, py::object err) {
            Number n{};
            n.r.mant = static_cast<int32_t>(static_cast<uint32_t>(
                int_arg(mant, "mant", INT32_MIN, UINT32_MAX, "an int32 or its 32-bit pattern")));
            n.r.iwl = static_cast<uint16_t>(int_arg(iwl, "iwl", 0, 0xffff, "uint16"));
            n.r.err = static_cast<uint16_t>(int_arg(err, "err", 0, 0xffff, "uint16"));
            return n;
        }, py::arg("mant"), py::arg("iwl"), py::arg("err") = 0, "The record {mant, iwl, err} bit for bit.")
        .def_property_readonly("mant", [](const Number &n) { return n.r.mant; })
        .def_property_readonly("iwl", [](const Number &n) { return n.r.iwl; })
        .def_property_readonly("err", [](const Number &n) { return n.r.err; })
        .def_property_readonly("record", [](const Number &n) {
            py::object a = record_array(n.r, record_layout);
            return py::reinterpret_steal<py::object>(PyArray_ToScalar(PyArray_DATA(reinterpret_cast<PyArrayObject *>(a.ptr())),
                                                                      reinterpret_cast<PyArrayObject *>(a.ptr())));
        }, "The record as a numpy scalar of zelo.record_dtype.")
        .def("__array__", [](const Number &n, py::object dtype) {
            py::object a = record_array(n.r);
            if (dtype.is_none()) return a;
            return a.attr("astype")(dtype);
        }, py::arg("dtype") = py::none(), "A 0-d zelo array: numpy's functions take a Number as one.")
        .def("tobytes", [](const Number &n) {
            return py::bytes(reinterpret_cast<const char *>(&n.r), sizeof n.r);
        }, "The record's 8 bytes, as the array's element holds them.")
        .def("__float__", [](const Number &n) { return zelo_tod(n.r); })
        .def("__str__", [](const Number &n) { return zelo::to_short_string(zelo::number(n.r)); })
        .def("__repr__", &repr)
        .def("__hash__", [](const Number &n) { return value_hash(n.r); })
        .def("__bool__", [](const Number &n) { return n.r.mant != 0; })
        .def("__neg__", [](const Number &n) { return Number{zelo_neg(n.r)}; })
        .def("__pos__", [](const Number &n) { return n; })
        .def("__abs__", [](const Number &n) { return Number{zelo_abs(n.r)}; })
        .def("__add__", binary(&zelo_add, "add", false)).def("__radd__", binary(&zelo_add, "add", true))
        .def("__sub__", binary(&zelo_sub, "subtract", false)).def("__rsub__", binary(&zelo_sub, "subtract", true))
        .def("__mul__", binary(&zelo_mul, "multiply", false)).def("__rmul__", binary(&zelo_mul, "multiply", true))
        .def("__truediv__", binary(&zelo_div, "divide", false)).def("__rtruediv__", binary(&zelo_div, "divide", true))
        .def("__pow__", binary(&zelo_pow, "power", false)).def("__rpow__", binary(&zelo_pow, "power", true))
        .def("__eq__", compare({Order::equal}))
        .def("__ne__", compare({Order::less, Order::greater, Order::unordered}))
        .def("__lt__", compare({Order::less})).def("__le__", compare({Order::less, Order::equal}))
        .def("__gt__", compare({Order::greater})).def("__ge__", compare({Order::greater, Order::equal}))
        .def(py::pickle([](const Number &n) { return py::make_tuple(n.r.mant, n.r.iwl, n.r.err); },
                        [](py::tuple t) {
                            return Number{zelo_t{t[0].cast<int32_t>(), t[1].cast<uint16_t>(), t[2].cast<uint16_t>()}};
                        }));
    number_class = number;
    register_dtype(reinterpret_cast<PyTypeObject *>(number.ptr()));
    py::object dt = py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject *>(rec_descr));
    // np.dtype(Number), which unpickling a zelo dtype calls, finds the dtype here
    number.attr("dtype") = dt;
    m.attr("dtype") = dt;
    m.attr("isa") = zelo_vec::isa();
    m.def("element_text", &element_text, py::arg("x"), py::arg("record") = false,
          "One element as a zelo array prints it.");

    // Every function of the list: a loop of numpy's ufunc of the same meaning,
    // a ufunc of this module, or (constructors) a broadcasting function.
    py::dict shapes, ufunc_names;
    auto *functions = new std::vector<Function>(all_functions());  // lives as long as the process
    for (const Function &f : *functions) {
        shapes[f.name.c_str()] = f.shape;
        const bool records_in = std::find(f.in.begin(), f.in.end(), Kind::rec) != f.in.end();
        if (!records_in) {
            m.def(f.name.c_str(), [&f](py::args args, py::kwargs kwargs) { return call(f, args, kwargs); },
                  signature(f).c_str());
            continue;
        }
        auto mapped = numpy_names().find(f.name);
        py::object ufunc;
        if (mapped != numpy_names().end()) {
            ufunc = np.attr(mapped->second);
            take_resolver(ufunc.ptr(), std::string("numpy.") + mapped->second, nullptr);
            ufunc_names[f.name.c_str()] = mapped->second;
        } else {
            auto *name = new std::string(f.name), *doc = new std::string(signature(f));
            ufunc = py::reinterpret_steal<py::object>(PyUFunc_FromFuncAndData(
                nullptr, nullptr, nullptr, 0, int(f.in.size()), int(f.out.size()), PyUFunc_None, name->c_str(),
                doc->c_str(), 0));
            if (!ufunc) throw py::error_already_set();
            take_resolver(ufunc.ptr(), "zelo." + f.name, &f);
        }
        add_loop(ufunc.ptr(), f);
        m.attr(f.name.c_str()) = ufunc;
    }
    // Integer operands (shift counts, error codes) of any integer dtype: a
    // second loop takes int64, which every other integer casts to safely.
    auto *widened = new std::vector<Function>();
    for (const Function &f : *functions) {
        if (!PyObject_TypeCheck(m.attr(f.name.c_str()).ptr(), &PyUFunc_Type)) continue;
        for (std::size_t k = 0; k < f.in.size(); ++k)
            if (f.in[k] == Kind::i32 || f.in[k] == Kind::u16) {
                Function w = f;
                w.narrow = f.in[k];
                w.in[k] = Kind::i64;
                w.widened = int(k);
                widened->push_back(std::move(w));
            }
    }
    for (const Function &f : *widened) add_loop(m.attr(f.name.c_str()).ptr(), f);
    m.attr("shapes") = shapes;
    m.attr("numpy_ufuncs") = ufunc_names;
    for (const Function &f : *new std::vector<Function>(package_constructors(*functions)))
        m.def(f.name.c_str(), [&f](py::args args, py::kwargs kwargs) { return call(f, args, kwargs); },
              f.name == "from_raw"   ? "from_raw(mant, iwl, err, out=None)\n\nThe records {mant, iwl, err} bit for bit."
              : f.name == "from_int" ? "from_int(x, out=None)\n\nzelo_init_l elementwise; beyond int64 saturating too."
                                     : "from_float(x, out=None)\n\nzelo_init_d elementwise.");

    // Loops on numpy's ufuncs beyond the library's list: maximum and minimum,
    // positive, and comparisons of records with float64, which are exact.
    auto *extra = new std::vector<Function>();
    auto loop_on = [&](Function f) { extra->push_back(std::move(f)); };
    const Kind R = Kind::rec, B = Kind::boolean, D = Kind::f64;
    loop_on({"maximum", "R_RR", {R, R}, {R}, &Pure<zelo_t, zelo_t, zelo_t>::loop<&record_max>, false});
    loop_on({"minimum", "R_RR", {R, R}, {R}, &Pure<zelo_t, zelo_t, zelo_t>::loop<&record_min>, false});
    loop_on({"positive", "R_R", {R}, {R}, &Pure<zelo_t, zelo_t>::loop<&record_same>, false});
    loop_on({"conjugate", "R_R", {R}, {R}, &Pure<zelo_t, zelo_t>::loop<&record_same>, false});
    using R_R = Pure<zelo_t, zelo_t>;
    using R_RR = Pure<zelo_t, zelo_t, zelo_t>;
    using B_R = Pure<int, zelo_t>;
    using B_RR = Pure<int, zelo_t, zelo_t>;
    const Kind I32 = Kind::i32, I64 = Kind::i64;
    loop_on({"square", "R_R", {R}, {R}, &R_R::loop<&square>, false});
    loop_on({"reciprocal", "R_R", {R}, {R}, &R_R::loop<&reciprocal>, false});
    loop_on({"sign", "R_R", {R}, {R}, &R_R::loop<&sign_of>, false});
    loop_on({"fabs", "R_R", {R}, {R}, &R_R::loop<&of_unary<&zelo::fabs>>, false});
    loop_on({"trunc", "R_R", {R}, {R}, &R_R::loop<&of_unary<&zelo::trunc>>, false});
    loop_on({"exp2", "R_R", {R}, {R}, &R_R::loop<&of_unary<&zelo::exp2>>, false});
    loop_on({"cbrt", "R_R", {R}, {R}, &R_R::loop<&of_unary<&zelo::cbrt>>, false});
    loop_on({"fmod", "R_RR", {R, R}, {R}, &R_RR::loop<&of_binary<&zelo::fmod>>, false});
    loop_on({"remainder", "R_RR", {R, R}, {R}, &R_RR::loop<&floor_mod>, false});
    loop_on({"arctan2", "R_RR", {R, R}, {R}, &R_RR::loop<&of_binary<&zelo::atan2>>, false});
    loop_on({"hypot", "R_RR", {R, R}, {R}, &R_RR::loop<&of_binary<&zelo::hypot>>, false});
    loop_on({"fmax", "R_RR", {R, R}, {R}, &R_RR::loop<&of_binary<&zelo::fmax>>, false});
    loop_on({"fmin", "R_RR", {R, R}, {R}, &R_RR::loop<&of_binary<&zelo::fmin>>, false});
    loop_on({"copysign", "R_RR", {R, R}, {R}, &R_RR::loop<&of_binary<&zelo::copysign>>, false});
    loop_on({"nextafter", "R_RR", {R, R}, {R}, &R_RR::loop<&of_binary<&zelo::nextafter>>, false});
    loop_on({"ldexp", "R_RI", {R, I32}, {R}, &Pure<zelo_t, zelo_t, int>::loop<&ldexp_int>, false});
    loop_on({"ldexp", "R_RL", {R, I64}, {R}, &Pure<zelo_t, zelo_t, long>::loop<&ldexp_long>, false});
    loop_on({"frexp", "R_R", {R}, {R, I32}, &loop_frexp, false});
    loop_on({"clip", "R_RRR", {R, R, R}, {R}, &Pure<zelo_t, zelo_t, zelo_t, zelo_t>::loop<&clip3>, false});
    loop_on({"isnan", "I_R", {R}, {B}, &B_R::loop<&predicate<&zelo::isnan>, bool>, false});
    loop_on({"isinf", "I_R", {R}, {B}, &B_R::loop<&predicate<&zelo::isinf>, bool>, false});
    loop_on({"isfinite", "I_R", {R}, {B}, &B_R::loop<&predicate<&zelo::isfinite>, bool>, false});
    loop_on({"signbit", "I_R", {R}, {B}, &B_R::loop<&zelo_sign, bool>, false});
    loop_on({"logical_not", "I_R", {R}, {B}, &B_R::loop<&logical_not, bool>, false});
    loop_on({"logical_and", "I_RR", {R, R}, {B}, &B_RR::loop<&logical_and, bool>, false});
    loop_on({"logical_or", "I_RR", {R, R}, {B}, &B_RR::loop<&logical_or, bool>, false});
    loop_on({"logical_xor", "I_RR", {R, R}, {B}, &B_RR::loop<&logical_xor, bool>, false});
    struct Cmp { const char *ufunc; Loop right, left; };
    const Cmp comparisons[] = {
        {"equal", &loop_compare_double<kEqual, false>, &loop_compare_double<kEqual, true>},
        {"not_equal", &loop_compare_double<kLess | kGreater | kUnordered, false>,
         &loop_compare_double<kLess | kGreater | kUnordered, true>},
        {"less", &loop_compare_double<kLess, false>, &loop_compare_double<kLess, true>},
        {"less_equal", &loop_compare_double<kLess | kEqual, false>, &loop_compare_double<kLess | kEqual, true>},
        {"greater", &loop_compare_double<kGreater, false>, &loop_compare_double<kGreater, true>},
        {"greater_equal", &loop_compare_double<kGreater | kEqual, false>,
         &loop_compare_double<kGreater | kEqual, true>},
    };
    for (const Cmp &c : comparisons) {
        loop_on({c.ufunc, "I_RD", {R, D}, {B}, c.right, false});
        loop_on({c.ufunc, "I_DR", {D, R}, {B}, c.left, false});
    }
    for (Function &f : *extra) f.composed = true;
    py::object umath = np.attr("core").attr("umath");  // clip is there only
    for (const Function &f : *extra) {
        py::object ufunc = umath.attr(f.name.c_str());
        take_resolver(ufunc.ptr(), "numpy." + f.name, nullptr);
        add_loop(ufunc.ptr(), f);
    }
    // Every other ufunc of numpy refuses records rather than computing in
    // float64 (records cast to float64 safely, which numpy would do silently).
    for (py::handle name : py::list(umath.attr("__dir__")())) {
        py::object ufunc = umath.attr(name);
        if (PyObject_TypeCheck(ufunc.ptr(), &PyUFunc_Type))
            take_resolver(ufunc.ptr(), "numpy." + name.cast<std::string>(), nullptr);
    }

    py::dict constants;
#define ZPY_CONSTANT(name) constants[#name] = Number{zelo_##name};
    ZELO_CONSTANTS(ZPY_CONSTANT)
#undef ZPY_CONSTANT
    m.attr("constants") = constants;
}
