# The folders of src/, lowest first. Each is one static library and may include only those before it.
set(QUORVANE_LAYERS
    platform foundation imaging store net mailstore database members compose sending requests exchange incoming app ui)
# Folders beside that order, each as name:last, the last layer that it may include. Nothing of the order includes
# them, and they may use widgets: the toolbar add-in is a library of its own with a window of its own, and the host
# program that loads it in place of a mail program shows the desktop store's folders.
set(QUORVANE_SIDE_LAYERS addin:foundation addin/host:mailstore)

# All sources below the given folders, so that a new file needs no edit to any list.
function(quorvane_sources result)
    list(TRANSFORM ARGN APPEND /*.cpp OUTPUT_VARIABLE sources)
    list(TRANSFORM ARGN APPEND /*.h OUTPUT_VARIABLE headers)
    list(TRANSFORM ARGN APPEND /*.qrc OUTPUT_VARIABLE resources)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${sources} ${headers} ${resources})
    set(${result} ${found} PARENT_SCOPE)
endfunction()

# The names of the folders directly inside the given one.
function(quorvane_subfolders result folder)
    file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${folder} ${folder}/*)
    list(FILTER entries EXCLUDE REGEX "\\.")
    set(${result} ${entries} PARENT_SCOPE)
endfunction()

# quorvane_layer(<name> [PUBLIC <library>...] [PRIVATE <library>...])
function(quorvane_layer name)
    quorvane_sources(sources ${PROJECT_SOURCE_DIR}/src/${name})
    list(FILTER sources EXCLUDE REGEX "/src/ui/main\\.cpp$")
    add_library(${name} STATIC ${sources})
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    add_dependencies(${name} check_layers check_type_names)
    if(ARGN)
        target_link_libraries(${name} ${ARGN})
    endif()

    list(FIND QUORVANE_LAYERS ${name} position)
    if(position GREATER 0)
        math(EXPR position "${position} - 1")
        list(GET QUORVANE_LAYERS ${position} below)
        target_link_libraries(${name} PUBLIC ${below})
    endif()

    if(name STREQUAL "platform")
        target_precompile_headers(${name} PRIVATE ${QUORVANE_CORE_HEADERS})
    elseif(name STREQUAL "ui")
        target_precompile_headers(${name} PRIVATE ${QUORVANE_WIDGET_HEADERS})
    else()
        target_precompile_headers(${name} REUSE_FROM platform)
    endif()
endfunction()

# The folder that holds QtCore/, QtWidgets/ and the others: the check knows the widget headers by their names.
set(QUORVANE_QT_HEADERS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_HEADERS})

add_custom_target(check_layers
    COMMAND ${PROJECT_SOURCE_DIR}/cmake/check-layers ${QUORVANE_QT_HEADERS} ${PROJECT_SOURCE_DIR}/src ${QUORVANE_LAYERS}
            -- ${QUORVANE_SIDE_LAYERS}
    COMMENT "Checking the layers"
    VERBATIM)

add_custom_target(check_type_names
    COMMAND ${PROJECT_SOURCE_DIR}/cmake/check-type-names ${PROJECT_SOURCE_DIR}/src
    COMMENT "Checking that no two files define a type of the same name"
    VERBATIM)
