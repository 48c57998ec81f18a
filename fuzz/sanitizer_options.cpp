// AddressSanitizer settings of every fuzz target. A run allocates and frees
// the reader's buffers thousands of times a second: a small quarantine lets
// freed memory be reused (a use after free within a run is still caught),
// and leaving new blocks unfilled spares a 4 KB write per allocation; with
// the defaults page faults and filling took over a third of each run.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16:max_malloc_fill_size=0"; }
