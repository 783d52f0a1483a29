/*
 * zelo_text.h: decimal text for zelo_t records in C, header-only, for
 * firmware without a floating-point printf. Integer arithmetic only and no
 * division (a quotient by 10 is shifts and adds), no allocation, no locale,
 * no state; every function is static inline, so nothing here is
 * exported by libzelo and a program pays only for what it calls. Valid C99
 * and C++.
 *
 * int zelo_format(char *buf, size_t size, zelo_t x, int frac_digits)
 *   The value mant * 2^(iwl - 31) with frac_digits digits after the point,
 *   correctly rounded, halves away from zero (as the C++ layer's std::fixed
 *   output): "-123.4560". A '-' for a negative mantissa, even when the digits
 *   round to zero ("-0.00"); no point when frac_digits is 0. A negative
 *   frac_digits writes every digit, as zelo_format_exact; above
 *   ZELO_TEXT_FRAC_MAX it counts as ZELO_TEXT_FRAC_MAX.
 *
 * int zelo_format_exact(char *buf, size_t size, zelo_t x)
 *   Every digit of the exact value: the integer part, and for a non-integer
 *   a point and the fraction without trailing zeros (at most 31 - iwl
 *   digits): "0", "-0.5", "3.14159265346825122833251953125". As the C++
 *   layer's to_string for word lengths 0 ... 31. A record of word length
 *   above 31 (only zelo_init_mask makes one) is the integer
 *   mant * 2^(iwl - 31), written out in full: up to 19729 digits at word
 *   length 65535, where to_string writes "mant*2^k" instead.
 *
 * int zelo_format_short(char *buf, size_t size, zelo_t x)
 *   The short value, as the C++ layer's to_short_string: the fewest fraction
 *   digits whose truncation at the record's word length is its mantissa,
 *   nearest the exact value among those: "0.1" for {0x06666666, 1}. Beyond
 *   word length 31 the integer in full, as zelo_format_exact.
 *
 * int zelo_format_flags(char *buf, size_t size, zelo_t x, int frac_digits, unsigned flags)
 *   zelo_format, or with frac_digits ZELO_TEXT_SHORT the short value, with a
 *   suffix: ZELO_TEXT_ERRORS appends the error set by name when it is not
 *   empty, " {OVERFLOW|DOMAIN}"; ZELO_TEXT_RECORD appends the whole record as
 *   the C++ layer's {:r} and zelo::with_record write it,
 *   " {0x7fffffff, 31, OVERFLOW}" (" {0x40000000, 1}" with an empty error
 *   set). With the short or exact value that record form reads back through
 *   zelo_parse to the record itself, error set included (word lengths
 *   0 ... 31: beyond, the value is written in full, where the record form
 *   reads the C++ "mant*2^k").
 *
 * int zelo_error_names(char *buf, size_t size, unsigned err)
 *   The error set by name, as the C++ layer's error_names: "none", or the
 *   named bits joined by '|' and any other bits last in hex:
 *   "OVERFLOW|DOMAIN|0x10".
 *
 * The formatting functions work as snprintf: they write at most size bytes,
 * the text cut short if need be and always ended by a NUL when size > 0
 * (buf may be null when size is 0), and return the length of the whole text
 * without its NUL. ZELO_TEXT_SIZE and ZELO_TEXT_EXACT_SIZE give sizes that
 * always suffice; for word lengths 0 ... 31 ZELO_TEXT_EXACT_MAX bytes hold
 * every exact value and ZELO_TEXT_RECORD_MAX more characters any suffix.
 * One exception, at word lengths above 31 only: the digits of a large
 * integer are worked out inside buf itself, so with a buffer smaller than
 * ZELO_TEXT_SIZE(iwl, frac_digits) and an integer beyond about 2^211 the
 * functions write "" and return an upper bound on the length instead; a
 * buffer of that many bytes plus one then gets the text, as with snprintf.
 * Such an integer costs time quadratic in its length (at word length 65535,
 * about 2 * 10^7 digit steps).
 *
 * int zelo_parse(const char *s, const char **end, zelo_t *out)
 *   Reads what the C++ layer's from_chars reads: an optional '-', decimal
 *   digits with an optional point (at least one digit; "5." and ".5" count),
 *   an optional exponent ('e' or 'E', an optional sign and digits; without
 *   digits the 'e' is not read), or "inf", "infinity", "nan", "nan(chars)"
 *   in any case. No leading '+' or blanks. The record form of
 *   zelo_format_flags and the C++ layer, "value {0xmantissa, iwl[, errors]}",
 *   is read whole, to that record, where the braces are exactly what the
 *   record prints there and the value is its short or exact decimal (beyond
 *   word length 31 the C++ "mant*2^k"); otherwise the value alone is read.
 *   Defining ZELO_TEXT_NO_RECORD_FORM before the include leaves that out
 *   (about 2 KB of code on Cortex-M0). For a decimal, *out becomes the
 *   record that zelo_init_d gives for its exact value: the smallest word
 *   length i >= 1 with |x| <= 2^(i-1), the mantissa trunc(x * 2^(31 - i)),
 *   {0, 1} where that mantissa is 0 (|x| < 2^-30); beyond 2^30 in
 *   magnitude, and for inf and nan, zelo_max or zelo_min with
 *   ZELO_ERR_OVERFLOW (nan: zelo_min).
 *   Every digit counts, however many, and so does any exponent: the result
 *   is exact where a round trip through the nearest double may land one unit
 *   off; for a decimal that is exactly a double it is zelo_init_d's record.
 *   Returns ZELO_TEXT_OK, ZELO_TEXT_OVERFLOW (the record carries
 *   ZELO_ERR_OVERFLOW: saturated, or a record form with that bit) or
 *   ZELO_TEXT_SYNTAX (no number at s: *out is left alone, *end is s). *end,
 *   when end is not null, points past the text read. A null s is a syntax
 *   error; a null out only reads.
 *
 * Names that begin with zelo_txt_ are the header's own helpers.
 */
#ifndef ZELO_TEXT_H
#define ZELO_TEXT_H

#include <stddef.h>
#include <stdint.h>

#include "zelo.h"

/* zelo_parse's results. */
#define ZELO_TEXT_OK       0 /* a number, stored */
#define ZELO_TEXT_OVERFLOW 1 /* the record read carries ZELO_ERR_OVERFLOW: beyond the range, inf, nan */
#define ZELO_TEXT_SYNTAX   2 /* no number: nothing stored */

/* zelo_format_flags' suffixes. */
#define ZELO_TEXT_ERRORS 1u /* " {OVERFLOW|UNDERFLOW}" when the error set is not empty */
#define ZELO_TEXT_RECORD 2u /* " {0xmantissa, iwl[, errors]}" always (takes precedence) */

/* zelo_format_flags' digit counts beside 0 ... ZELO_TEXT_FRAC_MAX. */
#define ZELO_TEXT_EXACT (-1) /* every digit */
#define ZELO_TEXT_SHORT (-2) /* the short value (zelo_format_flags only; zelo_format: every digit) */

/* The most fraction digits zelo_format writes. */
#define ZELO_TEXT_FRAC_MAX 65535

/* Bytes, with the NUL, that hold the exact text of every record of word length 0 ... 31. */
#define ZELO_TEXT_EXACT_MAX 35
/* Characters of the longest suffix: " {0x80000000, 65535, OVERFLOW|UNDERFLOW|DOMAIN|0xfff8}". */
#define ZELO_TEXT_RECORD_MAX 54

#ifdef __cplusplus
#  define ZELO_TXT_CAST(T, v) (static_cast<T>(v))
#else
#  define ZELO_TXT_CAST(T, v) ((T)(v))
#endif

/* Bytes, with the NUL, that hold zelo_format's text (no suffix) of any record
 * of word length iwl at frac_digits digits, and zelo_format_exact's. */
#define ZELO_TEXT_SIZE(iwl, frac_digits)                                                       \
    (ZELO_TXT_CAST(size_t, iwl) * 1234u / 4096u + 3u +                                         \
     ((frac_digits) > 0 ? 1u + ZELO_TXT_CAST(size_t, frac_digits) : 0u))
#define ZELO_TEXT_EXACT_SIZE(iwl) ZELO_TEXT_SIZE((iwl), (iwl) < 31 ? 31 - (iwl) : 0)

/* Output as snprintf writes it: characters past the buffer are counted only. */
typedef struct zelo_txt_out {
    char *buf;
    size_t size;
    size_t len;
} zelo_txt_out;

static inline void zelo_txt_put(zelo_txt_out *o, char c) {
    if (o->len + 1 < o->size) o->buf[o->len] = c;
    ++o->len;
}

static inline void zelo_txt_putn(zelo_txt_out *o, const char *s, size_t n) {
    size_t k;
    const size_t room = o->len + 1 < o->size ? o->size - 1 - o->len : 0;
    for (k = 0; k < n && k < room; ++k) o->buf[o->len + k] = s[k];
    o->len += n;
}

static inline void zelo_txt_puts(zelo_txt_out *o, const char *s) {
    while (*s) zelo_txt_put(o, *s++);
}

/* NUL-terminates and returns the length. */
static inline int zelo_txt_end(zelo_txt_out *o) {
    if (o->size > 0) o->buf[o->len < o->size ? o->len : o->size - 1] = '\0';
    return ZELO_TXT_CAST(int, o->len);
}

/* n / 10 with shifts and adds (cores without a divider); exact for every n. */
static inline uint32_t zelo_txt_div10(uint32_t n) {
    uint32_t q = (n >> 1) + (n >> 2);
    q += q >> 4;
    q += q >> 8;
    q += q >> 16;
    q >>= 3;
    return q + ((n - ((q << 3) + (q << 1))) > 9u ? 1u : 0u);
}

static inline uint32_t zelo_txt_div5(uint32_t n) {
    const uint32_t q = zelo_txt_div10(n);
    return 2u * q + (n - q * 10u >= 5u ? 1u : 0u);
}

static inline void zelo_txt_put_uint(zelo_txt_out *o, uint32_t v) {
    char d[10];
    unsigned n = sizeof d;
    do {
        const uint32_t q = zelo_txt_div10(v);
        d[--n] = ZELO_TXT_CAST(char, '0' + (v - q * 10u));
        v = q;
    } while (v != 0);
    zelo_txt_putn(o, d + n, sizeof d - n);
}

static inline void zelo_txt_put_names(zelo_txt_out *o, unsigned err) {
    static const char hex[] = "0123456789abcdef";
    const char *sep = "";
    unsigned rest = err & ~7u;
    int sh;
    if (err == 0) zelo_txt_puts(o, "none");
    if (err & ZELO_ERR_OVERFLOW) { zelo_txt_puts(o, "OVERFLOW"); sep = "|"; }
    if (err & ZELO_ERR_UNDERFLOW) { zelo_txt_puts(o, sep); zelo_txt_puts(o, "UNDERFLOW"); sep = "|"; }
    if (err & ZELO_ERR_DOMAIN) { zelo_txt_puts(o, sep); zelo_txt_puts(o, "DOMAIN"); sep = "|"; }
    if (rest == 0) return;
    zelo_txt_puts(o, sep);
    zelo_txt_puts(o, "0x");
    for (sh = 28; sh > 0 && (rest >> sh) == 0; sh -= 4) {}
    for (; sh >= 0; sh -= 4) zelo_txt_put(o, hex[(rest >> sh) & 0xfu]);
}

static inline void zelo_txt_put_suffix(zelo_txt_out *o, zelo_t x, unsigned flags) {
    static const char hex[] = "0123456789abcdef";
    const uint32_t m = ZELO_TXT_CAST(uint32_t, x.mant);
    int sh;
    if (flags & ZELO_TEXT_RECORD) {
        zelo_txt_puts(o, " {0x");
        for (sh = 28; sh >= 0; sh -= 4) zelo_txt_put(o, hex[(m >> sh) & 0xfu]);
        zelo_txt_puts(o, ", ");
        zelo_txt_put_uint(o, x.iwl);
        if (x.err != 0) {
            zelo_txt_puts(o, ", ");
            zelo_txt_put_names(o, x.err);
        }
        zelo_txt_put(o, '}');
    } else if ((flags & ZELO_TEXT_ERRORS) && x.err != 0) {
        zelo_txt_puts(o, " {");
        zelo_txt_put_names(o, x.err);
        zelo_txt_put(o, '}');
    }
}

/* The decimal digits of mag * 2^k into w[0 ...], least significant first, one
 * digit a byte; returns their count. w holds at least the count that
 * zelo_txt_digit_bound gives. Each pass multiplies by up to 2^28: a digit
 * times 2^28 plus a carry below 2^28 stays below 10 * 2^28 < 2^32. */
static inline size_t zelo_txt_shifted_digits(unsigned char *w, uint32_t mag, unsigned k) {
    size_t n = 0, j;
    do {
        const uint32_t q = zelo_txt_div10(mag);
        w[n++] = ZELO_TXT_CAST(unsigned char, mag - q * 10u);
        mag = q;
    } while (mag != 0);
    while (k > 0) {
        const unsigned s = k < 28u ? k : 28u;
        uint32_t carry = 0;
        k -= s;
        for (j = 0; j < n; ++j) {
            const uint32_t v = (ZELO_TXT_CAST(uint32_t, w[j]) << s) + carry;
            carry = zelo_txt_div10(v);
            w[j] = ZELO_TXT_CAST(unsigned char, v - carry * 10u);
        }
        while (carry != 0) {
            const uint32_t q = zelo_txt_div10(carry);
            w[n++] = ZELO_TXT_CAST(unsigned char, carry - q * 10u);
            carry = q;
        }
    }
    return n;
}

/* At least the number of decimal digits of mag * 2^k (mag > 0): the value is
 * below 2^bits, and 1234 / 4096 exceeds log10(2). */
static inline size_t zelo_txt_digit_bound(uint32_t mag, unsigned k) {
    size_t bits = k;
    while (mag != 0) {
        ++bits;
        mag >>= 1;
    }
    return bits * 1234u / 4096u + 1u;
}

/* The integer mag * 2^k (k >= 1, mag > 0) after the sign already written.
 * Returns 0, or when there is no room to work in, 1 with *bound the most
 * digits it can have. */
static inline int zelo_txt_put_shifted(zelo_txt_out *o, uint32_t mag, unsigned k, size_t *bound) {
    unsigned char local[64];
    unsigned char *w;
    size_t n, j;
    *bound = zelo_txt_digit_bound(mag, k);
    if (o->len + *bound + 1 <= o->size) {
        /* in place: the digits where they are to be written, then reversed */
        w = ZELO_TXT_CAST(unsigned char *, ZELO_TXT_CAST(void *, o->buf + o->len));
        n = zelo_txt_shifted_digits(w, mag, k);
        for (j = 0; j < n / 2; ++j) {
            const unsigned char t = w[j];
            w[j] = w[n - 1 - j];
            w[n - 1 - j] = t;
        }
        for (j = 0; j < n; ++j) w[j] = ZELO_TXT_CAST(unsigned char, '0' + w[j]);
        o->len += n;
        return 0;
    }
    if (*bound > sizeof local) return 1;
    n = zelo_txt_shifted_digits(local, mag, k);
    while (n > 0) zelo_txt_put(o, ZELO_TXT_CAST(char, '0' + local[--n]));
    return 0;
}

static inline int zelo_format_flags(char *buf, size_t size, zelo_t x, int frac_digits, unsigned flags) {
    zelo_txt_out o;
    const int exact = frac_digits < 0;
    const unsigned want = exact ? 0u : frac_digits > ZELO_TEXT_FRAC_MAX ? ZELO_TEXT_FRAC_MAX : ZELO_TXT_CAST(unsigned, frac_digits);
    const uint32_t mag = x.mant < 0 ? 0u - ZELO_TXT_CAST(uint32_t, x.mant) : ZELO_TXT_CAST(uint32_t, x.mant);
    unsigned pad = want; /* zeros after the digits worked out */
    o.buf = buf;
    o.size = buf ? size : 0;
    o.len = 0;
    if (x.mant < 0) zelo_txt_put(&o, '-');
    if (x.iwl > 31u && mag != 0) {
        size_t bound;
        if (zelo_txt_put_shifted(&o, mag, x.iwl - 31u, &bound)) {
            /* no room to work in: "" and an upper bound on the length */
            zelo_txt_out count;
            count.buf = 0;
            count.size = 0;
            count.len = o.len + bound;
            if (want > 0) count.len += 1u + want;
            zelo_txt_put_suffix(&count, x, flags);
            o.len = 0;
            zelo_txt_end(&o);
            return ZELO_TXT_CAST(int, count.len);
        }
    } else if (x.iwl > 31u) {
        zelo_txt_put(&o, '0');
    } else {
        /* the fraction as a 32-bit binary fraction (exact: at most 31 bits);
         * each digit is what ten times it carries out of 32 bits */
        const unsigned f = 31u - x.iwl;
        uint32_t ip = mag >> f;
        uint32_t fr = f == 0u ? 0u : (mag & ((ZELO_TXT_CAST(uint32_t, 1) << f) - 1u)) << (32u - f);
        char d[31], t[10];
        unsigned n = 0, i;
        int up;
        if (frac_digits == ZELO_TEXT_SHORT) {
            /* After k digits the rest of the fraction is fr / 2^32, and one unit
             * of the mantissa is u / 2^32 with u = 10^k 2^(32-f); rounding the k
             * digits up stays below the next mantissa exactly when fr + u > 2^32
             * (u past 2^32 ends it as well). */
            uint32_t u = f == 0u ? 0u : ZELO_TXT_CAST(uint32_t, 1) << (32u - f);
            int big = 0;
            while (fr != 0 && !big && u - 1u <= ~fr) {
                const uint32_t lo8 = fr << 3, lo = lo8 + (fr << 1);
                d[n++] = ZELO_TXT_CAST(char, '0' + (fr >> 29) + (fr >> 31) + (lo < lo8 ? 1u : 0u));
                fr = lo;
                if (u >= 0x1999999Au) big = 1;
                else u = (u << 3) + (u << 1);
            }
            up = fr != 0;
        } else {
            while (fr != 0 && (exact || n < want)) {
                const uint32_t lo8 = fr << 3, lo = lo8 + (fr << 1);
                d[n++] = ZELO_TXT_CAST(char, '0' + (fr >> 29) + (fr >> 31) + (lo < lo8 ? 1u : 0u));
                fr = lo;
            }
            up = (fr >> 31) != 0; /* what is left is at least one half */
        }
        pad = want > n ? want - n : 0u;
        if (up) { /* round the magnitude up */
            i = n;
            while (i > 0 && d[i - 1] == '9') d[--i] = '0';
            if (i > 0) ++d[i - 1];
            else ++ip;
        }
        if (frac_digits == ZELO_TEXT_SHORT)
            while (n > 0 && d[n - 1] == '0') --n;
        /* the integer part here rather than through zelo_txt_put_uint: a call less per number */
        i = sizeof t;
        do {
            const uint32_t q = zelo_txt_div10(ip);
            t[--i] = ZELO_TXT_CAST(char, '0' + (ip - q * 10u));
            ip = q;
        } while (ip != 0);
        zelo_txt_putn(&o, t + i, sizeof t - i);
        if (n > 0 || pad > 0) zelo_txt_put(&o, '.');
        zelo_txt_putn(&o, d, n);
    }
    if (pad > 0 && x.iwl > 31u) zelo_txt_put(&o, '.');
    while (pad > 0) {
        zelo_txt_put(&o, '0');
        --pad;
    }
    zelo_txt_put_suffix(&o, x, flags);
    return zelo_txt_end(&o);
}

static inline int zelo_format(char *buf, size_t size, zelo_t x, int frac_digits) {
    /* any negative count is every digit here: the short value's code stays out */
    return zelo_format_flags(buf, size, x, frac_digits < 0 ? ZELO_TEXT_EXACT : frac_digits, 0u);
}

static inline int zelo_format_exact(char *buf, size_t size, zelo_t x) {
    return zelo_format_flags(buf, size, x, ZELO_TEXT_EXACT, 0u);
}

static inline int zelo_format_short(char *buf, size_t size, zelo_t x) {
    return zelo_format_flags(buf, size, x, ZELO_TEXT_SHORT, 0u);
}

static inline int zelo_error_names(char *buf, size_t size, unsigned err) {
    zelo_txt_out o;
    o.buf = buf;
    o.size = buf ? size : 0;
    o.len = 0;
    zelo_txt_put_names(&o, err);
    return zelo_txt_end(&o);
}

/* zelo_min or zelo_max with ZELO_ERR_OVERFLOW, as zelo_init_d saturates. */
static inline zelo_t zelo_txt_saturated(int neg) {
    zelo_t r;
    r.mant = neg ? INT32_MIN : INT32_MAX;
    r.iwl = 31;
    r.err = ZELO_ERR_OVERFLOW;
    return r;
}

static inline int zelo_txt_lower(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

/* Whether p starts with the lower-case word w, in any case. */
static inline int zelo_txt_word(const char *p, const char *w) {
    for (; *w; ++p, ++w)
        if (zelo_txt_lower(*p) != *w) return 0;
    return 1;
}

static inline int zelo_txt_digit(char c) { return c >= '0' && c <= '9'; }

/* Whether the n characters at a are the NUL-terminated text b. */
static inline int zelo_txt_same(const char *a, size_t n, const char *b) {
    size_t k;
    for (k = 0; k < n; ++k)
        if (a[k] != b[k]) return 0;
    return b[n] == '\0';
}

#if !defined(ZELO_TEXT_NO_RECORD_FORM)
/* Up to `most` lower-case hex digits at *p into *v (advancing *p); 0 when there
 * are none or more. */
static inline int zelo_txt_hex(const char **p, unsigned most, uint32_t *v) {
    unsigned n = 0;
    *v = 0;
    for (;; ++*p, ++n) {
        const char c = **p;
        const int d = zelo_txt_digit(c) ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return n > 0;
        if (n == most) return 0;
        *v = *v << 4 | ZELO_TXT_CAST(uint32_t, d);
    }
}

/* The record form "value {0xmantissa, iwl[, errors]}" as the C++ layer reads
 * it, with the value's text at s and " {" at p: the record and the end of the
 * text when the braces hold exactly what the record prints there and the
 * value is its short or exact decimal (beyond word length 31 the C++ form
 * "mant*2^k"); else null. That value is a number's whole text, so the caller
 * looks here only where a number ends before " {". */
static inline const char *zelo_txt_record_form(const char *s, const char *p, zelo_t *out) {
    const char *q = p + 4;
    char text[ZELO_TEXT_EXACT_MAX + ZELO_TEXT_RECORD_MAX];
    uint32_t m, iwl = 0, err = 0;
    unsigned k;
    zelo_txt_out o;
    zelo_t r;
    if (p[2] != '0' || p[3] != 'x') return 0;
    if (!zelo_txt_hex(&q, 8, &m) || q[0] != ',' || q[1] != ' ') return 0;
    for (q += 2, k = 0; k < 6u && zelo_txt_digit(*q); ++k, ++q) iwl = iwl * 10u + ZELO_TXT_CAST(uint32_t, *q - '0');
    if (k == 0 || iwl > 65535u) return 0;
    if (q[0] == ',' && q[1] == ' ') { /* error names joined by '|', other bits in hex */
        static const char *const names[3] = {"OVERFLOW", "UNDERFLOW", "DOMAIN"};
        q += 2;
        for (;;) {
            uint32_t bits = 0;
            for (k = 0; k < 3u && !bits; ++k) {
                const char *w = names[k], *t = q;
                while (*w && *t == *w) ++w, ++t;
                if (!*w) {
                    bits = 1u << k;
                    q = t;
                }
            }
            if (!bits) {
                if (q[0] != '0' || q[1] != 'x') return 0;
                q += 2;
                if (!zelo_txt_hex(&q, 4, &bits)) return 0;
            }
            err |= bits;
            if (*q != '|') break;
            ++q;
        }
    }
    if (*q != '}') return 0;
    ++q;
    r.mant = m > 0x7fffffffu ? -ZELO_TXT_CAST(int32_t, ~m) - 1 : ZELO_TXT_CAST(int32_t, m);
    r.iwl = ZELO_TXT_CAST(uint16_t, iwl);
    r.err = ZELO_TXT_CAST(uint16_t, err);
    /* the braces exactly as the record prints them */
    o.buf = text;
    o.size = sizeof text;
    o.len = 0;
    zelo_txt_put_suffix(&o, r, ZELO_TEXT_RECORD);
    zelo_txt_end(&o);
    if (!zelo_txt_same(p, ZELO_TXT_CAST(size_t, q - p), text)) return 0;
    /* the value: the short or the exact decimal, or mant*2^k */
    if (r.iwl > 31u) {
        o.len = 0;
        if (r.mant == 0) {
            zelo_txt_put(&o, '0');
        } else {
            if (r.mant < 0) zelo_txt_put(&o, '-');
            zelo_txt_put_uint(&o, r.mant < 0 ? 0u - m : m);
            zelo_txt_puts(&o, "*2^");
            zelo_txt_put_uint(&o, iwl - 31u);
        }
        zelo_txt_end(&o);
        if (!zelo_txt_same(s, ZELO_TXT_CAST(size_t, p - s), text)) return 0;
    } else {
        zelo_format_flags(text, sizeof text, r, ZELO_TEXT_SHORT, 0u);
        if (!zelo_txt_same(s, ZELO_TXT_CAST(size_t, p - s), text)) {
            zelo_format_flags(text, sizeof text, r, ZELO_TEXT_EXACT, 0u);
            if (!zelo_txt_same(s, ZELO_TXT_CAST(size_t, p - s), text)) return 0;
        }
    }
    if (out) *out = r;
    return q;
}
#endif

/* Where exponents saturate: beyond any digit count, and no sum with one wraps. */
#define ZELO_TXT_EXP_LIMIT 1000000000000000000LL

static inline int zelo_parse(const char *s, const char **end, zelo_t *out) {
    /* |x| = I + F with the integer I and the fraction F; zelo_init_d's record
     * is {trunc(|x| * 2^(31 - i)), i}, with s = 31 - i bits of the fraction:
     * I * 2^s + floor(F * 2^s). The fraction's first s digits F_s decide that
     * floor: F_s * 2^s is a multiple of 2^s / 10^s, and the digits after them
     * add less than 2^s / 10^s. */
    const char *p = s, *ia, *c, *lz = 0; /* lz: the last non-zero digit */
    size_t ni, nf = 0, n_int, t;
    long long e = 0, point, last_nz, k;
    int neg = 0, over = 0, frac_nonzero;
    uint32_t ip = 0, mant, frac = 0;
    unsigned i, bits, sh;
    zelo_t r;
    if (!s) {
        if (end) *end = s;
        return ZELO_TEXT_SYNTAX;
    }
    if (*p == '-') {
        neg = 1;
        ++p;
    }
    if (zelo_txt_word(p, "inf") || zelo_txt_word(p, "nan")) {
        const int nan = zelo_txt_lower(*p) == 'n';
        p += 3;
        if (!nan && zelo_txt_word(p, "inity")) p += 5;
        if (nan && *p == '(') { /* nan(n-char-sequence) */
            const char *q = p + 1;
            while (zelo_txt_digit(*q) || (zelo_txt_lower(*q) >= 'a' && zelo_txt_lower(*q) <= 'z') || *q == '_') ++q;
            if (*q == ')') p = q + 1;
        }
        if (end) *end = p;
        if (out) *out = zelo_txt_saturated(nan || neg);
        return ZELO_TEXT_OVERFLOW;
    }
    ia = p;
    for (; zelo_txt_digit(*p); ++p)
        if (*p != '0') lz = p;
    ni = ZELO_TXT_CAST(size_t, p - ia);
    if (*p == '.') {
        const char *q = p + 1;
        for (; zelo_txt_digit(*q); ++q)
            if (*q != '0') lz = q;
        if (ni > 0 || q > p + 1) {
            nf = ZELO_TXT_CAST(size_t, q - (p + 1));
            p = q;
        }
    }
    if (ni == 0 && nf == 0) {
        if (end) *end = s;
        return ZELO_TEXT_SYNTAX;
    }
    if (*p == 'e' || *p == 'E') {
        const char *q = p + 1;
        int eneg = 0;
        if (*q == '+' || *q == '-') eneg = *q++ == '-';
        if (zelo_txt_digit(*q)) {
            for (; zelo_txt_digit(*q); ++q) {
                const int d = *q - '0';
                e = e >= ZELO_TXT_EXP_LIMIT / 10 ? ZELO_TXT_EXP_LIMIT : (e << 3) + (e << 1) + d; /* never wraps */
            }
            if (eneg) e = -e;
            p = q;
        }
    }
#if !defined(ZELO_TEXT_NO_RECORD_FORM)
    {
        /* the record form, whose " {" the C++ layer looks for in the first 64
         * characters, after a decimal or "mant*2^k" */
        const char *q = p;
        if (q[0] == '*' && q[1] == '2' && q[2] == '^')
            for (q += 3; zelo_txt_digit(*q); ++q) {}
        if (q[0] == ' ' && q[1] == '{' && q - s <= 62 && (q = zelo_txt_record_form(s, q, out ? out : &r)) != 0) {
            if (end) *end = q;
            return (out ? out : &r)->err & ZELO_ERR_OVERFLOW ? ZELO_TEXT_OVERFLOW : ZELO_TEXT_OK;
        }
    }
#endif
    if (end) *end = p;
    /* Positions count the digits before and after the text's point alike:
     * the value's point sits before digit `point`, the last non-zero digit is
     * digit last_nz (-1 for none). */
    point = ZELO_TXT_CAST(long long, ni) + e;
    last_nz = !lz ? -1 : ZELO_TXT_CAST(long long, lz - ia) - (lz > ia + ni ? 1 : 0);
    /* the integer part, saturated once it passes 2^30: its digits up to the
     * last non-zero one, read in order from ia on, stepping over the text's
     * point; then zeros up to the value's point */
    n_int = point <= 0 ? 0u : point > last_nz ? ZELO_TXT_CAST(size_t, last_nz + 1) : ZELO_TXT_CAST(size_t, point);
    c = ia;
    for (t = n_int; t > 0 && !over; --t) {
        if (*c == '.') ++c;
        if (ip > 107374182u) over = 1; /* ten times more exceeds 2^30 */
        else ip = ip * 10u + ZELO_TXT_CAST(uint32_t, *c++ - '0');
    }
    for (k = point - ZELO_TXT_CAST(long long, n_int); k > 0 && ip != 0 && !over; --k) {
        if (ip > 107374182u) over = 1;
        else ip *= 10u;
    }
    frac_nonzero = last_nz >= 0 && last_nz >= point;
    if (over || ip > 0x40000000u || (ip == 0x40000000u && frac_nonzero)) {
        if (out) *out = zelo_txt_saturated(neg);
        return ZELO_TEXT_OVERFLOW;
    }
    /* i: one more than the bits of the integer part, one less for an exact power of 2 */
    for (bits = 0; bits < 32u && (ip >> bits) != 0; ++bits) {}
    i = bits + 1u;
    if (bits > 0 && ip == (ZELO_TXT_CAST(uint32_t, 1) << (bits - 1u)) && !frac_nonzero) --i;
    sh = 31u - i;
    /* floor(F_s * 2^s) = floor(sum d_j 2^(s-j) / 5^j), by Horner from the last
     * digit: w_j = floor((d_j 2^(s-j) + w_(j+1)) / 5). A numerator stays below
     * 10 * 2^(s-j); the first at s = 30 needs 33 bits, so there the digit's
     * part is halved and doubled around the division. */
    if (frac_nonzero && sh > 0) {
        unsigned char fd[30];
        /* digits after the last non-zero one add nothing; zeros before the first digit */
        const long long tail = last_nz - point + 1;
        const unsigned n = tail < ZELO_TXT_CAST(long long, sh) ? ZELO_TXT_CAST(unsigned, tail) : sh;
        const unsigned zeros = point >= 0 ? 0u : -point < ZELO_TXT_CAST(long long, n) ? ZELO_TXT_CAST(unsigned, -point) : n;
        unsigned j;
        for (j = zeros; j < n; ++j) {
            if (*c == '.') ++c;
            fd[j] = ZELO_TXT_CAST(unsigned char, *c++ - '0');
        }
        for (j = n; j >= 1u; --j) {
            const uint32_t d = j > zeros ? fd[j - 1] : 0u;
            if (sh - j >= 29u) {
                /* (2c + w) / 5 with c = d 2^(s-j-1): 2 floor(c / 5) + floor((2 (c mod 5) + w) / 5) */
                const uint32_t h = d << (sh - j - 1u), h5 = zelo_txt_div5(h);
                frac = 2u * h5 + zelo_txt_div5(2u * (h - h5 * 5u) + frac);
            } else {
                frac = zelo_txt_div5((d << (sh - j)) + frac);
            }
        }
    }
    mant = (ip << sh) + frac;
    r.mant = neg ? ZELO_TXT_CAST(int32_t, 0u - mant) : ZELO_TXT_CAST(int32_t, mant);
    r.iwl = ZELO_TXT_CAST(uint16_t, i);
    r.err = 0;
    if (out) *out = r;
    return ZELO_TEXT_OK;
}

#endif /* ZELO_TEXT_H */
