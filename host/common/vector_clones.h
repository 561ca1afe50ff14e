// SPDX-License-Identifier: GPL-2.0-or-later
// VECTOR_CLONES before a function with wide loops builds it twice, for AVX2 and for any x86-64,
// and has the loader pick the one the processor can run; elsewhere it builds it once.
#pragma once

#if defined(__x86_64__) && defined(__ELF__) && !defined(__EMSCRIPTEN__)
#define VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VECTOR_CLONES
#endif
