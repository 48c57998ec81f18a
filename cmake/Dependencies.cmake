# Third-party libraries as imported targets with one name on both platforms:
# tolmark::zlib, tolmark::minizip, tolmark::lzo, tolmark::zstd, tolmark::crypto
# (OpenSSL's libcrypto), tolmark::gtest, and the platform's HTTP library behind
# tolmark::http.
find_package(Threads REQUIRED)

if(WIN32)
  set(ZLIB_USE_STATIC_LIBS ON)
  find_package(ZLIB REQUIRED)
  find_library(MINIZIP_LIB minizip REQUIRED)
  find_library(LZO_LIB lzo2 REQUIRED)
  find_path(DEPS_INCLUDE lzo/lzo1x.h REQUIRED)
  add_library(tolmark::zlib ALIAS ZLIB::ZLIB)
  add_library(tolmark_minizip INTERFACE)
  target_link_libraries(tolmark_minizip INTERFACE ${MINIZIP_LIB} ZLIB::ZLIB)
  target_include_directories(tolmark_minizip INTERFACE ${DEPS_INCLUDE}/minizip)
  add_library(tolmark::minizip ALIAS tolmark_minizip)
  add_library(tolmark_lzo INTERFACE)
  target_link_libraries(tolmark_lzo INTERFACE ${LZO_LIB})
  target_include_directories(tolmark_lzo INTERFACE ${DEPS_INCLUDE})
  add_library(tolmark::lzo ALIAS tolmark_lzo)
  find_library(ZSTD_LIB zstd REQUIRED)
  add_library(tolmark_zstd INTERFACE)
  target_link_libraries(tolmark_zstd INTERFACE ${ZSTD_LIB})
  target_include_directories(tolmark_zstd INTERFACE ${DEPS_INCLUDE})
  add_library(tolmark::zstd ALIAS tolmark_zstd)
  # libcrypto's own calls need Winsock (its socket helpers), the certificate
  # store and the system's random source.
  find_library(CRYPTO_LIB crypto REQUIRED)
  add_library(tolmark_crypto INTERFACE)
  target_link_libraries(tolmark_crypto INTERFACE ${CRYPTO_LIB} ws2_32 crypt32 bcrypt)
  target_include_directories(tolmark_crypto INTERFACE ${DEPS_INCLUDE})
  add_library(tolmark::crypto ALIAS tolmark_crypto)
  # WinINet is loaded at the first transfer (src/platform/wininet_library.h),
  # not linked.
  add_library(tolmark_http INTERFACE)
  add_library(tolmark::http ALIAS tolmark_http)
else()
  find_package(ZLIB REQUIRED)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
  pkg_check_modules(LZO REQUIRED IMPORTED_TARGET lzo2)
  pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
  add_library(tolmark::zstd ALIAS PkgConfig::ZSTD)
  find_package(OpenSSL REQUIRED COMPONENTS Crypto)
  add_library(tolmark::crypto ALIAS OpenSSL::Crypto)
  find_package(CURL REQUIRED)
  add_library(tolmark::zlib ALIAS ZLIB::ZLIB)
  add_library(tolmark::minizip ALIAS PkgConfig::MINIZIP)
  add_library(tolmark_lzo INTERFACE)
  target_link_libraries(tolmark_lzo INTERFACE PkgConfig::LZO)
  # Debian's pkg-config file points into lzo/; our sources include <lzo/lzo1x.h>.
  target_include_directories(tolmark_lzo INTERFACE /usr/include)
  add_library(tolmark::lzo ALIAS tolmark_lzo)
  # libcurl is opened at the first transfer (src/platform/curl_library.h):
  # only its headers at build time.
  add_library(tolmark_http INTERFACE)
  target_include_directories(tolmark_http INTERFACE ${CURL_INCLUDE_DIRS})
  target_link_libraries(tolmark_http INTERFACE ${CMAKE_DL_LIBS})
  add_library(tolmark::http ALIAS tolmark_http)
endif()

find_package(GTest REQUIRED)
add_library(tolmark_gtest INTERFACE)
target_link_libraries(tolmark_gtest INTERFACE GTest::gtest GTest::gtest_main Threads::Threads)
add_library(tolmark::gtest ALIAS tolmark_gtest)
