# A room is one folder of marvix/. It sees the headers of the rooms that it names in USES and no
# others, so a dependency that points the wrong way does not compile.
#
#   marvix_room([DRIVER] [USES room...] [PKG_CONFIG module...] [LIBRARIES library...])
#   marvix_sources([PUBLIC header...] [PRIVATE file...])    in the room's folder or below it
#
# MarvixPkg4 has 32-bit stream positions, so each room is compiled a second time for it. Drivers
# know nothing of streams, and are compiled once.

# Symbols marked unique would keep the library from ever being unloaded.
set(MARVIX_ROOM_OPTIONS -pthread -fno-semantic-interposition $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)

# Reading these takes longer than compiling most of our files, so it is done once. The debug preset
# goes without, and so shows a missing #include.
file(CONFIGURE OUTPUT Empty.cpp CONTENT "")
add_library(standard_headers OBJECT ${PROJECT_BINARY_DIR}/Empty.cpp)
target_compile_options(standard_headers PRIVATE ${MARVIX_ROOM_OPTIONS})
target_precompile_headers(standard_headers PRIVATE
    <algorithm> <array> <chrono> <deque> <functional> <map> <memory> <optional> <span> <string> <vector>)

function(marvix_room)
    cmake_parse_arguments(PARSE_ARGV 0 ARG "DRIVER" "" "USES;PKG_CONFIG;LIBRARIES")
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    cmake_path(GET path FILENAME room)
    cmake_path(GET path PARENT_PATH parent)

    # An include root that holds this room alone.
    set(root ${PROJECT_BINARY_DIR}/rooms/${room})
    file(MAKE_DIRECTORY ${root}/${parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${path} SYMBOLIC)
    list(TRANSFORM ARG_USES APPEND _headers)
    add_library(${room}_headers INTERFACE)
    target_include_directories(${room}_headers INTERFACE ${root})
    target_link_libraries(${room}_headers INTERFACE ${ARG_USES})

    foreach(module IN LISTS ARG_PKG_CONFIG)
        pkg_check_modules(${module} REQUIRED IMPORTED_TARGET GLOBAL ${module})
        list(APPEND ARG_LIBRARIES PkgConfig::${module})
    endforeach()

    set(targets ${room}_objects)
    if(MARVIX_ALL_PACKAGES AND NOT ARG_DRIVER)
        list(APPEND targets ${room}_objects32)
    endif()
    foreach(target IN LISTS targets)
        add_library(${target} OBJECT)
        target_link_libraries(${target} PRIVATE ${room}_headers ${ARG_LIBRARIES})
        target_compile_options(${target} PRIVATE ${MARVIX_ROOM_OPTIONS})
        target_precompile_headers(${target} REUSE_FROM standard_headers)
    endforeach()
    if(TARGET ${room}_objects32)
        target_compile_definitions(${room}_objects32 PRIVATE MARVIX_32BIT_STREAMS)
    endif()

    list(GET targets -1 narrow)
    set_property(GLOBAL APPEND PROPERTY MARVIX_OBJECTS ${room}_objects)
    set_property(GLOBAL APPEND PROPERTY MARVIX_OBJECTS32 ${narrow})
    set(MARVIX_ROOM_TARGETS ${targets} PARENT_SCOPE)
endfunction()

function(marvix_sources)
    cmake_parse_arguments(PARSE_ARGV 0 ARG "" "" "PUBLIC;PRIVATE")
    foreach(target IN LISTS MARVIX_ROOM_TARGETS)
        target_sources(${target} PRIVATE ${ARG_PUBLIC} ${ARG_PRIVATE})
    endforeach()
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    install(FILES ${ARG_PUBLIC} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${path})
endfunction()

# One deliverable, made of every room.
function(marvix_package name objects)
    get_property(rooms GLOBAL PROPERTY ${objects})
    add_library(${name} SHARED)
    target_link_libraries(${name} PRIVATE ${rooms})
    target_link_options(${name} PRIVATE LINKER:--as-needed LINKER:-Bsymbolic-functions
                        LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/exports.map)
    if(NOT MARVIX_LIBFUZZER)  # clang leaves the sanitizers' runtime to the executable
        target_link_options(${name} PRIVATE LINKER:--no-undefined)
    endif()
    target_compile_features(${name} INTERFACE cxx_std_20)
    target_include_directories(${name} INTERFACE $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                               $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    install(TARGETS ${name} EXPORT Marvix)
endfunction()
