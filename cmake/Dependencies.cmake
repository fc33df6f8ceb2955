# The system libraries the project builds on; scripts/setup-deps installs them. The installed
# package finds the libraries' share of them again (cmake/KestrelConfig.cmake.in).
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(Protobuf REQUIRED)
if(KESTREL_TSAN)
  # Under -fsanitize=thread protobuf's map_field.h gives MapFieldBase two more members, so code
  # built here and Debian's libprotobuf (built without ThreadSanitizer) would disagree on the
  # layout of every map field, and map lookups crash. Whatever reads protobuf's headers reads them
  # as the library was built; libstdc++'s ThreadSanitizer switch, keyed off the same macro, stays on.
  set_property(TARGET protobuf::libprotobuf APPEND PROPERTY INTERFACE_COMPILE_OPTIONS
    -U__SANITIZE_THREAD__ -D_GLIBCXX_TSAN=1)
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(KESTREL_LUA REQUIRED IMPORTED_TARGET lua5.4)
# Arbitrary-precision integers for the number formatting.
pkg_check_modules(KESTREL_GMP REQUIRED IMPORTED_TARGET gmp)
find_package(PNG REQUIRED)
if(KESTREL_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(KESTREL_BENCH)
  # The benchmarks' peers: libdeflate's CRC-32 and {fmt}'s formatting.
  pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
  find_package(fmt REQUIRED)
endif()

find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
# Exported as Kestrel::rapidjson; the installed package gives it the consumer's own include folder.
add_library(kestrel_rapidjson INTERFACE)
target_include_directories(kestrel_rapidjson SYSTEM INTERFACE $<BUILD_INTERFACE:${RAPIDJSON_INCLUDE_DIR}>)
kestrel_export(kestrel_rapidjson)

# Debian's cpp-httplib is a compiled library: its header must be read with the options it was
# built with, which pkg-config gives.
pkg_check_modules(CPPHTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_library(kestrel_httplib INTERFACE)
target_link_libraries(kestrel_httplib INTERFACE PkgConfig::CPPHTTPLIB Threads::Threads OpenSSL::SSL OpenSSL::Crypto ZLIB::ZLIB)
