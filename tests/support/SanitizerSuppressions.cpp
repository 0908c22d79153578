// What the leak checker of the sanitizer build must not report: allocations of system libraries
// that the program cannot free. libpqxx 6.4 leaves the libpq result of a statement that failed on
// a lost connection unfreed (the lost-connection tests of the PostgreSQL store hit it); the leaked
// memory is the library's own and is allocated only below its frames.
extern "C" const char* __lsan_default_suppressions() { return "leak:libpqxx\n"; }
