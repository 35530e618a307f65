// Marks data/app.so as needing a C library that applies packed relative relocations (DT_RELR): glibc refuses
// the packed table without a reference to this version, which newer linkers add by themselves and lld 14 does not.
extern "C" {
__asm__(".symver zorvi_dt_relr_marker, GLIBC_ABI_DT_RELR@GLIBC_ABI_DT_RELR");
extern char zorvi_dt_relr_marker[];
__attribute__((used, retain)) void* const zorviDtRelrReference = zorvi_dt_relr_marker;
}
