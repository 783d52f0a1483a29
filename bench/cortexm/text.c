/*
 * Firmware for the C text functions on Cortex-M (bench/cortexm/text): one
 * wrapper per measured call, a batch check of zelo_text.h's results against
 * the strings and records the host wrote beside its inputs, and single calls
 * for the cycle counter. With TEXT_PEERS also what a program without zelo_text.h
 * would write: zelo_tod and newlib's snprintf("%.*f"), newlib's strtod and
 * zelo_init_d. No C library is needed otherwise.
 */
#include <zelo_text.h>

#define KEEP __attribute__((used, noinline, externally_visible))
#define SHARED __attribute__((used, externally_visible))

enum { TEXT_N = 128, TEXT_IN = 96, TEXT_OUT = 128 };

/* written by the host */
SHARED zelo_t text_rec[TEXT_N];
SHARED int text_digits[TEXT_N];          /* frac_digits, negative: every digit */
SHARED unsigned text_flags[TEXT_N];
SHARED char text_want[TEXT_N][TEXT_OUT]; /* the text zelo_format_flags is to write */
SHARED char text_in[TEXT_N][TEXT_IN];    /* text for zelo_parse */
SHARED zelo_t text_want_rec[TEXT_N];
SHARED int text_want_status[TEXT_N];
SHARED int text_want_used[TEXT_N];
SHARED volatile int text_n;

/* written by the firmware */
SHARED char text_out[TEXT_N][TEXT_OUT];
SHARED zelo_t text_got_rec[TEXT_N];
SHARED int text_got_status[TEXT_N];
SHARED int text_got_used[TEXT_N];
SHARED unsigned char text_bad[TEXT_N];   /* 1 text, 2 record, 4 status or length read */
SHARED volatile int text_mismatches;
SHARED volatile int text_ires;

KEEP int fw_format(char *buf, size_t size, zelo_t x, int digits, unsigned flags) {
    return zelo_format_flags(buf, size, x, digits, flags);
}

KEEP int fw_format_fixed(char *buf, size_t size, zelo_t x, int digits) {
    return zelo_format(buf, size, x, digits);
}

KEEP int fw_format_exact(char *buf, size_t size, zelo_t x) { return zelo_format_exact(buf, size, x); }

KEEP int fw_format_short(char *buf, size_t size, zelo_t x) { return zelo_format_short(buf, size, x); }

KEEP int fw_parse(const char *s, const char **end, zelo_t *out) { return zelo_parse(s, end, out); }

/* Whether a equals b and has len characters. */
static int same_text(const char *a, const char *b, int len) {
    int k = 0;
    while (a[k] && a[k] == b[k]) ++k;
    return a[k] == b[k] && k == len;
}

KEEP void text_check(void) {
    int i, bad = 0;
    for (i = 0; i < text_n; ++i) {
        const char *end = 0;
        unsigned char b = 0;
        const int len = fw_format(text_out[i], TEXT_OUT, text_rec[i], text_digits[i], text_flags[i]);
        if (!same_text(text_want[i], text_out[i], len)) b |= 1;
        text_got_rec[i].mant = 0x5a5a5a5a;
        text_got_status[i] = fw_parse(text_in[i], &end, &text_got_rec[i]);
        text_got_used[i] = (int)(end - text_in[i]);
        if (text_got_status[i] != ZELO_TEXT_SYNTAX &&
            (text_got_rec[i].mant != text_want_rec[i].mant || text_got_rec[i].iwl != text_want_rec[i].iwl ||
             text_got_rec[i].err != text_want_rec[i].err))
            b |= 2;
        if (text_got_status[i] != text_want_status[i] || text_got_used[i] != text_want_used[i]) b |= 4;
        text_bad[i] = b;
        bad += b != 0;
    }
    text_mismatches = bad;
}

/* single calls on the first entry, for the cycle counter */
KEEP void text_time_format(void) { text_ires = fw_format(text_out[0], TEXT_OUT, text_rec[0], text_digits[0], text_flags[0]); }
KEEP void text_time_fixed(void) { text_ires = fw_format_fixed(text_out[0], TEXT_OUT, text_rec[0], text_digits[0]); }
KEEP void text_time_exact(void) { text_ires = fw_format_exact(text_out[0], TEXT_OUT, text_rec[0]); }
KEEP void text_time_short(void) { text_ires = fw_format_short(text_out[0], TEXT_OUT, text_rec[0]); }
KEEP void text_time_parse(void) {
    const char *end;
    text_ires = fw_parse(text_in[0], &end, &text_got_rec[0]);
}

#if defined(TEXT_PEERS)
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>

KEEP int fw_printf(char *buf, size_t size, zelo_t x, int digits) {
    return snprintf(buf, size, "%.*f", digits, zelo_tod(x));
}

KEEP int fw_strtod(const char *s, char **end, zelo_t *out) { return zelo_init_d(out, strtod(s, end)); }

KEEP void text_time_printf(void) { text_ires = fw_printf(text_out[0], TEXT_OUT, text_rec[0], text_digits[0]); }
KEEP void text_time_strtod(void) {
    char *end;
    text_ires = fw_strtod(text_in[0], &end, &text_got_rec[0]);
}

/* The heap newlib's number conversions take their big integers from. */
static unsigned char heap[16384];
static size_t heap_used;

void *_sbrk(ptrdiff_t n) {
    void *p = heap + heap_used;
    if (n < 0 || (size_t)n > sizeof heap - heap_used) return (void *)-1;
    heap_used += (size_t)n;
    return p;
}
#endif
