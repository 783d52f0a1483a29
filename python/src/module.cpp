// zelo._zelo: every function of zelo_functions.h as an elementwise, broadcasting
// function over numpy arrays of zelo records, and the scalar type Number.
// The loops run under numpy's iterator with the GIL released; one loop per
// shape of the interface list, so a new function needs no code here.
#include <pybind11/pybind11.h>

#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>

#include <zelo.h>
#include <zelo.hpp>
#include <zelo_text.hpp>
#include <zelo_functions.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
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

// zelo.dtype, set once when the module is imported.
PyArray_Descr *rec_descr = nullptr;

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
    return fns;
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
    return NPY_VOID;
}

// A new reference to the descriptor of a kind.
PyArray_Descr *descr_of(Kind k) {
    if (k == Kind::rec) {
        Py_INCREF(rec_descr);
        return rec_descr;
    }
    return PyArray_DescrFromType(type_num(k));
}

// The exact record dtype: the fields mant, iwl, err of zelo.dtype, native order
// and the same offsets. Anything else is refused, never cast.
bool is_record_dtype(PyArray_Descr *d) {
    if (d->type_num != NPY_VOID || d->elsize != 8 || !d->names) return false;
    if (!PyArray_EquivTypes(d, rec_descr)) return false;
    return PyObject_RichCompareBool(d->names, rec_descr->names, Py_EQ) == 1;
}

std::string dtype_text(PyObject *obj) {
    py::handle h(obj);
    if (PyArray_Check(obj) || PyArray_IsScalar(obj, Generic)) return py::str(h.attr("dtype")).cast<std::string>();
    return py::str(reinterpret_cast<PyObject *>(Py_TYPE(obj))).cast<std::string>();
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

// A 0-d record array holding r.
py::object record_array(const zelo_t &r) {
    Py_INCREF(rec_descr);
    PyObject *a = PyArray_NewFromDescr(&PyArray_Type, rec_descr, 0, nullptr, nullptr, nullptr, 0, nullptr);
    if (!a) throw py::error_already_set();
    std::memcpy(PyArray_DATA(reinterpret_cast<PyArrayObject *>(a)), &r, sizeof r);
    return py::reinterpret_steal<py::object>(a);
}

// An input operand as an array of its kind. Records must already have the
// record dtype; numbers are converted from any integer (or, for float64, real)
// array or scalar that numpy casts to the target within the same kind.
py::object as_operand(const Function &f, std::size_t k, PyObject *obj) {
    Kind kind = f.in[k];
    auto refuse = [&]() -> py::object {
        throw py::type_error("zelo." + f.name + ": argument " + std::to_string(k + 1) + " must be " +
                             kind_text(kind) + ", not " + dtype_text(obj));
    };
    if (kind == Kind::rec) {
        if (is_number(obj)) return record_array(py::handle(obj).cast<Number &>().r);
        if (PyArray_Check(obj)) {
            if (!is_record_dtype(PyArray_DESCR(reinterpret_cast<PyArrayObject *>(obj)))) return refuse();
            return py::reinterpret_borrow<py::object>(obj);
        }
        if (PyArray_IsScalar(obj, Void)) {
            PyObject *a = PyArray_FromScalar(obj, nullptr);
            if (!a) throw py::error_already_set();
            auto arr = py::reinterpret_steal<py::object>(a);
            if (!is_record_dtype(PyArray_DESCR(reinterpret_cast<PyArrayObject *>(a)))) return refuse();
            return arr;
        }
        return refuse();
    }
    if (PyBool_Check(obj) || is_number(obj)) return refuse();
    PyObject *a = PyArray_FROM_O(obj);
    if (!a) throw py::error_already_set();
    auto arr = py::reinterpret_steal<py::object>(a);
    PyArrayObject *pa = reinterpret_cast<PyArrayObject *>(a);
    char c = PyArray_DESCR(pa)->kind;
    bool ok = c == 'i' || c == 'u' || (kind == Kind::f64 && c == 'f');
    if (!ok) return refuse();
    if (PyArray_TYPE(pa) == type_num(kind) && PyArray_ISNBO(PyArray_DESCR(pa)->byteorder)) return arr;
    PyObject *cast = PyArray_CastToType(pa, descr_of(kind), 0);
    if (!cast) throw py::error_already_set();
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

// zelo.<name>(*args, out=None): broadcasts the inputs against each other (and
// against out), calls the library once per element, returns the outputs (a
// tuple when there are several). Without an array among the inputs and
// without out, the results are scalars: Number, bool, int or float.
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
    std::vector<py::object> outs(nout, py::none());
    if (!out_arg.is_none()) {
        if (PyTuple_Check(out_arg.ptr())) {
            py::tuple t = out_arg;
            if (t.size() != nout)
                throw py::value_error("zelo." + f.name + ": out must hold " + std::to_string(nout) + " arrays");
            for (std::size_t k = 0; k < nout; ++k) outs[k] = t[k];
        } else if (nout == 1) {
            outs[0] = out_arg;
        } else {
            throw py::type_error("zelo." + f.name + ": out must be a tuple of " + std::to_string(nout) +
                                 " arrays");
        }
    }

    std::vector<py::object> ops;
    bool any_array = false;
    for (std::size_t k = 0; k < nin; ++k) {
        PyObject *obj = args[k].ptr();
        any_array = any_array || PyArray_Check(obj);
        ops.push_back(as_operand(f, k, obj));
    }
    bool scalar = !any_array && out_arg.is_none();
    for (std::size_t k = 0; k < nout; ++k) {
        if (outs[k].is_none()) continue;
        PyObject *o = outs[k].ptr();
        PyArrayObject *pa = reinterpret_cast<PyArrayObject *>(o);
        bool ok = PyArray_Check(o) &&
                  (f.out[k] == Kind::rec ? is_record_dtype(PyArray_DESCR(pa))
                                         : PyArray_TYPE(pa) == type_num(f.out[k]) &&
                                               PyArray_ISNBO(PyArray_DESCR(pa)->byteorder));
        if (!ok)
            throw py::type_error("zelo." + f.name + ": out must be an array of " + kind_text(f.out[k]) +
                                 ", not " + dtype_text(o));
        ops.push_back(outs[k]);
    }

    const std::size_t nop = nin + nout;
    std::vector<PyArrayObject *> op(nop, nullptr);
    std::vector<npy_uint32> op_flags(nop);
    std::vector<PyArray_Descr *> op_dtypes(nop, nullptr);
    for (std::size_t k = 0; k < nin; ++k) {
        op[k] = reinterpret_cast<PyArrayObject *>(ops[k].ptr());
        op_flags[k] = NPY_ITER_READONLY;
    }
    for (std::size_t k = 0; k < nout; ++k) {
        std::size_t j = nin + k;
        op[j] = outs[k].is_none() ? nullptr : reinterpret_cast<PyArrayObject *>(outs[k].ptr());
        // plain arrays: a subclass such as a masked array would claim masks it ignores
        op_flags[j] = NPY_ITER_WRITEONLY | NPY_ITER_ALLOCATE | NPY_ITER_NO_BROADCAST | NPY_ITER_NO_SUBTYPE;
        op_dtypes[j] = descr_of(f.out[k]);
    }
    NpyIter *it = NpyIter_MultiNew(int(nop), op.data(),
                                   NPY_ITER_EXTERNAL_LOOP | NPY_ITER_ZEROSIZE_OK | NPY_ITER_COPY_IF_OVERLAP,
                                   NPY_KEEPORDER, NPY_NO_CASTING, op_flags.data(), op_dtypes.data());
    for (auto *d : op_dtypes) Py_XDECREF(d);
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
    std::vector<py::object> results;
    PyArrayObject **arrays = NpyIter_GetOperandArray(it);
    for (std::size_t k = 0; k < nout; ++k)
        results.push_back(py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject *>(arrays[nin + k])));
    if (NpyIter_Deallocate(it) != NPY_SUCCEED) throw py::error_already_set();
    if (bad >= 0)
        throw py::value_error("zelo." + f.name + ": the library refused an argument (status -1)");

    for (std::size_t k = 0; k < nout; ++k) {
        if (!outs[k].is_none()) results[k] = outs[k];
        else if (scalar) results[k] = scalar_of(f.out[k], PyArray_BYTES(reinterpret_cast<PyArrayObject *>(results[k].ptr())));
    }
    if (nout == 1) return results[0];
    py::tuple t(nout);
    for (std::size_t k = 0; k < nout; ++k) t[k] = results[k];
    return t;
}

std::string signature(const Function &f) {
    static const char *names[] = {"a", "b", "c", "d"};
    std::string s = f.name + "(";
    for (std::size_t k = 0; k < f.in.size(); ++k) s += std::string(names[k]) + ", ";
    s += "out=None)\n\nzelo_" + f.name + " elementwise (shape " + f.shape + "): inputs ";
    for (std::size_t k = 0; k < f.in.size(); ++k) s += std::string(k ? ", " : "") + kind_text(f.in[k]);
    if (f.in.empty()) s += "none";
    s += "; results ";
    for (std::size_t k = 0; k < f.out.size(); ++k) s += std::string(k ? ", " : "") + kind_text(f.out[k]);
    return s + ".";
}

// Number from a Python value: Number, record scalar, int (zelo_init_l; beyond
// the long range saturates as the C++ layer does), float (zelo_init_d) or the
// decimal text zelo::parse reads.
Number to_number(py::handle x, bool allow_float) {
    PyObject *o = x.ptr();
    if (is_number(o)) return x.cast<Number &>();
    if (PyBool_Check(o)) throw py::type_error("zelo.Number: a bool is not a number");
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
        if (is_record_dtype(PyArray_DESCR(reinterpret_cast<PyArrayObject *>(a.ptr())))) {
            n.r = get<zelo_t>(PyArray_BYTES(reinterpret_cast<PyArrayObject *>(a.ptr())));
            return n;
        }
    }
    throw py::type_error("zelo.Number: cannot make a number of " + dtype_text(o));
}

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

std::string repr(const Number &n) {
    std::string s = zelo::to_short_string(zelo::number(n.r));
    char rec[64];
    std::snprintf(rec, sizeof rec, " {0x%08x, %u", static_cast<unsigned>(static_cast<uint32_t>(n.r.mant)),
                  static_cast<unsigned>(n.r.iwl));
    s = "Number(" + s + rec;
    if (n.r.err) s += ", " + zelo::error_names(n.r.err);
    return s + "})";
}

}  // namespace

PYBIND11_MODULE(_zelo, m) {
    if (_import_array() < 0) throw py::error_already_set();
    m.doc() = "zelo fixed-point arithmetic on numpy arrays of records (see the package zelo).";

    py::object np = py::module_::import("numpy");
    rational_class = py::module_::import("numbers").attr("Rational");
    py::list fields;
    fields.append(py::make_tuple("mant", np.attr("int32")));
    fields.append(py::make_tuple("iwl", np.attr("uint16")));
    fields.append(py::make_tuple("err", np.attr("uint16")));
    py::object dt = np.attr("dtype")(fields);
    rec_descr = reinterpret_cast<PyArray_Descr *>(dt.inc_ref().ptr());
    m.attr("dtype") = dt;

    m.attr("OVERFLOW") = ZELO_ERR_OVERFLOW;
    m.attr("UNDERFLOW") = ZELO_ERR_UNDERFLOW;
    m.attr("DOMAIN") = ZELO_ERR_DOMAIN;

    py::dict shapes;
    for (const Function &f : all_functions()) {
        auto *fn = new Function(f);  // lives as long as the module
        m.def(f.name.c_str(), [fn](py::args args, py::kwargs kwargs) { return call(*fn, args, kwargs); },
              signature(f).c_str());
        shapes[f.name.c_str()] = f.shape;
    }
    m.attr("shapes") = shapes;

    using Binary = zelo_t (*)(zelo_t, zelo_t) noexcept;
    // With a record array on the other side, an operator is the array function.
    auto binary = [&m](Binary fn, const char *name, bool reflected) {
        py::object array_fn = m.attr(name);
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
        "One zelo record {mant, iwl, err}. Number() is the zero {0, 0, 0} (zelo.zero); Number(x) reads\n"
        "an int (exact up to 2^30, saturating beyond), a float (truncated toward zero, as zelo_init_d),\n"
        "decimal text, a record or another Number. + - * / call the library; ints convert implicitly,\n"
        "floats do not. == != < <= > >= compare exact values with Numbers, ints, floats and Fractions\n"
        "(error sets aside; NaN only !=), and hash() agrees with ==.");
    number.def(py::init([]() { return Number{zelo_t{0, 0, 0}}; }))
        .def(py::init([](py::object x) { return to_number(x, true); }), py::arg("x"))
        .def_static("from_raw", [](long long mant, unsigned iwl, unsigned err) {
            if (mant < INT32_MIN || mant > UINT32_MAX || iwl > 0xffff || err > 0xffff)
                throw py::value_error("zelo.Number.from_raw: mant must fit 32 bits, iwl and err 16 bits");
            Number n{};
            n.r.mant = static_cast<int32_t>(static_cast<uint32_t>(mant));
            n.r.iwl = static_cast<uint16_t>(iwl);
            n.r.err = static_cast<uint16_t>(err);
            return n;
        }, py::arg("mant"), py::arg("iwl"), py::arg("err") = 0, "The record {mant, iwl, err} bit for bit.")
        .def_property_readonly("mant", [](const Number &n) { return n.r.mant; })
        .def_property_readonly("iwl", [](const Number &n) { return n.r.iwl; })
        .def_property_readonly("err", [](const Number &n) { return n.r.err; })
        .def_property_readonly("record", [](const Number &n) {
            py::object a = record_array(n.r);
            return py::reinterpret_steal<py::object>(PyArray_ToScalar(PyArray_DATA(reinterpret_cast<PyArrayObject *>(a.ptr())),
                                                                      reinterpret_cast<PyArrayObject *>(a.ptr())));
        }, "The record as a numpy scalar of zelo.dtype.")
        .def("__float__", [](const Number &n) { return zelo_tod(n.r); })
        .def("__str__", [](const Number &n) { return zelo::to_short_string(zelo::number(n.r)); })
        .def("__repr__", &repr)
        .def("__hash__", [](const Number &n) { return value_hash(n.r); })
        .def("__bool__", [](const Number &n) { return n.r.mant != 0; })
        .def("__neg__", [](const Number &n) { return Number{zelo_neg(n.r)}; })
        .def("__pos__", [](const Number &n) { return n; })
        .def("__abs__", [](const Number &n) { return Number{zelo_abs(n.r)}; })
        .def("__add__", binary(&zelo_add, "add", false)).def("__radd__", binary(&zelo_add, "add", true))
        .def("__sub__", binary(&zelo_sub, "sub", false)).def("__rsub__", binary(&zelo_sub, "sub", true))
        .def("__mul__", binary(&zelo_mul, "mul", false)).def("__rmul__", binary(&zelo_mul, "mul", true))
        .def("__truediv__", binary(&zelo_div, "div", false)).def("__rtruediv__", binary(&zelo_div, "div", true))
        .def("__eq__", compare({Order::equal}))
        .def("__ne__", compare({Order::less, Order::greater, Order::unordered}))
        .def("__lt__", compare({Order::less})).def("__le__", compare({Order::less, Order::equal}))
        .def("__gt__", compare({Order::greater})).def("__ge__", compare({Order::greater, Order::equal}))
        .def(py::pickle([](const Number &n) { return py::make_tuple(n.r.mant, n.r.iwl, n.r.err); },
                        [](py::tuple t) {
                            return Number{zelo_t{t[0].cast<int32_t>(), t[1].cast<uint16_t>(), t[2].cast<uint16_t>()}};
                        }));
    // numpy hands binary operators with a Number back to Number's reflected ones.
    number.attr("__array_ufunc__") = py::none();
    number_class = number;

    py::dict constants;
#define ZPY_CONSTANT(name) constants[#name] = Number{zelo_##name};
    ZELO_CONSTANTS(ZPY_CONSTANT)
#undef ZPY_CONSTANT
    m.attr("constants") = constants;

}
