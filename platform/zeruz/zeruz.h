#pragma once

// zeruz: the project's compression library, a shared library (zeruz.dll on Windows) with a file
// entry point and a buffer entry point, callable from C and C++.

#include <stddef.h>  // NOLINT(modernize-deprecated-headers): C callers include this header too
#include <stdint.h>  // NOLINT(modernize-deprecated-headers): C callers include this header too

// ZERUZ_BUILD is defined while the library itself is compiled.
#if defined(_WIN32)
#if defined(ZERUZ_BUILD)
#define ZERUZ_EXPORT __declspec(dllexport)
#else
#define ZERUZ_EXPORT __declspec(dllimport)
#endif
#elif defined(ZERUZ_BUILD)
#define ZERUZ_EXPORT __attribute__((visibility("default")))
#else
#define ZERUZ_EXPORT
#endif

// The calling convention of Compress(): on 32-bit Windows stdcall, as its older callers expect
// (the DLL exports it as "Compress" and as "Compress@8"); elsewhere the only one there is.
#if defined(_WIN32) && !defined(_WIN64)
#define ZERUZ_CALL __stdcall
#else
#define ZERUZ_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Compresses the file `source` into a new file `target` as a zlib stream (RFC 1950, deflate level
// 6) and returns the target's length. Returns 0 on any failure (a missing or unreadable source, a
// target that cannot be written, a result longer than INT32_MAX bytes); a partial target is
// removed. An old file at `target` is replaced; a link there is never followed. On Windows both
// paths are in the ANSI code page.
ZERUZ_EXPORT int32_t ZERUZ_CALL Compress(const char* source, const char* target);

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
