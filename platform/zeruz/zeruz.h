#pragma once

// zeruz: the project's compression library, a shared library with one C entry point.

#include <stddef.h>  // NOLINT(modernize-deprecated-headers): C callers include this header too
#include <stdint.h>  // NOLINT(modernize-deprecated-headers): C callers include this header too

#if defined(_WIN32)
#define ZERUZ_EXPORT __declspec(dllexport)
#else
#define ZERUZ_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Compresses the file `source` into a new file `target` as a zlib stream (RFC 1950, deflate level
// 6) and returns the target's length. Returns 0 on any failure (a missing or unreadable source, a
// target that cannot be written, a result longer than INT32_MAX bytes); a partial target is
// removed. An old file at `target` is replaced; a link there is never followed.
ZERUZ_EXPORT int32_t Compress(const char* source, const char* target);

// The most bytes that CompressBuffer() can write for `source_size` bytes of input.
ZERUZ_EXPORT size_t CompressBufferBound(size_t source_size);

// Compresses `source_size` bytes at `source` into the `target_capacity` bytes at `target`: the same
// zlib stream as Compress() writes for a file of those bytes. Returns its length, or 0 when it
// does not fit, is longer than INT32_MAX bytes or cannot be made. Safe to call from several
// threads at once.
ZERUZ_EXPORT int32_t CompressBuffer(const void* source, size_t source_size, void* target,
                                    size_t target_capacity);

#ifdef __cplusplus
}
#endif
