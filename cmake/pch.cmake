# Precompiled headers (POS_PCH): the Qt and standard headers that nearly every file of the ui library and
# of the tests includes, parsed once per target instead of once per file. Only headers from outside the
# project go in, so that editing one of ours never rebuilds a whole target through its header.
# The test programs all reuse the one header of pos_test_support, built with the same flags as theirs.
set(POS_PCH_COMMON_HEADERS
  <QString> <QStringList> <QVariant> <QList> <QHash> <QDateTime> <QDir> <QFile> <QObject> <QPointer>
  <QTimer> <QApplication> <QWidget> <QDialog> <QLabel> <QPushButton> <QLineEdit> <QComboBox>
  <QCheckBox> <QDoubleSpinBox> <QSpinBox> <QDateEdit> <QTableView> <QTableWidget> <QHeaderView>
  <QPlainTextEdit> <QVBoxLayout> <QHBoxLayout> <QFormLayout> <QGridLayout> <QDialogButtonBox>
  <algorithm> <functional> <memory> <optional> <string> <utility> <vector>)

# ccache caches a file that uses a precompiled header only when told how to see it (its manual: the
# sloppiness below in the launcher, -fpch-preprocess on the compile line); the launcher also hands it a
# checksum of each header to read in place of the header itself (cmake/ccache_pch.sh).
set(POS_PCH_CCACHE_SLOPPINESS pch_defines,time_macros,include_file_mtime,include_file_ctime)

function(pos_precompile target)
  target_precompile_headers(${target} PRIVATE ${POS_PCH_COMMON_HEADERS} ${ARGN})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endif()
endfunction()

function(pos_reuse_precompiled target from)
  target_precompile_headers(${target} REUSE_FROM ${from})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endif()
endfunction()
