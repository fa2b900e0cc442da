// The out-of-memory paths are tested with requests no heap can satisfy: the sanitizers' allocators
// must then return null like the plain heap does, instead of stopping the process.
extern "C" {
__attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}
__attribute__((visibility("default"), used)) const char* __tsan_default_options() {
    return "allocator_may_return_null=1";
}
}
