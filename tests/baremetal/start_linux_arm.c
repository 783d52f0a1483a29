/*
 * Start-up for running a bare-metal (arm-none-eabi) build of the fingerprint
 * under qemu-arm's Linux user mode: the library's objects and the fingerprint
 * are exactly those of the firmware build; only this file talks to the outside,
 * through two Linux system calls (write, exit). No C library is linked.
 */
#include <stddef.h>

#include "fingerprint.h"

static long syscall3(long number, long a, long b, long c) {
    register long r0 __asm__("r0") = a;
    register long r1 __asm__("r1") = b;
    register long r2 __asm__("r2") = c;
    register long r7 __asm__("r7") = number;
    __asm__ volatile("svc 0" : "+r"(r0) : "r"(r1), "r"(r2), "r"(r7) : "memory");
    return r0;
}

static void emit(const char *line) {
    size_t n = 0;
    while (line[n]) ++n;
    syscall3(4, 1, (long)line, (long)n);      /* write(1, line, n) */
}

/* The compiler may turn loops or copies into calls to these. */
void *memcpy(void *dst, const void *src, size_t n) {
    unsigned char *d = dst;
    const unsigned char *s = src;
    while (n--) *d++ = *s++;
    return dst;
}
void *memset(void *dst, int c, size_t n) {
    unsigned char *d = dst;
    while (n--) *d++ = (unsigned char)c;
    return dst;
}

void _start(void) __attribute__((noreturn));
void _start(void) {
    zelo_fingerprint(emit);
    syscall3(248, 0, 0, 0);                   /* exit_group(0) */
    for (;;) {}
}
