# Compiler, linker and cache settings that hold for every target.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

# Designated initializers leave out the members whose default is wanted, hence the one exception.
add_compile_options(-Wall -Wextra -Werror -Wno-missing-field-initializers -pthread)

# GMime's headers use "signals" as a name: write Q_SIGNALS and Q_EMIT.
add_compile_definitions(QT_NO_KEYWORDS)

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # When it optimizes, g++ 12 reports these inside the standard library's and Qt's own containers.
    add_compile_options("$<$<CONFIG:Release>:-Wno-maybe-uninitialized;-Wno-restrict;-Wno-array-bounds>")
endif()

find_program(MOLD mold REQUIRED)
add_link_options(-fuse-ld=mold)

# With all of these, a second work tree finds its objects in the cache, the precompiled headers included.
find_program(CCACHE ccache)
if(CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER env
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_INODECACHE=1 CCACHE_DEPEND=1
        ${CCACHE})
endif()

# Only system headers are precompiled, so a change of our own never rebuilds everything.
set(QUORVANE_CORE_HEADERS
    <algorithm> <array> <chrono> <functional> <map> <memory> <optional> <span> <variant> <vector>
    <QByteArray> <QCoreApplication> <QDate> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QLocale> <QMap> <QObject>
    <QPointer> <QRegularExpression> <QSet> <QString> <QStringList> <QTimer> <QUrl> <QVariant>)
set(QUORVANE_WIDGET_HEADERS ${QUORVANE_CORE_HEADERS}
    <QAction> <QApplication> <QBoxLayout> <QCheckBox> <QComboBox> <QDialog> <QDialogButtonBox> <QFormLayout>
    <QGroupBox> <QHeaderView> <QKeyEvent> <QLabel> <QLineEdit> <QListWidget> <QMenu> <QPainter> <QPlainTextEdit>
    <QPushButton> <QRadioButton> <QSpinBox> <QTabWidget> <QTableView> <QToolButton> <QTreeWidget>)
