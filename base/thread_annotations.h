#pragma once

// Clang's thread-safety attributes, checked by -Wthread-safety: which mutex guards a member,
// which functions take or need it. They expand to nothing on compilers without them.

#if defined(__clang__)
#define MARVOK_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define MARVOK_THREAD_ANNOTATION(x)
#endif

// A type that is a lock.
#define MARVOK_CAPABILITY(name) MARVOK_THREAD_ANNOTATION(capability(name))
// A type whose objects hold a lock from their construction to their destruction.
#define MARVOK_SCOPED_CAPABILITY MARVOK_THREAD_ANNOTATION(scoped_lockable)
// A member that is read and written only with the lock `x` held.
#define MARVOK_GUARDED_BY(x) MARVOK_THREAD_ANNOTATION(guarded_by(x))
// A function to be called with the locks held.
#define MARVOK_REQUIRES(...) MARVOK_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// A function that takes or gives back the locks.
#define MARVOK_ACQUIRE(...) MARVOK_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define MARVOK_RELEASE(...) MARVOK_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// A function to be called without the locks, which it takes itself.
#define MARVOK_EXCLUDES(...) MARVOK_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// A function the analysis cannot follow (a wait that gives the lock back and takes it again).
#define MARVOK_NO_THREAD_SAFETY_ANALYSIS MARVOK_THREAD_ANNOTATION(no_thread_safety_analysis)
