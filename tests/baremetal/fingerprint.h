/* The result fingerprint (fingerprint.c) and its output callback. */
#ifndef ZELO_FINGERPRINT_H
#define ZELO_FINGERPRINT_H

typedef void (*fingerprint_emit)(const char *line);

/* Computes every function's hash and hands each "name 0x........\n" line to emit. */
void zelo_fingerprint(fingerprint_emit emit);

#endif
