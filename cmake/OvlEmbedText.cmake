# Texts kept as files in the tree (shell scripts, desktop files) and compiled into a
# target, so that they can be read, edited and checked as what they are.
#
#   ovl_embed_texts(<target> <header name> NAMESPACE <c++ namespace>
#                   TEXTS <constant> <file> [<constant> <file>]...)
#
# makes <header name>.h in the build tree, reachable as "<header name>.h" from the
# target's sources, declaring each constant as a std::string_view of its file's bytes.
# The header is written again whenever a file changes.
function(ovl_embed_texts target name)
  cmake_parse_arguments(PARSE_ARGV 2 EMBED "" "NAMESPACE" "TEXTS")
  set(header ${CMAKE_CURRENT_BINARY_DIR}/embedded/${name}.h)
  set(arguments)
  set(files)
  list(LENGTH EMBED_TEXTS count)
  math(EXPR last "${count} - 1")
  foreach(index RANGE 0 ${last} 2)
    math(EXPR next "${index} + 1")
    list(GET EMBED_TEXTS ${index} constant)
    list(GET EMBED_TEXTS ${next} file)
    get_filename_component(file ${file} ABSOLUTE)
    list(APPEND arguments "${constant}=${file}")
    list(APPEND files ${file})
  endforeach()
  string(REPLACE ";" "|" joined "${arguments}")
  add_custom_command(OUTPUT ${header}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${header} -DNAMESPACE=${EMBED_NAMESPACE} "-DTEXTS=${joined}"
            -P ${PROJECT_SOURCE_DIR}/cmake/OvlEmbedTextWrite.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/OvlEmbedTextWrite.cmake
    COMMENT "Embedding ${name}"
    VERBATIM)
  target_sources(${target} PRIVATE ${header})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/embedded)
endfunction()
