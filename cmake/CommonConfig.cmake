# Every target links trunel_common: language level, warnings and Qt strictness in one place.
add_library(trunel_common INTERFACE)
target_compile_features(trunel_common INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(trunel_common INTERFACE -Wall -Wextra -pedantic $<$<BOOL:${TRUNEL_WERROR}>:-Werror>)
target_compile_definitions(trunel_common INTERFACE
    QT_NO_CONTEXTLESS_CONNECT
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_CAST_FROM_ASCII
    QT_NO_URL_CAST_FROM_STRING
    QT_USE_QSTRINGBUILDER)

# Start-up: unused code and data are left out of the programs (a smaller executable maps fewer pages),
# and relative relocations are packed (DT_RELR). Measured with bench_cold_start; -z now, -O1,
# --as-needed and -no-pie made no difference there and are not used.
if(NOT TRUNEL_FUZZ)
    include(CheckLinkerFlag)
    target_compile_options(trunel_common INTERFACE -ffunction-sections -fdata-sections)
    target_link_options(trunel_common INTERFACE -Wl,--gc-sections)
    check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" TRUNEL_LINKER_PACKS_RELOCS)
    if(TRUNEL_LINKER_PACKS_RELOCS)
        target_link_options(trunel_common INTERFACE -Wl,-z,pack-relative-relocs)
    endif()
endif()

# Sanitizers are set per target, never through global flags.
function(trunel_sanitize target)
    if(TRUNEL_SANITIZE)
        # GCC's flow analysis reports std::variant members as maybe-uninitialized once the sanitizers
        # instrument it; the plain build keeps the warning.
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
            -fno-sanitize-recover=undefined $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
endfunction()

# In the fuzz build every library is instrumented for coverage and checked by ASan and UBSan.
if(TRUNEL_FUZZ)
    target_compile_options(trunel_common INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    target_link_options(trunel_common INTERFACE -fsanitize=address,undefined)
endif()
