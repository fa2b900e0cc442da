# korvane_stored_names(<output header> KEY <32 hex digits> OFFSET <n> STEP <n>
#                      NAMES <identifier> <name> [<identifier> <name>...]
#                      [TEXTFILES <identifier> <file> [<identifier> <file>...]])
# Writes, at build time, a header in namespace Korvane::StoredNameData that holds the key in its rotated
# IncRot13KeyStore form (kKeyStoredText, kKeyLength, kKeyOffset, kKeyStep) and, for every pair, an array
# <identifier> with the XXTEA cipher text of <name> under the key; TEXTFILES store the contents of
# files (any text) the same way, and a changed file regenerates the header. Call it from the directory of the
# target that lists the header among its sources. The parameters go to the generator in a file, written
# at configure time only when they change, so that a new key or name regenerates the header.
set(KORVANE_NAMECIPHER_DIR ${CMAKE_CURRENT_LIST_DIR})

function(korvane_stored_names output)
  cmake_parse_arguments(ARG "" "KEY;OFFSET;STEP" "NAMES;TEXTFILES" ${ARGN})
  list(LENGTH ARG_NAMES count)
  math(EXPR odd "${count} % 2")
  if(count EQUAL 0 OR odd)
    message(FATAL_ERROR "korvane_stored_names: NAMES takes pairs of identifier and name")
  endif()
  if(NOT TARGET korvane-namecipher)
    # Built from the crypto sources themselves: the generator needs none of the foundation's other
    # dependencies.
    add_executable(korvane-namecipher
      ${KORVANE_NAMECIPHER_DIR}/korvane-namecipher.cpp
      ${PROJECT_SOURCE_DIR}/foundation/crypto/Decrypt.cpp
      ${PROJECT_SOURCE_DIR}/foundation/crypto/Key.cpp
      ${PROJECT_SOURCE_DIR}/foundation/crypto/KeyStore.cpp
      ${PROJECT_SOURCE_DIR}/foundation/ErrorValue.cpp)
    target_include_directories(korvane-namecipher PRIVATE ${PROJECT_SOURCE_DIR})
  endif()

  set(content "key ${ARG_KEY}\noffset ${ARG_OFFSET}\nstep ${ARG_STEP}\n")
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET ARG_NAMES ${i} identifier)
    list(GET ARG_NAMES ${j} name)
    string(APPEND content "name ${identifier} ${name}\n")
  endforeach()
  set(text_files "")
  list(LENGTH ARG_TEXTFILES text_count)
  if(text_count GREATER 0)
    math(EXPR odd "${text_count} % 2")
    if(odd)
      message(FATAL_ERROR "korvane_stored_names: TEXTFILES takes pairs of identifier and file")
    endif()
    math(EXPR last "${text_count} - 1")
    foreach(i RANGE 0 ${last} 2)
      math(EXPR j "${i} + 1")
      list(GET ARG_TEXTFILES ${i} identifier)
      list(GET ARG_TEXTFILES ${j} file)
      string(APPEND content "textfile ${identifier} ${file}\n")
      list(APPEND text_files ${file})
    endforeach()
  endif()
  get_filename_component(name_we ${output} NAME_WE)
  set(input ${CMAKE_CURRENT_BINARY_DIR}/${name_we}.names)
  file(CONFIGURE OUTPUT ${input} CONTENT "${content}" @ONLY)
  # The generator writes into the header's folder; nothing else may have made it in a fresh tree.
  get_filename_component(output_dir ${output} DIRECTORY)
  file(MAKE_DIRECTORY ${output_dir})

  add_custom_command(OUTPUT ${output}
    COMMAND korvane-namecipher ${input} ${output}
    DEPENDS korvane-namecipher ${input} ${text_files}
    COMMENT "Enciphering the stored names into ${output}"
    VERBATIM)
endfunction()
