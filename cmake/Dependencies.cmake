# Libraries from Debian packages (installed by tools/setup).

set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)

if(BUILD_TESTING)
    find_package(GTest REQUIRED)
endif()
