// The floor of the runtime-library benchmark: a preloaded library that does nothing, laid
// out as the library's preloaded part is (code and data in two pieces, no write
// protection after relocating). What every program pays for any preloaded library; the
// benchmark's ratios above it are what the library's own start adds.

extern "C" {
__attribute__((visibility("default"))) int ovlBenchEmptyPreload = 0;
}
