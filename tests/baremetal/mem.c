/* The one C-library function GCC may call for struct copies in a freestanding
 * build (it requires every freestanding environment to provide memcpy, memmove,
 * memset and memcmp); firmware takes it from its C library, the bare links of
 * the CI check from here. */
#include <stddef.h>

void *memcpy(void *dst, const void *src, size_t n) {
    unsigned char *d = (unsigned char *)dst;
    const unsigned char *s = (const unsigned char *)src;
    while (n--) *d++ = *s++;
    return dst;
}
