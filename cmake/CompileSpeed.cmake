# What makes a build from a clean clone take minutes rather than a quarter of
# an hour on a two-core machine (BUILDING.md has the figures). Most of a
# source file's compile time is spent parsing Qt's headers, not compiling our
# code, so the headers every module includes are parsed once per build
# (precompiled), and each library's sources are compiled a few at a time in
# one unit (unity build), which parses the rest once per batch.

option(QUELLON_PRECOMPILED_HEADERS "Precompile the Qt headers the modules include" ON)
option(QUELLON_UNITY_BUILD "Compile each library's sources in batches, one unit per batch" ON)
# Large enough that a library's headers are parsed a few times rather than
# once per file (6 files took 20 s longer, a whole library 13 s); small
# enough that editing one file recompiles a dozen, and that a batch of
# window code stays under half a gigabyte.
set(QUELLON_UNITY_BATCH_SIZE 12 CACHE STRING "Source files per unity batch")

if(QUELLON_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${QUELLON_UNITY_BATCH_SIZE})
  # Included in a batch, a source file counts as a header to GCC, which then
  # warns of every class member whose type is private to that file.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-subobject-linkage)
  endif()
endif()

# Running moc waits for nothing but the target's own sources: our headers
# are all in the source tree, so a library's moc need not wait until every
# library below it is built, and the modules compile side by side.
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

# ccache makes a second build of the same sources (another clone, a cleaned
# folder, a branch switched back) nearly free, but a first build with an
# empty cache a third slower: on every miss it runs the preprocessor over the
# precompiled headers' sources and hashes the headers themselves (BUILDING.md
# has the figures). So it is there for whoever rebuilds often
# (scripts/build -DQUELLON_USE_CCACHE=ON; the scripts install it), not for a
# clean clone's one build. The precompiled headers need its "sloppiness"
# settings to be cached at all.
option(QUELLON_USE_CCACHE "Compile through ccache" OFF)
find_program(QUELLON_CCACHE ccache)
if(QUELLON_USE_CCACHE AND QUELLON_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(QUELLON_CCACHE_LAUNCHER
      ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
      ${QUELLON_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${QUELLON_CCACHE_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${QUELLON_CCACHE_LAUNCHER})
endif()

# The headers nearly every plain class includes, and on top of them those of
# nearly every window. Compiled once each (in the two targets below) and
# reused by every library and program of the same kind: a precompiled header
# is only valid where no Qt module macro it saw is defined differently, so
# the plain one is made with Qt Core and Qt Sql alone.
set(QUELLON_PLAIN_HEADERS
  <QByteArray> <QCoreApplication> <QDate> <QDateTime> <QDebug> <QDir> <QFile> <QFileInfo> <QHash>
  <QList> <QMap> <QObject> <QPointer> <QRegularExpression> <QSet> <QSqlDatabase> <QSqlError>
  <QSqlQuery> <QSqlRecord> <QString> <QStringList> <QThread> <QTimer> <QVariant> <QVariantMap>
  <algorithm> <functional> <memory> <optional> <vector>)
set(QUELLON_WINDOW_HEADERS
  ${QUELLON_PLAIN_HEADERS}
  <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QDialogButtonBox> <QGridLayout>
  <QHBoxLayout> <QHeaderView> <QKeyEvent> <QLabel> <QLineEdit> <QMenu> <QMessageBox> <QPainter>
  <QPlainTextEdit> <QPushButton> <QShortcut> <QStyle> <QTabWidget> <QTableView> <QToolBar>
  <QToolButton> <QVBoxLayout> <QWidget>)

# quellon_precompiled_header_target(name HEADERS header... LIBS lib... [OPTIONS option...])
# A target that only makes the precompiled header of HEADERS, compiled with
# the Qt module macros LIBS bring and OPTIONS, for other targets to reuse.
function(quellon_precompiled_header_target name)
  cmake_parse_arguments(P "" "" "HEADERS;LIBS;OPTIONS" ${ARGN})
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/precompiled.cpp)
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  target_precompile_headers(${name} PRIVATE ${P_HEADERS})
  target_compile_options(${name} PRIVATE ${P_OPTIONS})
  # It has no class for moc to read.
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF)
endfunction()

if(QUELLON_PRECOMPILED_HEADERS)
  quellon_precompiled_header_target(quellon_pch_plain HEADERS ${QUELLON_PLAIN_HEADERS} LIBS Qt6::Core Qt6::Sql)
  quellon_precompiled_header_target(quellon_pch_windows HEADERS ${QUELLON_WINDOW_HEADERS}
                                    LIBS Qt6::Core Qt6::Sql Qt6::Gui Qt6::Widgets)
endif()

# quellon_precompiled_headers(PLAIN|WINDOWS target...)
# The targets compile with the plain or the window headers precompiled. A
# target of window code must link Qt Widgets, one of plain code at least Qt
# Core and Qt Sql.
function(quellon_precompiled_headers kind)
  if(NOT QUELLON_PRECOMPILED_HEADERS)
    return()
  endif()
  string(TOLOWER ${kind} kind)
  if(NOT kind MATCHES "^(plain|windows)$")
    message(FATAL_ERROR "quellon_precompiled_headers: PLAIN or WINDOWS, not ${kind}")
  endif()
  foreach(target IN LISTS ARGN)
    target_precompile_headers(${target} REUSE_FROM quellon_pch_${kind})
  endforeach()
endfunction()

# moc spends nearly all its time in the Qt headers a file includes, which it
# does not need: it knows Qt's keywords itself, and no class of ours depends
# on a macro of Qt's headers. So moc runs through a script that drops every
# include folder outside the project (the generated files are the same, as
# BUILDING.md says). Called once all targets exist.
option(QUELLON_MOC_OWN_HEADERS "Run moc on the project's own header folders only" ON)
function(quellon_moc_own_headers)
  if(NOT QUELLON_MOC_OWN_HEADERS OR NOT CMAKE_HOST_UNIX)
    return()
  endif()
  get_target_property(QUELLON_MOC Qt6::moc LOCATION)
  set(wrapper ${PROJECT_BINARY_DIR}/moc-own-headers.sh)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/moc-own-headers.sh.in ${wrapper} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  get_target_property(configurations Qt6::moc IMPORTED_CONFIGURATIONS)
  foreach(configuration IN LISTS configurations)
    set_target_properties(Qt6::moc PROPERTIES IMPORTED_LOCATION_${configuration} ${wrapper})
  endforeach()
  set_target_properties(Qt6::moc PROPERTIES IMPORTED_LOCATION ${wrapper})
endfunction()
