# Sourced by the scripts that configure a build, from the repository's root.
#
# launcher: the compiler launcher flags for cmake. ccache, when present, lets
# several checkouts share one compile cache. It caches the test files, which
# use a precompiled header, only with these sloppiness settings added to its
# own; no other file uses a precompiled header or the time macros, so the
# settings change nothing else.
launcher=()
if command -v ccache >/dev/null; then
  sloppiness="$(ccache -k sloppiness 2>/dev/null | tr -d ' '),pch_defines,time_macros"
  launcher=("-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_SLOPPINESS=${sloppiness#,};ccache"
    -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# Configures build/fuzz: the fuzz targets with clang, line tables only.
# Arguments go to cmake as they are.
configure_fuzz() {
  cmake "${launcher[@]}" -S . -B build/fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKXV_FUZZ=ON -DKXV_TESTS=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    "$@" >/dev/null
}
