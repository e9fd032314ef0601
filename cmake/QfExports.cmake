# The symbols a shared library of the components exports: the public API and nothing else.
#
# qf_write_version_script(<file> <header>...) writes a linker version script that exports, from
# every library, the symbols of the names the public headers declare in namespace qf: each class,
# struct and namespace (its members, static data, vtable, type information and thunks, also of
# its template instances), each free function and each variable. Everything else (the record
# engine's stores and view, the Qt bridge, the desktop table's file readers, helpers in the
# sources, the standard library's instances) stays local to its library. Classes need no export
# marks, so a program may derive from any public class, override its virtual functions and catch
# its exceptions across the library boundary as with the static libraries.
function(qf_write_version_script _file)
  set(_scopes)     # classes, structs, unions, namespaces
  set(_functions)
  set(_variables)
  foreach(_header ${ARGN})
    # A definition at file scope opens its braces on the line that names it; a declaration
    # without braces ("class TLabel;") names what another header defines.
    file(STRINGS ${CMAKE_SOURCE_DIR}/${_header} _lines REGEX "^(class|struct|union|namespace) [A-Za-z_][A-Za-z0-9_]*[^;]*[{]")
    foreach(_line ${_lines})
      if(_line MATCHES "^(class|struct|union|namespace) ([A-Za-z_][A-Za-z0-9_]*)")
        list(APPEND _scopes ${CMAKE_MATCH_2})
      endif()
    endforeach()
    # Functions: a line at the left margin whose first parenthesis follows the function's name.
    file(STRINGS ${CMAKE_SOURCE_DIR}/${_header} _lines REGEX "^[A-Za-z_][^(]*[ *&][A-Za-z_][A-Za-z0-9_]*[(]")
    foreach(_line ${_lines})
      if(_line MATCHES "^(class|struct|union|enum|using|template|typedef|namespace|static_assert|constexpr|return) ")
        continue()
      endif()
      if(_line MATCHES "^[^(]*[ *&]([A-Za-z_][A-Za-z0-9_]*)[(]")
        list(APPEND _functions ${CMAKE_MATCH_1})
      endif()
    endforeach()
    file(STRINGS ${CMAKE_SOURCE_DIR}/${_header} _lines REGEX "^extern [^(]*[ *&][A-Za-z_][A-Za-z0-9_]*;")
    foreach(_line ${_lines})
      if(_line MATCHES "^extern [^(]*[ *&]([A-Za-z_][A-Za-z0-9_]*)")
        list(APPEND _variables ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES _scopes)
  list(REMOVE_ITEM _scopes qf)
  list(REMOVE_DUPLICATES _functions)
  list(REMOVE_DUPLICATES _variables)
  list(SORT _scopes)
  list(SORT _functions)
  list(SORT _variables)

  # Every name lives in namespace qf ("2qf" in a mangled name). The patterns match the mangled
  # names, where each name is written after its length ("_ZN2qf5TForm..." is a member of TForm and
  # of nothing else): members (also const ones, their static locals and guards, and the thunks of
  # classes with several bases), the vtable, VTT and type information of the class and of its
  # template instances, and free functions and variables with their static locals.
  set(_text "# Written by cmake/QfExports.cmake from the public headers.\n{\n  global:\n")
  foreach(_n ${_scopes})
    string(LENGTH ${_n} _l)
    set(_m 2qf${_l}${_n})
    string(APPEND _text "    _ZN${_m}*; _ZNK${_m}*; _ZZN${_m}*; _ZZNK${_m}*; _ZGVZN${_m}*; _ZGVZNK${_m}*; _ZGVN${_m}*;\n"
                        "    _ZThn*_N${_m}*; _ZThn*_NK${_m}*; _ZTv*_N${_m}*; _ZTv*_NK${_m}*;\n"
                        "    _ZTVN${_m}E; _ZTTN${_m}E; _ZTIN${_m}E; _ZTSN${_m}E; _ZTVN${_m}I*; _ZTTN${_m}I*; _ZTIN${_m}I*; _ZTSN${_m}I*;\n")
  endforeach()
  foreach(_n ${_functions} ${_variables})
    string(LENGTH ${_n} _l)
    string(APPEND _text "    _ZN2qf${_l}${_n}*; _ZZN2qf${_l}${_n}*; _ZGVZN2qf${_l}${_n}*;\n")
  endforeach()
  string(APPEND _text "  local: *;\n};\n")
  file(CONFIGURE OUTPUT ${_file} CONTENT "${_text}" @ONLY)
endfunction()
