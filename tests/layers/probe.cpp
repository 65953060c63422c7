// A file of one module that includes one header, built as that module's own files are: it compiles
// when the module may see the header and fails when the header lies beyond the module's walls.
#include KE_PROBE_HEADER
