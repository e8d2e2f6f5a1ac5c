// Entry point of the runtime library that every copy loads. The library lives in
// foreign processes: nothing but the entry points it names in exports.map is
// visible, and no exception may leave it.

extern "C" __attribute__((visibility("default"))) void OVLShimStart(void)
{
}

namespace {
__attribute__((constructor)) void shimLoaded()
{
    OVLShimStart();
}
} // namespace
