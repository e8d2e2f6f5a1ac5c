# Most of the time a Qt translation unit takes to compile goes into parsing Qt's and
# the standard library's headers once more. Two small targets precompile them once,
# one with Qt Widgets and one with Qt Core alone, and the Qt targets of the folders
# given to ovl_reuse_precompiled_headers reuse theirs. Only headers from outside the
# tree go in, so editing one of the tree's own headers rebuilds no more than before.
#
# GCC 12 warns with -Warray-bounds, wrongly, about some string concatenations inlined
# from a precompiled <string>; such a line is better written with +=. It warns the same
# way with -Wstringop-overread about a search with find() in a loop.
#
# The test programs reuse the same two bases; Qt Test stays out of them. Its headers
# look at QT_TESTCASE_BUILDDIR and QT_TESTCASE_SOURCEDIR, which name each test folder,
# and a precompiled header that looked at them would fit the programs of one folder only.
#
# GCC takes a precompiled header only if every macro it was built with is defined the
# same way where it is used, and no macro it looked at is defined differently there.
# Each base therefore links the fewest Qt modules, and a target reuses the Widgets
# base only when Qt Widgets is among everything it links; a target whose macros do
# not fit gets -Winvalid-pch's warning rather than a silently slower build.

set(_ovl_pch_standard <algorithm> <array> <chrono> <cmath> <filesystem> <functional> <map> <memory> <optional> <set>
    <string> <string_view> <utility> <vector>)
set(_ovl_pch_core <QByteArray> <QCoreApplication> <QDir> <QFile> <QHash> <QList> <QObject> <QPointer> <QString>
    <QStringList> <QTimer> <QUrl> <QVariant>)
set(_ovl_pch_widgets <QAbstractButton> <QApplication> <QBoxLayout> <QColor> <QEvent> <QFont> <QFontMetrics> <QIcon>
    <QLabel> <QLineEdit> <QMenu> <QPainter> <QPixmap> <QPushButton> <QToolButton> <QWidget>)

file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/ovl_pch/base.cpp CONTENT "")

function(_ovl_add_pch_base name)
  add_library(${name} OBJECT ${PROJECT_BINARY_DIR}/ovl_pch/base.cpp)
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  target_link_libraries(${name} PRIVATE ${ARGN})
  ovl_target_warnings(${name})
endfunction()

_ovl_add_pch_base(ovl_pch_core Qt6::Core)
target_precompile_headers(ovl_pch_core PRIVATE ${_ovl_pch_standard} ${_ovl_pch_core})
_ovl_add_pch_base(ovl_pch_widgets Qt6::Widgets)
target_precompile_headers(ovl_pch_widgets PRIVATE ${_ovl_pch_standard} ${_ovl_pch_core} ${_ovl_pch_widgets})

# What <target>'s compile flags take from everything it links: whether Qt Widgets'
# and Qt Core's (<prefix>_widgets, <prefix>_core), and whether any other library adds
# compile options of its own (<prefix>_options; -pthread, for one, predefines a macro).
# Link-only entries carry no compile flags; other generator expressions are not followed.
function(_ovl_usage target prefix)
  set(widgets FALSE)
  set(core FALSE)
  set(options FALSE)
  get_target_property(pending ${target} LINK_LIBRARIES)
  set(seen "")
  while(pending)
    list(POP_FRONT pending item)
    if(item IN_LIST seen OR item MATCHES "^\\$<" OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    if(item MATCHES "^Qt6::(Widgets|Core)$")
      string(TOLOWER ${CMAKE_MATCH_1} module)
      set(${module} TRUE)
    elseif(NOT item MATCHES "^Qt6::")
      get_target_property(interface_options ${item} INTERFACE_COMPILE_OPTIONS)
      if(interface_options)
        set(options TRUE)
      endif()
    endif()
    get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND pending ${interface})
    endif()
  endwhile()
  set(${prefix}_widgets ${widgets} PARENT_SCOPE)
  set(${prefix}_core ${core} PARENT_SCOPE)
  set(${prefix}_options ${options} PARENT_SCOPE)
endfunction()

# Whether a source includes GLib's headers: Qt's keyword macros (signals, slots) would
# break them if Qt's headers came first, so such a source keeps its own include order.
function(_ovl_includes_glib source out)
  set(${out} FALSE PARENT_SCOPE)
  if(EXISTS ${source})
    file(STRINGS ${source} glib REGEX "^#include <(gio|glib|gtk|gdk|libsecret|libnotify)[/.-]" LIMIT_COUNT 1)
    if(glib)
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endif()
endfunction()

# <target> reuses <base>'s precompiled headers if its own compile options are the
# base's. An executable's generated moc file is left out: it is empty when the sources
# include their own moc output, as the tests do, and loading the precompiled headers
# would cost more than compiling it.
function(_ovl_reuse_pch target base)
  get_target_property(options ${target} COMPILE_OPTIONS)
  get_target_property(base_options ${base} COMPILE_OPTIONS)
  if(NOT "${options}" STREQUAL "${base_options}")
    return()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${base})
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir})
    _ovl_includes_glib(${source} glib)
    if(glib)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
  get_target_property(type ${target} TYPE)
  get_target_property(automoc ${target} AUTOMOC)
  if(type STREQUAL "EXECUTABLE" AND automoc)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
                                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

# Every C++ library and program defined under <directory> that links Qt reuses the
# base its Qt modules fit.
function(ovl_reuse_precompiled_headers directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$" OR target MATCHES "^ovl_pch_")
      continue()
    endif()
    _ovl_usage(${target} usage)
    if(usage_options)
      continue()
    elseif(usage_widgets)
      _ovl_reuse_pch(${target} ovl_pch_widgets)
    elseif(usage_core)
      _ovl_reuse_pch(${target} ovl_pch_core)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    ovl_reuse_precompiled_headers(${subdirectory})
  endforeach()
endfunction()
