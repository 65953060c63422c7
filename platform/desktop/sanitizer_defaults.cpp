// What the sanitizer build of kestrine runs with when the environment says nothing else.
//
// A finding (a leak, a bad memory access, undefined behaviour) ends the program with its own exit
// status, 3, so that it is never taken for a script's failed expectation (1). The leak check
// reads the checked-in list of third-party libraries whose leaks it does not report. The Java
// VM's threads hold dynamic thread-local blocks the leak checker cannot walk (it faults on them
// at exit), so those blocks are not tracked; the game's own thread-locals are static ones and
// are still scanned.
#ifndef KE_LSAN_SUPPRESSIONS
#error "KE_LSAN_SUPPRESSIONS names the checked-in suppression file"
#endif

extern "C" {

const char* __asan_default_options() {
    return "exitcode=3:intercept_tls_get_addr=0";
}

const char* __ubsan_default_options() {
    return "exitcode=3:print_stacktrace=1:halt_on_error=1";
}

const char* __lsan_default_options() {
    return "suppressions=" KE_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

}  // extern "C"
