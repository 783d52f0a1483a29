/* zelo_text.h as strict C99: a table of records with their text at a number of
 * digits (ZELO_TEXT_EXACT: every digit, ZELO_TEXT_SHORT: the short value) and
 * of texts with the records they read as; built once more with
 * ZELO_TEXT_NO_RECORD_FORM. */
#include <zelo_text.h>

#include <stdio.h>
#include <string.h>

/* Checks text conversion in both directions from two tables. main formats each record of the first
   and compares the text and the returned length, then parses each text of the second and compares
   the status, the stopping point and the three fields of the record. A mismatch prints a line and
   is counted without ending the run, so one run shows every failing row; the exit status tells
   whether there were any. */
struct format_case {
    uint32_t mant; /* the mantissa's bit pattern */
    uint16_t iwl, err;
    int digits;
    unsigned flags;
    const char *text;
};

/* A row's value is mant * 2^(iwl - 31), with mant read as signed: {0x40000000, 1} is 2^30 * 2^-30
   = 1, and 0xc245a1cb at word length 8 is -1035623989 / 2^23, about -123.456. */
static const struct format_case formats[] = {
    {0xc245a1cb, 8, 0, 4, 0, "-123.4560"},                      /* -123.456 as zelo_init_d reads it */
    {0xc245a1cb, 8, 0, -1, 0, "-123.45599997043609619140625"},
    {0xc245a1cb, 8, 0, 0, 0, "-123"},
    {0x40000000, 1, 0, 3, 0, "1.000"},
    {0x40000000, 1, 0, -1, 0, "1"},
    {0, 1, 0, -1, 0, "0"},
    {0, 17, 0, 2, 0, "0.00"},
    {0xffffffff, 0, 0, 5, 0, "-0.00000"},                                /* the sign of the mantissa stays */
    {0xffffffff, 0, 0, -1, 0, "-0.0000000004656612873077392578125"},
    {0x60000000, 0, 0, 0, 0, "1"},                               /* 0.75: halves and more round away */
    {0x40000000, 0, 0, 0, 0, "1"},                               /* 0.5 */
    {0xc0000000, 0, 0, 0, 0, "-1"},
    {0x3fffffff, 0, 0, 0, 0, "0"},
    {0x7fffffff, 4, 0, 2, 0, "16.00"},                           /* the carry reaches the integer part */
    {0x7fffffff, 31, ZELO_ERR_OVERFLOW, 1, ZELO_TEXT_ERRORS, "2147483647.0 {OVERFLOW}"},
    {0x7fffffff, 31, ZELO_ERR_OVERFLOW, 0, ZELO_TEXT_RECORD, "2147483647 {0x7fffffff, 31, OVERFLOW}"},
    {0x80000000, 31, 0, -1, ZELO_TEXT_RECORD, "-2147483648 {0x80000000, 31}"},
    {0x6487ed51, 2, 0, 6, ZELO_TEXT_ERRORS, "3.141593"},          /* no error bit, no suffix */
    {0x6487ed51, 2, 6, 10, ZELO_TEXT_ERRORS, "3.1415926535 {UNDERFLOW|DOMAIN}"},
    {0xfffffffb, 40, 0, -1, 0, "-2560"},                                 /* beyond word length 31: mant * 2^(iwl - 31) */
    {3, 100, 0, 2, 0, "1770887431076116955136.00"},
    {0x06666666, 1, 0, ZELO_TEXT_SHORT, 0, "0.1"},                /* the short value */
    {0x06666666, 1, 0, ZELO_TEXT_SHORT, ZELO_TEXT_RECORD, "0.1 {0x06666666, 1}"},
    {0xc245a1cb, 8, 0, ZELO_TEXT_SHORT, 0, "-123.456"},
};

struct parse_case {
    const char *text;
    int status;
    /* Characters consumed, from the start of the text: 1 for "7e", whose e has no exponent digits
       and is left unread, and 0 for a syntax error. */
    int used;
    uint32_t mant;
    uint16_t iwl, err;
};

/* Equal values are not enough here, as the word length is compared too: "4" must give 0x40000000
   at 3 and "4.0000000000000000000000000001" 0x20000000 at 4, though both records are exactly 4. */
static const struct parse_case parses[] = {
    {"-123.456", ZELO_TEXT_OK, 8, 0xc245a1cb, 8, 0},
    {"0.1", ZELO_TEXT_OK, 3, 0x06666666, 1, 0},
    {"1e-1", ZELO_TEXT_OK, 4, 0x06666666, 1, 0},
    {"4", ZELO_TEXT_OK, 1, 0x40000000, 3, 0},
    {"4.0000000000000000000000000001", ZELO_TEXT_OK, 30, 0x20000000, 4, 0},
    {"0.30000000000000000000000000000001", ZELO_TEXT_OK, 34, 0x13333333, 1, 0},
    {"-0", ZELO_TEXT_OK, 2, 0, 1, 0},
    {"1073741824", ZELO_TEXT_OK, 10, 0x40000000, 31, 0},
    {"1073741824.5", ZELO_TEXT_OVERFLOW, 12, 0x7fffffff, 31, ZELO_ERR_OVERFLOW},
    {"-1e400", ZELO_TEXT_OVERFLOW, 6, 0x80000000, 31, ZELO_ERR_OVERFLOW},
    {"1e-400", ZELO_TEXT_OK, 6, 0, 1, 0},
    {"-inf", ZELO_TEXT_OVERFLOW, 4, 0x80000000, 31, ZELO_ERR_OVERFLOW},
    {"Infinity!", ZELO_TEXT_OVERFLOW, 8, 0x7fffffff, 31, ZELO_ERR_OVERFLOW},
    {"nan", ZELO_TEXT_OVERFLOW, 3, 0x80000000, 31, ZELO_ERR_OVERFLOW},
    {"2.5e+1x", ZELO_TEXT_OK, 6, 0x32000000, 6, 0},
    {"7e", ZELO_TEXT_OK, 1, 0x38000000, 4, 0},
    {"+1", ZELO_TEXT_SYNTAX, 0, 0, 0, 0},
    {" 1", ZELO_TEXT_SYNTAX, 0, 0, 0, 0},
    {".", ZELO_TEXT_SYNTAX, 0, 0, 0, 0},
    {"-", ZELO_TEXT_SYNTAX, 0, 0, 0, 0},
    {"", ZELO_TEXT_SYNTAX, 0, 0, 0, 0},
#if !defined(ZELO_TEXT_NO_RECORD_FORM)
    /* the record form, read whole to the record itself */
    {"0.1 {0x06666666, 1, UNDERFLOW}", ZELO_TEXT_OK, 30, 0x06666666, 1, ZELO_ERR_UNDERFLOW},
    {"4 {0x20000000, 4}", ZELO_TEXT_OK, 17, 0x20000000, 4, 0},
    {"-2147483648 {0x80000000, 31, OVERFLOW}", ZELO_TEXT_OVERFLOW, 38, 0x80000000, 31, ZELO_ERR_OVERFLOW},
#else
    {"0.1 {0x06666666, 1, UNDERFLOW}", ZELO_TEXT_OK, 3, 0x06666666, 1, 0},
    {"4 {0x20000000, 4}", ZELO_TEXT_OK, 1, 0x40000000, 3, 0},
#endif
    {"4.5 {0x20000000, 4}", ZELO_TEXT_OK, 3, 0x24000000, 4, 0},   /* value and record disagree: the value */
};

int main(void) {
    /* Every expected text is shorter than 40 characters, so no row reaches the end of the buffer;
       a longer row must still leave room for the terminating zero. */
    char buf[96];
    int failed = 0;
    size_t k;
    for (k = 0; k < sizeof formats / sizeof formats[0]; ++k) {
        const struct format_case *c = &formats[k];
        zelo_t x;
        int n;
        /* The table keeps the mantissa unsigned so that patterns such as 0x80000000 can be written
           directly; the cast brings back the negative number. */
        x.mant = (int32_t)c->mant;
        x.iwl = c->iwl;
        x.err = c->err;
        n = zelo_format_flags(buf, sizeof buf, x, c->digits, c->flags);
        /* The returned length excludes the terminating zero. */
        if (strcmp(buf, c->text) != 0 || n != (int)strlen(c->text)) {
            printf("FAIL format {0x%08lx, %u, %u} at %d: \"%s\" (%d), want \"%s\"\n", (unsigned long)c->mant, (unsigned)c->iwl,
                   (unsigned)c->err, c->digits, buf, n, c->text);
            ++failed;
        }
    }
    for (k = 0; k < sizeof parses / sizeof parses[0]; ++k) {
        const struct parse_case *c = &parses[k];
        /* A parser that never set end would fail the comparison below, since no row expects a null
           pointer. */
        const char *end = NULL;
        zelo_t x;
        int st;
        /* The syntax rows expect {0, 0, 0}; starting from zeros gives x a defined value to compare
           even if the parser does not write it. */
        x.mant = 0;
        x.iwl = 0;
        x.err = 0;
        st = zelo_parse(c->text, &end, &x);
        if (st != c->status || end != c->text + c->used || (uint32_t)x.mant != c->mant || x.iwl != c->iwl ||
            x.err != c->err) {
            printf("FAIL parse \"%s\": %d after %d, {%d, %u, %u}\n", c->text, st, (int)(end - c->text), (int)x.mant,
                   (unsigned)x.iwl, (unsigned)x.err);
            ++failed;
        }
    }
    /* This call takes no digit count, so it stands outside the table. */
    if (zelo_format_exact(buf, sizeof buf, zelo_pi) != 31 || strcmp(buf, "3.14159265346825122833251953125") != 0) {
        printf("FAIL zelo_format_exact(zelo_pi): %s\n", buf);
        ++failed;
    }
    printf("c99 text: %d failed\n", failed);
    /* Reduced to 0 or 1, because a raw count could be cut to its low 8 bits by the system, and 256
       failures would then look like success. */
    return failed != 0;
}
