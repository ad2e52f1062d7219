#pragma once
// Per-pixel loops written to vectorise are compiled also for AVX2 and AVX-512, and the
// loader picks the widest form the processor has (through an ifunc resolver). A
// thread-sanitised program runs such resolvers before its sanitiser has started and
// crashes, so there each loop keeps its one portable form.
#if defined(__SANITIZE_THREAD__)
#define VELMORA_VECTOR_CLONES
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELMORA_VECTOR_CLONES
#endif
#endif
#ifndef VELMORA_VECTOR_CLONES
#define VELMORA_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#endif
